// The UCI front end's side of a running search: the input read while the
// search runs ("isready", "stop", "ponderhit", "quit"; any other command
// ends the search and is kept for the loop) and the "info" lines.
#pragma once

#include <string>

#include "engine/frontend.hpp"
#include "engine/request.hpp"
#include "uci/clock.hpp"
#include "uci/state.hpp"

namespace tess::uci {

class UciControl : public EngineControl {
  public:
    UciControl(Session& session, UciTimePolicy& time);

    void Poll() override;
    void Report(const EngineReport& report) override;

    // Handles a line read while searching (or while waiting for "stop" after
    // the search ended on its own); true when the search is over for it.
    bool HandleLine(const std::string& line);

    // "stop" was read.
    bool stopped = false;

  private:
    Session& session_;
    InputPoller input_;
};

}  // namespace tess::uci
