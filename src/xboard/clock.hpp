// The xboard front end's clock: the time control the GUI sets ("level",
// "st"), the clocks it reports during the game ("time", "otim", in
// centiseconds), and what one move may take, in milliseconds.
//
// The GUI's clock is the truth: every move's time is taken from the time it
// says is left, with a reserve kept back for the pipe and the GUI's own lag,
// so that the engine never runs out even when it is behind.
#pragma once

#include <cstdint>

#include "engine/frontend.hpp"
#include "engine/timeman.hpp"

namespace tess::xboard {

struct XboardClock {
    // "level MPS BASE INC": moves per control (0: the whole game), the
    // control's time and the increment.
    int movesPerControl = 0;
    std::int64_t baseMs = 5 * 60 * 1000;
    std::int64_t incrementMs = 0;
    // "st N": every move N seconds (0: not set, or "st 0").
    std::int64_t fixedMs = 0;
    // An "st" came, even "st 0", and no "level" since. A GUI that writes
    // whole seconds sends "st 0" for a time per move under a second; then
    // each move takes its time from the last "time", which such a GUI sets
    // afresh for every move.
    bool timePerMove = false;
    // The last "time" and "otim" (-1: none since the game began).
    std::int64_t ownMs = -1;
    std::int64_t opponentMs = -1;

    // Reads a "level" line ("level 40 5 0", "level 0 2:30 1.5"); false,
    // and the clock as it was, when a field is missing or not a number.
    bool SetLevel(const char* fields);
    // Reads an "st" line's whole seconds per move ("st 3", "st 0"); false,
    // and the clock as it was, when it is not a number or is negative.
    bool SetMoveTime(const char* seconds);
    // A new game: the control stays, the clocks reported go.
    void NewGame() { ownMs = opponentMs = -1; }
    // The budget of the engine's next move, the engine having made
    // movesMade moves of its own in this game: the engine's time manager on
    // the clock this makes, with the reserves kept back.
    MoveBudget Budget(int movesMade) const;
};

// The clock as the search's time policy is the engine's time manager: the
// move's budget, counted from when the search starts and again from a ponder
// hit, whose budget is given then.
using XboardTimePolicy = TimeManager;

}  // namespace tess::xboard
