// Fresh start for analysing one position, shared by the analysis tool and
// the tests: every table empty, no game behind the position, no clock.
#pragma once

#include <string>

namespace tess {

// "No time rule": a move's time so long that no search reaches it.
constexpr int UnlimitedSeconds = 1000000;

// ResetEngineState, then no book and no time rule (the default search
// control is installed), then the FEN position: "" on success, else what is
// wrong with it.
std::string SetUpAnalysis(const std::string& fen);

}  // namespace tess
