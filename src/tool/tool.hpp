// tessaline-tool: analysis and benchmark commands over FEN positions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/position.hpp"
#include "engine/bench.hpp"
#include "engine/engine.hpp"
#include "search/limits.hpp"

namespace tess::tool {

// Exit status of a refused command line or position.
constexpr int ErrorExit = 2;
// The search depth accepted by "search" and "bench".
constexpr int MinDepth = 1;
constexpr int MaxDepth = 49;

// The tool's engine and the position it analyses.
class Analysis {
  public:
    Analysis();
    ~Analysis();
    // A fresh table and workers, then the FEN position; "" on success, else
    // what is wrong with the FEN.
    std::string SetUp(const std::string& fen);
    // Searches the position as "search" does: the depth cap, no time rule,
    // no book. Prints one line per completed iteration unless quiet; leaves
    // the text of the last line in lastLine (empty when none was printed).
    SearchResult Search(int depth, bool quiet, std::string& lastLine);
    const Position& position() const { return position_; }
    Engine& engine() { return *engine_; }

  private:
    std::unique_ptr<Engine> engine_;
    Position position_;
};
// "bench [--strong] [DEPTH]": the built-in positions searched by the
// classic or the strong search; returns the exit status.
int RunBench(int depth, SearchAlgorithmKind kind);
// "datagen OUTPUT [options]": training positions from the strong search's
// games against itself (datagen.cpp); returns the exit status.
int Datagen(const std::vector<std::string>& args);
// "tune DATA... --out FILE [options]": the strong evaluation's weights fitted
// to training data and written as weights.hpp (tune.cpp).
int Tune(const std::vector<std::string>& args);
// Default depth of "bench", and of "bench --strong".
constexpr int BenchDefaultDepth = ClassicBenchDepth;
constexpr int StrongBenchDefaultDepth = StrongBenchDepth;

}  // namespace tess::tool
