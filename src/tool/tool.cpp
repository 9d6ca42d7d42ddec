// tessaline-tool: keys, eval, moves, search and bench over FEN positions.
#include "tool/tool.hpp"

#include <cstdio>
#include <cstring>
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
#include "search/engine.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/think.hpp"
#include "search/ttable.hpp"

namespace tess::tool {

namespace {

// The tool's search control: the default time check (the tool's clock is
// unlimited) and no game history; each iteration prints the thinking line
// without its time field, and the last one is kept.
class ToolSearchControl : public SearchControl {
  public:
    std::string lastLine;
    bool quiet = false;

    void ReportIteration(int depth, int score) override {
        char line[512];
        std::snprintf(line, sizeof line, "%d %d %d %s", depth, score, NodeCount,
                      PrincipalVariationText());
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

int Keys() {
    std::printf("%u %u %u %u\n", KeyLow(Pos.HashKey), KeyHigh(Pos.HashKey), KeyLow(Pos.PawnHashKey),
                KeyHigh(Pos.PawnHashKey));
    return 0;
}

int Eval() {
    const int balance = PrepareMaterialValues(Pos, Evals.PieceValue);
    Stack.Ply = 1;
    BuildPieceLists(Pos);
    ComputeHashKeys(Pos);
    Evals.EndgameFlag = EndgameFlagOf(Pos);
    const int score = Evaluate(Pos, Stack, Evals, KeyLow(Pos.HashKey), KeyHigh(Pos.HashKey),
                               KeyLow(Pos.PawnHashKey), KeyHigh(Pos.PawnHashKey));
    std::printf("%d %d %d\n", balance, score, Evals.EndgameFlag);
    return 0;
}

int Moves() {
    const int last = PrepareRoot();
    std::string line;
    for (int i = PlySlots; i <= last; ++i) {
        line += MoveToText(Pos, Stack.MoveFrom[i], Stack.MoveTo[i]).c_str();
        line += ' ';
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

int Search(int depth) {
    std::string last;
    RunSearch(depth, false, last);
    std::printf("bestmove %s\n", MoveToText(Pos, ChosenMove.from, ChosenMove.to).c_str());
    return 0;
}

}  // namespace

void InitTool() { ResetEngineState(); }

std::string SetUpPosition(const std::string& fen) { return SetUpAnalysis(fen); }

void RunSearch(int depth, bool quiet, std::string& lastLine) {
    ToolSearchControl control;
    control.quiet = quiet;
    InstallSearchControl(&control);
    MaxIterationDepth = depth + 1;
    ChosenMove = Move{};
    Think();
    InstallSearchControl(nullptr);
    lastLine = control.lastLine;
}

}  // namespace tess::tool

int main(int argc, char** argv) {
    using namespace tess::tool;
    if (argc < 2) return Fail("no subcommand (use " + std::string(Subcommands) + ")");
    const std::string command = argv[1];
    // The arguments after the subcommand; the FEN may be one of them or
    // spread over several.
    std::vector<std::string> args(argv + 2, argv + argc);
    InitTool();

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
