// "go": the search request from the command and the game, the search, and
// the "bestmove" line.
#pragma once

#include <string>

#include "uci/state.hpp"

namespace tess::uci {

void Go(Session& session, const std::string& line);

}  // namespace tess::uci
