// Start-up and the game loop: the engine's turn and the user's turn.
#pragma once

#include <array>

#include "board/board.hpp"
#include "board/history.hpp"
#include "board/position.hpp"
#include "book/probe.hpp"
#include "board/movegen.hpp"
#include "driver/clock.hpp"
#include "engine/engine.hpp"
#include "search/limits.hpp"

namespace tess {

constexpr int MaxEngineMoves = 512;
constexpr int MoveTextSize = 8;
constexpr int HistoryEntries = MaxEngineMoves + 2;  // pairs 1..513, entry 0 unused

inline namespace game_state {
// The game's position, in the engine's orientation.
inline Position GamePosition;
// The game's positions with the user to move (after each engine move), for
// take-back and for the repetitions the search must see.
inline GameHistory GameSignatures;
// The game's clock, book and depth limit ("sd").
inline ConsoleClock Clock;
inline BookState GameBook;
inline int DepthLimit = MaxSearchDepth;
// 1 once the user asked for a take-back while the engine thought on the
// user's time; the user's turn takes the move pair back.
inline int TakeBackPending = 0;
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

// The game's engine (its table, worker and strength level, "elo N" at
// start-up) and the move stack the user's moves are listed with, made on
// first use.
Engine& GameEngine();
MoveStack& GameMoveStack();
// What the game asks of a search of the engine's (SearchMode::Ponder: on
// the user's time): the game's position, repetitions, clock, book and depth
// limit.
SearchRequest GameRequest(SearchMode mode);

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
// The console game as a freshly started program: no moves played or stored, no positions in the history, no
// prediction, hard mode, a fresh clock, book, table and worker. The line
// reader is left as it is.
void ResetConsoleState();

}  // namespace tess
