// tessaline-tool: keys, eval, moves, search and bench over FEN positions.
#include "tool/tool.hpp"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/fen.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "book/probe.hpp"
#include "eval/cache.hpp"
#include "eval/evaluate.hpp"
#include "eval/tables.hpp"
#include "search/analysis.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/ttable.hpp"
#include "search/worker.hpp"

namespace tess::tool {

namespace {

// The tool's search control: no input; each iteration prints the thinking
// line without its time field, and the last one is kept.
class ToolSearchControl : public SearchControl {
  public:
    std::string lastLine;
    bool quiet = false;

    void ReportIteration(const Worker& engine, int depth, int score) override {
        char line[512];
        std::snprintf(line, sizeof line, "%d %d %lld %s", depth, score,
                      static_cast<long long>(engine.NodeCount), engine.PrincipalVariationText());
        lastLine = line;
        if (!quiet) std::printf("%s\n", line);
    }
};

int Fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", message.c_str());
    return ErrorExit;
}

// Parses a whole decimal depth within the accepted range.
bool ParseDepth(const std::string& text, int& depth) {
    if (text.empty() || text.size() > 2) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < MinDepth || value > MaxDepth) return false;
    depth = value;
    return true;
}

std::string Join(const std::vector<std::string>& words, std::size_t first, std::size_t end) {
    std::string out;
    for (std::size_t i = first; i < end; ++i) {
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

constexpr const char* Subcommands =
    "keys FEN, eval FEN, moves FEN, search FEN DEPTH or bench [DEPTH]";

// The tool's engine: one table and one worker, both fresh for every
// position, and the position set up from the FEN.
struct ToolEngine {
    TranspositionTable table;
    std::unique_ptr<Worker> worker = std::make_unique<Worker>(table);
    Position position;
};

ToolEngine& Engine() {
    static ToolEngine engine;
    return engine;
}

int Keys() {
    const Position& pos = Engine().position;
    std::printf("%u %u %u %u\n", KeyLow(pos.HashKey), KeyHigh(pos.HashKey), KeyLow(pos.PawnHashKey),
                KeyHigh(pos.PawnHashKey));
    return 0;
}

int Eval() {
    Worker& w = *Engine().worker;
    w.pos = Engine().position;
    const int balance = PrepareMaterialValues(w.pos, w.evals.PieceValue);
    w.stack.Ply = 1;
    BuildPieceLists(w.pos);
    ComputeHashKeys(w.pos);
    w.evals.EndgameFlag = EndgameFlagOf(w.pos);
    const int score =
        Evaluate(w.pos, w.stack, w.evals, KeyLow(w.pos.HashKey), KeyHigh(w.pos.HashKey),
                 KeyLow(w.pos.PawnHashKey), KeyHigh(w.pos.PawnHashKey));
    std::printf("%d %d %d\n", balance, score, w.evals.EndgameFlag);
    return 0;
}

int Moves() {
    Worker& w = *Engine().worker;
    w.pos = Engine().position;
    const int last = w.PrepareRoot();
    std::string line;
    for (int i = PlySlots; i <= last; ++i) {
        line += MoveToText(w.pos, w.stack.MoveFrom[i], w.stack.MoveTo[i]).c_str();
        line += ' ';
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

int Search(int depth) {
    std::string last;
    const SearchResult result = RunSearch(depth, false, last);
    std::printf("bestmove %s\n",
                MoveToText(Engine().position, result.best.from, result.best.to).c_str());
    return 0;
}

}  // namespace

std::string SetUpPosition(const std::string& fen) {
    ToolEngine& engine = Engine();
    engine.table.Clear();
    engine.worker->Clear();
    return SetUpAnalysis(engine.position, fen);
}

SearchResult RunSearch(int depth, bool quiet, std::string& lastLine) {
    ToolSearchControl control;
    control.quiet = quiet;
    SearchRequest request;
    request.position = Engine().position;
    request.maxDepth = depth + 1;
    request.control = &control;
    const SearchResult result = Engine().worker->Think(request);
    lastLine = control.lastLine;
    return result;
}

}  // namespace tess::tool

int main(int argc, char** argv) {
    using namespace tess::tool;
    if (argc < 2) return Fail("no subcommand (use " + std::string(Subcommands) + ")");
    const std::string command = argv[1];
    // The arguments after the subcommand; the FEN may be one of them or
    // spread over several.
    std::vector<std::string> args(argv + 2, argv + argc);

    if (command == "bench") {
        int depth = BenchDefaultDepth;
        if (args.size() > 1) return Fail("bench takes at most one argument, the DEPTH");
        if (args.size() == 1 && !ParseDepth(args[0], depth))
            return Fail("DEPTH must be a whole number from 1 to 49");
        return RunBench(depth);
    }

    std::size_t fenEnd = args.size();
    int depth = 0;
    if (command == "search") {
        if (args.size() < 2) return Fail("search needs a FEN and a DEPTH");
        if (!ParseDepth(args.back(), depth))
            return Fail("DEPTH must be a whole number from 1 to 49");
        fenEnd = args.size() - 1;
    } else if (command != "keys" && command != "eval" && command != "moves") {
        return Fail("unknown subcommand \"" + command + "\" (use " + Subcommands + ")");
    }
    if (fenEnd == 0) return Fail(command + " needs a FEN");
    const std::string error = SetUpPosition(Join(args, 0, fenEnd));
    if (!error.empty()) return Fail("bad FEN: " + error);

    if (command == "keys") return Keys();
    if (command == "eval") return Eval();
    if (command == "moves") return Moves();
    return Search(depth);
}
