// The commands people type at a UCI prompt beside the protocol's own.
#include "uci/commands.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "engine/bench.hpp"
#include "engine/engine.hpp"
#include "engine/frontend.hpp"
#include "strong/bitboard.hpp"
#include "strong/eval.hpp"
#include "strong/perft.hpp"
#include "strong/weights.hpp"
#include "uci/info.hpp"

namespace tess::uci {

namespace {

// FEN letters by piece index (colour in bit 3, type in bits 0-2); blanks for
// the unused indices and for an empty square.
constexpr char PieceLetters[] = "PNBRQK  pnbrqk  ";

// The line between two ranks of the drawn board.
constexpr const char* RankRule = " +---+---+---+---+---+---+---+---+";

// Centipawns as pawns with two decimals and a sign ("+0.25", "-1.50").
std::string Pawns(int cp) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%d.%02d", cp < 0 ? '-' : '+', std::abs(cp) / 100,
                  std::abs(cp) % 100);
    return text;
}

// A middlegame and endgame pair blended by the phase (out of FullPhase) and
// the drawish-material scale (out of ScaleNormal), as the evaluation does.
int Blend(strong::Score s, int phase, int scale) {
    const int value = (s.mg * phase + s.eg * (strong::FullPhase - phase)) / strong::FullPhase;
    return value * scale / strong::ScaleNormal;
}

}  // namespace

void SendPerft(const strong::Board& board, int depth, bool chess960) {
    std::uint64_t total = 0;
    for (const auto& [move, leaves] : strong::Divide(board, depth)) {
        Send(MoveWord(move, chess960) + ": " + std::to_string(leaves));
        total += leaves;
    }
    Send("");
    Send("Nodes searched: " + std::to_string(total));
}

void SendBoard(const strong::Board& board, bool chess960) {
    Send("");
    Send(RankRule);
    for (int rank = 7; rank >= 0; --rank) {
        std::string row = " |";
        for (int file = 0; file < 8; ++file) {
            const strong::Piece p = board.PieceOn(strong::SquareAt(file, rank));
            row += std::string(" ") + PieceLetters[p] + " |";
        }
        Send(row + " " + std::to_string(rank + 1));
        Send(RankRule);
    }
    Send("   a   b   c   d   e   f   g   h");
    Send("");
    Send("Fen: " + board.ToFen(chess960 ? strong::Board::CastlingNotation::Shredder
                                        : strong::Board::CastlingNotation::XFen));
    char key[24];
    std::snprintf(key, sizeof key, "%016" PRIX64, static_cast<std::uint64_t>(board.HashKey()));
    Send(std::string("Key: ") + key);
    std::string checkers;
    for (strong::Bitboard b = board.Checkers(); b != 0;) {
        const strong::Square s = strong::PopLsb(b);
        checkers += std::string(checkers.empty() ? "" : " ") + static_cast<char>('a' + strong::FileOf(s)) +
                    static_cast<char>('1' + strong::RankOf(s));
    }
    Send("Checkers: " + checkers);
}

void SendEval(const strong::Board& board, const Engine& engine) {
    if (board.InCheck()) {
        Send("Evaluation: none (the side to move is in check)");
        return;
    }
    strong::EvalTrace trace;
    const int traced = strong::EvaluateTraced(board, trace);
    const int phase = trace.phase, scale = trace.scale;
    Send("Term                      mg      eg   blended  (White's view: White less Black)");
    strong::Score explained;
    std::size_t k = 0;
    for (const strong::WeightGroup& group : strong::TunedWeightGroups()) {
        strong::Score sum;
        for (int i = 0; i < group.count; ++i, ++k) {
            sum.mg += trace.uses[k] * group.values[i].mg;
            sum.eg += trace.uses[k] * group.values[i].eg;
        }
        explained += sum;
        if (sum.mg == 0 && sum.eg == 0) continue;
        char line[96];
        std::snprintf(line, sizeof line, "%-20s %7d %7d %9s", group.name, sum.mg, sum.eg,
                      Pawns(Blend(sum, phase, scale)).c_str());
        Send(line);
    }
    const strong::Score rest{trace.total.mg - explained.mg, trace.total.eg - explained.eg};
    char line[96];
    if (rest.mg != 0 || rest.eg != 0) {
        std::snprintf(line, sizeof line, "%-20s %7d %7d %9s", "(untuned)", rest.mg, rest.eg,
                      Pawns(Blend(rest, phase, scale)).c_str());
        Send(line);
    }
    std::snprintf(line, sizeof line, "%-20s %7d %7d", "Total", trace.total.mg, trace.total.eg);
    Send(line);
    Send("Phase " + std::to_string(phase) + "/" + std::to_string(strong::FullPhase) +
         ", material scale " + std::to_string(scale) + "/" + std::to_string(strong::ScaleNormal));
    const bool whiteToMove = board.SideToMove() == strong::White;
    const bool network = engine.Evaluation() == EvaluationKind::Network;
    if (network) Send("Hand-written evaluation: " + Pawns(whiteToMove ? traced : -traced) + " (White's view)");
    const int own = engine.StaticEvaluation(board);
    Send(std::string("Evaluation") + (network ? " (network " + engine.NetworkName() + ")" : "") +
         ": " + Pawns(whiteToMove ? own : -own) + " (White's view), " + Pawns(own) + " for " +
         (whiteToMove ? "White" : "Black") + " to move");
}

void SendBench() {
    Engine engine;
    engine.SetAlgorithm(SearchAlgorithmKind::Strong);
    const BenchTotals totals = RunBench(engine, StrongBenchDepth);
    Send(std::to_string(totals.nodes) + " nodes " + std::to_string(totals.Nps()) + " nps");
}

}  // namespace tess::uci
