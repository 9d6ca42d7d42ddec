// Fresh start for analysing one position, shared by the analysis tool and
// the tests: every table empty, no game behind the position, no clock.
#pragma once

#include <string>

namespace tess {

// "No time rule": a move's time so long that no search reaches it.
constexpr int UnlimitedSeconds = 1000000;

// Start-up tables that do not depend on the position: distances, capture
// scores, the history bonus and the hash-key table (drawn afresh).
void InitAnalysisTables();
// Empties the transposition table, both caches, history, killers, the
// principal variation and the attacker cache; no stored game positions, no
// time bank, no time rule, no book, not pondering, thinking ahead on. Then
// sets up the FEN position: "" on success, else what is wrong with it.
std::string SetUpAnalysis(const std::string& fen);

}  // namespace tess
