// The xboard front end's side of a running search: the lines read while it
// runs, the thinking lines, and whether another iteration may begin.
//
// One thread: the search polls, and the control reads the input then.
// Commands that change nothing the search depends on (the clocks, "post",
// "ping" while thinking ahead, ".", "hint", a draw offer, names, unknown
// words) are answered at once; any other ends the search and waits for the
// loop. The move the engine expects, arriving while it thinks ahead on it,
// turns the search into the engine's own.
#pragma once

#include <cstddef>
#include <string>

#include "engine/request.hpp"
#include "xboard/clock.hpp"
#include "xboard/state.hpp"

namespace tess::xboard {

// Characters kept of one command line (a FEN with its fields fits many
// times over).
constexpr std::size_t MaxCommandChars = 4096;

// What a search is for.
enum class SearchKind { Move, Ponder, Analysis };

class XboardControl : public EngineControl {
  public:
    // engineColor: the side to move at the search's root (1 White, 2 Black).
    XboardControl(Session& session, SearchKind kind, int engineColor, XboardTimePolicy& time);

    void Poll() override;
    // The thinking lines (with "post"), the last score, depth and nodes;
    // an analysis's best move as the hint. The line of an iteration cut
    // short is shown for the engine's own move only.
    void Report(const EngineReport& report) override;

    // Handles one line read during the search (or while a search that has
    // reached its end waits for the input); true when the search is over.
    bool HandleLine(const std::string& line);

    // "?" asked for the move now.
    bool moveNow = false;
    // A command for the loop ended the search.
    bool interrupted = false;
    // The predicted move came while thinking ahead: the game has it now.
    bool ponderHit = false;
    // The move pondered on (SearchKind::Ponder).
    strong::Move predicted;
    // The search is running (false while a search that reached its end
    // waits for the input).
    bool searchRunning = true;

  private:
    Session& session_;
    SearchKind kind_;
    int engineColor_;
    XboardTimePolicy& time_;
    // A notice is shown once a search.
    bool noticed_ = false;
    InputPoller input_;
};

// Answers a command that needs no search to end ("." "hint" "draw" "time"
// ...); false when line is not one of them. searching: a search is running.
bool HandleQuietCommand(Session& s, const std::string& line, bool searching);

}  // namespace tess::xboard
