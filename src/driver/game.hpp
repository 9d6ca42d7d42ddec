// Start-up and the game loop: the engine's turn and the user's turn.
#pragma once

#include <array>

#include "board/board.hpp"
#include "search/limits.hpp"

namespace tess {

constexpr int MaxEngineMoves = 512;
constexpr int MoveTextSize = 8;
constexpr int HistoryEntries = MaxEngineMoves + 2;  // pairs 1..513, entry 0 unused

inline namespace game_state {
// Engine moves made in this game; also the number of the current move pair.
inline int EngineMoveCount = 0;
// Number printed before the engine's move; take-back does not lower it.
inline int MoveNumber = 1;
// The user's move as parsed from the last line.
inline Move UserMove{};
// 1 while the game loop has raised EngineMoveCount for the search on the
// user's time (the game record leaves that raise out).
inline int PonderCountRaise = 0;
// Move texts by pair (entry 0 unused), the source of the game record.
inline std::array<std::array<char, MoveTextSize>, HistoryEntries> EngineMoveHistory{};
inline std::array<std::array<char, MoveTextSize>, HistoryEntries> UserMoveHistory{};
}  // namespace game_state

// The whole program: command line, handshake, set-up, game loop.
int RunGame(int argc, char** argv);
// Stores text as the user's move of the current pair (slot rule by colour);
// pondering passes the count before its temporary increase.
void StoreUserMoveText(int engineMoveCount, const char* text);
// Thrown by EndProgram; RunGame catches it and returns, so the program ends
// with status 0 from main (and a test or fuzz run can catch it instead).
struct ProgramEnd {};
// Ends the game and the program with status 0 (output flushed).
[[noreturn]] void EndProgram();
// The engine (ResetEngineState) and the console game as a freshly started
// program: no moves played or stored, no positions in the history, no
// prediction, hard mode. The line reader is left as it is; the search
// control is the default one until the caller installs another.
void ResetConsoleState();

}  // namespace tess
