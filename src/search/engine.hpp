// The engine's core as one whole: every subsystem below the front ends back
// to the state of a freshly started program.
//
// Each subsystem keeps its state in its own header's state namespace and has
// its own reset; this calls them all, so that the tool, the tests and the
// fuzz targets start clean without listing globals by hand. A front end adds
// the reset of its own state (the console game: ResetConsoleState).
#pragma once

namespace tess {

// Board, piece lists, move stack and history, the opponent's move list and
// the attacker cache empty; the constant tables filled (capture scores,
// distances, material values, the history bonus, the hash-key table drawn
// afresh from its seed); both evaluation caches, the transposition table,
// the principal variation and killers empty; the book back to its start
// (BookLife 2); the search limits of a fresh program (no clock, not
// pondering, running) and the default search control installed. The attack
// tables are left as they are: they depend only on the board's frame and
// are built with a position (SetUpFromFen, the game's start-up).
void ResetEngineState();

}  // namespace tess
