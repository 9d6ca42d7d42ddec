// The xboard front end's clock: the time control the GUI sets ("level",
// "st"), the clocks it reports during the game ("time", "otim", in
// centiseconds), and what one move may take, in milliseconds.
//
// The GUI's clock is the truth: every move's time is taken from the time it
// says is left, with a reserve kept back for the pipe and the GUI's own lag,
// so that the engine never runs out even when it is behind.
#pragma once

#include <cstdint>

#include "search/control.hpp"

namespace tess::xboard {

// Milliseconds one move may take: the search stops at hardMs and starts no
// new iteration after softMs. 0 means no limit.
struct MoveBudget {
    std::int64_t hardMs = 0;
    std::int64_t softMs = 0;
};

struct XboardClock {
    // "level MPS BASE INC": moves per control (0: the whole game), the
    // control's time and the increment.
    int movesPerControl = 0;
    std::int64_t baseMs = 5 * 60 * 1000;
    std::int64_t incrementMs = 0;
    // "st N": every move N seconds (0: not set).
    std::int64_t fixedMs = 0;
    // The last "time" and "otim" (-1: none since the game began).
    std::int64_t ownMs = -1;
    std::int64_t opponentMs = -1;

    // Reads a "level" line ("level 40 5 0", "level 0 2:30 1.5"); false,
    // and the clock as it was, when a field is missing or not a number.
    bool SetLevel(const char* fields);
    // A new game: the control stays, the clocks reported go.
    void NewGame() { ownMs = opponentMs = -1; }
    // The budget of the engine's next move, the engine having made
    // movesMade moves of its own in this game.
    MoveBudget Budget(int movesMade) const;
};

// The clock as the search's time policy. It starts when made, and again at
// a ponder hit, whose budget is given then.
class XboardTimePolicy : public TimePolicy {
  public:
    explicit XboardTimePolicy(MoveBudget budget) : budget_(budget), start_(Milliseconds()) {}

    std::int32_t Elapsed() { return Milliseconds() - start_; }
    bool Expired() override { return budget_.hardMs > 0 && Elapsed() >= budget_.hardMs; }
    bool NewIterationAllowed() { return budget_.softMs == 0 || Elapsed() < budget_.softMs; }
    // The budget the move gets when the opponent plays the predicted move.
    void SetBudget(MoveBudget budget) { budget_ = budget; }
    // The clock starts again; true when thinking ahead has already taken
    // more than the whole move may.
    bool PonderHit() override;

  private:
    MoveBudget budget_;
    std::int32_t start_;
};

}  // namespace tess::xboard
