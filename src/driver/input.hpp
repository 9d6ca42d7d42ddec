// Reading the user's moves and commands.
#pragma once

#include "board/board.hpp"

namespace tess {

inline namespace input_state {
// 1: think on the user's time; 0 ("easy"): read the user's line at once.
inline int HardMode = 1;
}  // namespace input_state

// Turns a line into engine-relative (from, to) (ReadMoveText), or acts on a
// command first: "exit" and "quit" write the game record and end the
// program, "help" prints the help and gives (0, 0), "easy" and "hard" set
// HardMode (and the line then reads as no legal move).
void ParseMoveText(const char* line, int& from, int& to);
// True for the exact whole lines "undo", "UNDO", "remove", "REMOVE".
bool IsTakeBackCommand(const char* line);
// 1 when UserMove is an entry of OppMoveList.
int IsUserMoveLegal();

}  // namespace tess
