// tessaline-tool: keys, eval, moves, search, bench and perft over FEN positions.
#include "tool/tool.hpp"

#include <chrono>
#include <cstdint>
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
#include "engine/engine.hpp"
#include "engine/frontend.hpp"
#include "engine/request.hpp"
#include "eval/cache.hpp"
#include "eval/evaluate.hpp"
#include "eval/tables.hpp"
#include "search/analysis.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "strong/move.hpp"
#include "strong/perft.hpp"
#include "strong/position.hpp"

namespace tess::tool {

namespace {

// The tool's search control: no input; each iteration prints the thinking
// line without its time field, and the last one is kept.
class ToolSearchControl : public SearchControl {
  public:
    // Keeps a reference, so the position must outlive the control and stay as it was at the root,
    // since the moves are turned into text from it.
    explicit ToolSearchControl(const Position& root) : root_(root) {}

    std::string lastLine;
    bool quiet = false;

    void Report(const SearchReport& report) override {
        if (report.kind != SearchReport::Kind::Iteration) return;
        lastLine = std::to_string(report.depth) + " " + std::to_string(report.score) + " " +
                   std::to_string(report.nodes) + " " +
                   MoveListText(root_, report.moves, MaxPVMoves);
        // quiet holds back the printing only; lastLine is filled either way.
        if (!quiet) std::printf("%s\n", lastLine.c_str());
    }

  private:
    const Position& root_;
};

// The depth accepted by "perft": beyond it the count takes hours.
constexpr int PerftMaxDepth = 10;

// Parses a whole decimal depth from low to high (at most two digits).
bool ParseDepth(const std::string& text, int& depth, int low = MinDepth, int high = MaxDepth) {
    // Two digits at most, so "007" is refused as it always was.
    return text.size() <= 2 && ParseWhole(text, low, high, depth);
}

// Joins words first up to but not including end with single spaces; an empty range gives "". This
// rebuilds a FEN that the shell split into several arguments.
std::string Join(const std::vector<std::string>& words, std::size_t first, std::size_t end) {
    std::string out;
    for (std::size_t i = first; i < end; ++i) {
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

constexpr const char* Subcommands =
    "keys FEN, eval FEN, moves FEN, search [--strong] FEN DEPTH, "
    "bench [--strong [--hand|--network]] [DEPTH], "
    "perft FEN DEPTH, datagen OUTPUT [--games N] [--nodes N] [--threads N] [--seed N] "
    "[--book FILE|none] [--random-plies N] [--format text|binary] [--max-plies N] "
    "[--win-score CP] [--win-plies N] [--draw-from PLY] [--draw-score CP] [--draw-plies N], "
    "convert IN OUT or tune DATA... --out FILE [--epochs N] [--rate R] "
    "[--lambda L] [--prior R] [--only GROUP,...] [--holdout P] [--threads N] [--report N] "
    "[--weights FILE] or train DATA... --out FILE [--hidden N] [--epochs N] [--batch N] "
    "[--rate R] [--drop-epoch N] [--lambda L] [--scale S] [--decay D] [--holdout P] "
    "[--threads N] [--seed N] [--checkpoint FILE] [--fresh|--resume]";

// The flag that runs "search" and "bench" with the strong search.
constexpr const char* StrongFlag = "--strong";

}  // namespace

Analysis::Analysis() : engine_(std::make_unique<Engine>()) {}

Analysis::~Analysis() = default;

// The engine is reset before the position is read, so it is reset even when the FEN turns out bad.
// The position should be used only after an empty return.
std::string Analysis::SetUp(const std::string& fen) {
    engine_->NewGame();
    return SetUpAnalysis(position_, fen);
}

SearchResult Analysis::Search(int depth, bool quiet, std::string& lastLine) {
    // The control lives in this call's frame and the request carries its address, so the pointer
    // is good only until the engine's Search returns. lastLine is copied out for the same reason.
    ToolSearchControl control(position_);
    control.quiet = quiet;
    SearchRequest request;
    request.position = position_;
    request.depth = depth;
    request.control = &control;
    const SearchResult result = engine_->Search(request);
    lastLine = control.lastLine;
    return result;
}

namespace {

// Prints each 64-bit key as two unsigned halves, low before high: the position's key first, then
// the pawn key.
int Keys(const Position& pos) {
    std::printf("%u %u %u %u\n", KeyLow(pos.HashKey), KeyHigh(pos.HashKey), KeyLow(pos.PawnHashKey),
                KeyHigh(pos.PawnHashKey));
    return 0;
}

// The static evaluation of a fresh evaluator: material balance, score and
// endgame flag.
int Eval(const Position& position) {
    // Works on a copy, because the piece lists and keys are built into the position and the
    // caller's is const.
    Position pos = position;
    auto stack = std::make_unique<MoveStack>();
    auto evals = std::make_unique<EvalState>();
    // Fills the piece values inside evals, which Evaluate is handed below, and gives the balance
    // printed first. It therefore runs ahead of the evaluation.
    const int balance = PrepareMaterialValues(pos, evals->PieceValue);
    stack->Ply = 1;
    BuildPieceLists(pos);
    ComputeHashKeys(pos);
    evals->EndgameFlag = EndgameFlagOf(pos);
    // The four key halves are read from pos, so ComputeHashKeys has to have run on it by now.
    const int score = Evaluate(pos, *stack, *evals, KeyLow(pos.HashKey), KeyHigh(pos.HashKey),
                               KeyLow(pos.PawnHashKey), KeyHigh(pos.PawnHashKey));
    std::printf("%d %d %d\n", balance, score, evals->EndgameFlag);
    return 0;
}

// All moves go on one line, each followed by a space, the last one too. A position without root
// moves prints an empty line.
int Moves(Analysis& analysis) {
    std::string line;
    for (const Move m : analysis.engine().RootMoves(analysis.position())) {
        line += MoveToText(analysis.position(), m.from, m.to).c_str();
        line += ' ';
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

// "perft FEN DEPTH" on the strong search's board: each legal move with the
// leaves below it, then the total, its rate and the time taken. The FEN may
// be a Chess960 one (X-FEN or Shredder-FEN castling); its castling moves are
// then written as the king taking its rook, the standard form being
// ambiguous there.
int Perft(const std::string& fen, int depth) {
    strong::Board board;
    const std::string error = board.FromFen(fen);
    if (!error.empty()) return Fail("bad FEN: " + error);
    const bool chess960 = board.HasChess960Castling();
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t nodes = 0;
    for (const auto& [move, leaves] : strong::Divide(board, depth)) {
        std::printf("%s %llu\n", strong::MoveText(move, chess960).c_str(),
                    static_cast<unsigned long long>(leaves));
        nodes += leaves;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    constexpr std::uint64_t MillisecondsPerSecond = 1000;
    const std::uint64_t nps =
        ms > 0 ? nodes * MillisecondsPerSecond / static_cast<std::uint64_t>(ms) : 0;
    std::printf("nodes %llu\nnps %llu\ntime_ms %lld\n", static_cast<unsigned long long>(nodes),
                static_cast<unsigned long long>(nps), static_cast<long long>(ms));
    return 0;
}

// "search --strong FEN DEPTH" in standard chess: the FEN read by the strong
// search's board (Chess960 castling fields too), each iteration as "DEPTH
// SCORE NODES LINE" with the score in centipawns or "#N" for a mate in N
// (negative when mated), then the best move.
class StrongToolControl : public EngineControl {
  public:
    void Report(const EngineReport& report) override {
        if (report.kind != EngineReport::Kind::Iteration) return;
        const std::string score =
            report.score.mate ? "#" + std::to_string(report.score.value) : std::to_string(report.score.value);
        std::printf("%d %s %lld %s\n", report.depth, score.c_str(),
                    static_cast<long long>(report.nodes),
                    LineWords(report.moves, MaxShownMoves, false).c_str());
    }
};

int StrongSearch(const std::string& fen, int depth) {
    auto game = std::make_unique<ChessGame>();
    const std::string error = game->SetUp(fen);
    if (!error.empty()) return Fail("bad FEN: " + error);
    auto engine = std::make_unique<Engine>();
    engine->SetAlgorithm(SearchAlgorithmKind::Strong);
    StrongToolControl control;
    EngineRequest request;
    request.game = game.get();
    request.depth = depth;
    request.control = &control;
    const EngineResult result = engine->Go(request);
    std::printf("bestmove %s\n", MoveWord(result.best, false).c_str());
    return 0;
}

// The iteration lines come out during the search through ToolSearchControl; what is left to print
// here is the best move. last is there only because Analysis::Search asks for it.
int Search(Analysis& analysis, int depth) {
    std::string last;
    const SearchResult result = analysis.Search(depth, false, last);
    std::printf("bestmove %s\n",
                MoveToText(analysis.position(), result.best.from, result.best.to).c_str());
    return 0;
}

}  // namespace

}  // namespace tess::tool

int main(int argc, char** argv) {
    using namespace tess::tool;
    if (argc < 2) return Fail("no subcommand (use " + std::string(Subcommands) + ")");
    const std::string command = argv[1];
    // The arguments after the subcommand; the FEN may be one of them or
    // spread over several.
    std::vector<std::string> args(argv + 2, argv + argc);
    // "search" and "bench" take the strong search's flag before their
    // other arguments.
    const bool strong =
        (command == "search" || command == "bench") && !args.empty() && args[0] == StrongFlag;
    if (strong) args.erase(args.begin());

    if (command == "bench") {
        tess::EvaluationKind evaluation = tess::DefaultEvaluation;
        if (strong && !args.empty() && (args[0] == "--hand" || args[0] == "--network")) {
            evaluation =
                args[0] == "--hand" ? tess::EvaluationKind::Hand : tess::EvaluationKind::Network;
            args.erase(args.begin());
        }
        int depth = strong ? StrongBenchDefaultDepth : BenchDefaultDepth;
        if (args.size() > 1) return Fail("bench takes at most one argument, the DEPTH");
        if (args.size() == 1 && !ParseDepth(args[0], depth))
            return Fail("DEPTH must be a whole number from 1 to 49");
        return RunBench(
            depth, strong ? tess::SearchAlgorithmKind::Strong : tess::SearchAlgorithmKind::Classic,
            evaluation);
    }

    if (command == "datagen") return Datagen(args);
    if (command == "convert") return Convert(args);
    if (command == "tune") return Tune(args);
    if (command == "train") return Train(args);

    if (command == "perft") {
        int depth = 0;
        if (args.size() < 2) return Fail("perft needs a FEN and a DEPTH");
        if (!ParseDepth(args.back(), depth, MinDepth, PerftMaxDepth))
            return Fail("DEPTH must be a whole number from 1 to " + std::to_string(PerftMaxDepth));
        return Perft(Join(args, 0, args.size() - 1), depth);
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
    if (strong) return StrongSearch(Join(args, 0, fenEnd), depth);
    Analysis analysis;
    if (strong) analysis.engine().SetAlgorithm(tess::SearchAlgorithmKind::Strong);
    const std::string error = analysis.SetUp(Join(args, 0, fenEnd));
    if (!error.empty()) return Fail("bad FEN: " + error);

    if (command == "keys") return Keys(analysis.position());
    if (command == "eval") return Eval(analysis.position());
    if (command == "moves") return Moves(analysis);
    return Search(analysis, depth);
}
