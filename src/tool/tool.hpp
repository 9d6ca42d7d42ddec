// tessaline-tool: analysis and benchmark commands over FEN positions.
#pragma once

#include <cstdint>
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
// Exit status of a run refused because another holds the lock on its file.
constexpr int LockedExit = 3;
// The search depth accepted by "search" and "bench".
constexpr int MinDepth = 1;
constexpr int MaxDepth = 49;

// Prints "error: MESSAGE" to the error stream (after what the command has
// printed) and returns ErrorExit.
int Fail(const std::string& message);
// Reads text as a whole number from low to high: decimal digits only (no
// sign or space), at most 18 of them. False when it is not one; value is
// then untouched.
bool ParseWhole(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value);
bool ParseWhole(const std::string& text, int low, int high, int& value);
// Reads the whole of text as a decimal number from low to high.
bool ParseReal(const std::string& text, double low, double high, double& value);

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
// "bench [--strong [--hand|--network]] [DEPTH]": the built-in positions
// searched by the classic or the strong search (with the evaluation
// chosen); returns the exit status.
int RunBench(int depth, SearchAlgorithmKind kind, EvaluationKind evaluation = DefaultEvaluation);
// "datagen OUTPUT [options]": training positions from the strong search's
// games against itself (datagen.cpp); returns the exit status.
int Datagen(const std::vector<std::string>& args);
// "convert IN OUT": training data from one form to the other (convert.cpp).
int Convert(const std::vector<std::string>& args);
// "tune DATA... --out FILE [options]": the strong evaluation's weights fitted
// to training data and written as weights.hpp (tune.cpp).
int Tune(const std::vector<std::string>& args);
// "train DATA... --out FILE [options]": the network fitted to training data
// and written as a network file (train.cpp).
int Train(const std::vector<std::string>& args);
// Default depth of "bench", and of "bench --strong".
constexpr int BenchDefaultDepth = ClassicBenchDepth;
constexpr int StrongBenchDefaultDepth = StrongBenchDepth;

}  // namespace tess::tool
