// tessaline-tool: analysis and benchmark commands over FEN positions.
#pragma once

#include <string>

#include "search/limits.hpp"

namespace tess::tool {

// Exit status of a refused command line or position.
constexpr int ErrorExit = 2;
// The search depth accepted by "search" and "bench".
constexpr int MinDepth = 1;
constexpr int MaxDepth = 49;

// A fresh table and worker, then the FEN position; "" on success, else
// what is wrong with the FEN.
std::string SetUpPosition(const std::string& fen);
// Searches the position as "search" does: the depth cap, no time rule, no
// book. Prints one line per completed iteration unless quiet; leaves the
// text of the last line in lastLine (empty when none was printed).
SearchResult RunSearch(int depth, bool quiet, std::string& lastLine);
// "bench [DEPTH]": the built-in positions; returns the exit status.
int RunBench(int depth);
// Default depth of "bench".
constexpr int BenchDefaultDepth = 8;

}  // namespace tess::tool
