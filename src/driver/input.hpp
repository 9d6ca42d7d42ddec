// Reading the user's moves and commands; the opponent's legal-move list.
#pragma once

#include <array>

#include "board/board.hpp"

namespace tess {

constexpr int OppMoveListSize = 256;

inline namespace input_state {
// The opponent's moves in the current position, castling entries appended.
inline std::array<Move, OppMoveListSize> OppMoveList{};
inline int OppMoveCount = 0;
// 1: think on the user's time; 0 ("easy"): read the user's line at once.
inline int HardMode = 1;
}  // namespace input_state

// Game lines obey commands (exit, quit, help, easy, hard). Book lines are
// data: a command word yields (0, 0) and has no effect.
enum class ParseMode { Game, BookData };

// Turns a line into engine-relative (from, to), or acts on a command.
void ParseMoveText(const char* line, int& from, int& to, ParseMode mode = ParseMode::Game);
// True for the exact whole lines "undo", "UNDO", "remove", "REMOVE".
bool IsTakeBackCommand(const char* line);
void BuildOppMoveList();
// 1 when UserMove is an entry of OppMoveList.
int IsUserMoveLegal();
// Plays a move on Board only (promotion and castling rules included).
void ApplyUserMove(int from, int to);

}  // namespace tess
