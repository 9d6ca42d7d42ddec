// "bench": the engine's bench positions, each position's last thinking line,
// then the node total (the search's signature) and its speed.
#include <cstdio>
#include <string>

#include "board/movetext.hpp"
#include "engine/bench.hpp"
#include "engine/engine.hpp"
#include "search/state.hpp"
#include "tool/tool.hpp"

namespace tess::tool {

namespace {

// Keeps the last iteration's line of each position and prints it.
class BenchLines : public BenchObserver {
  public:
    void Begin(const Position& position) override {
        root_ = position;
        last_.clear();
    }
    void Report(const SearchReport& report) override {
        if (report.kind != SearchReport::Kind::Iteration || report.line != 1) return;
        last_ = std::to_string(report.depth) + " " + std::to_string(report.score) + " " +
                std::to_string(report.nodes) + " " + MoveListText(root_, report.moves, MaxPVMoves);
    }
    void End(const SearchResult&) override { std::printf("%s\n", last_.c_str()); }

  private:
    Position root_;
    std::string last_;
};

}  // namespace

int RunBench(int depth, SearchAlgorithmKind kind, EvaluationKind evaluation) {
    Engine engine;
    engine.SetEvaluation(evaluation);
    engine.SetAlgorithm(kind);
    BenchLines lines;
    const BenchTotals totals = tess::RunBench(engine, depth, &lines);
    if (totals.badPosition != nullptr) {
        std::fprintf(stderr, "error: bench position \"%s\" cannot be set up\n", totals.badPosition);
        return ErrorExit;
    }
    std::printf("nodes %lld\nnps %lld\ntime_ms %lld\n", static_cast<long long>(totals.nodes),
                static_cast<long long>(totals.Nps()), static_cast<long long>(totals.ms));
    return 0;
}

}  // namespace tess::tool
