// What the UCI front end prints.
#include "uci/info.hpp"

#include <algorithm>
#include <cstdio>

#include "board/gamemove.hpp"
#include "eval/tables.hpp"
#include "search/margins.hpp"
#include "search/state.hpp"

namespace tess::uci {

namespace {

// Scores are printed in hundredths of the evaluation's pawn.
constexpr int Centipawns = 100;

}  // namespace

void Send(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string ScoreText(int score) {
    if (score > MateScoreThreshold) {
        // The engine takes the king at ply q: 10000 - 7q; mate in q / 2.
        const int q = (OppKingLostBase - score + MatePlyStep / 2) / MatePlyStep;
        return "mate " + std::to_string(std::max(1, q / 2));
    }
    if (score <= -Infinity) return "mate 0";  // checkmated at the root
    if (score < -MateScoreThreshold) {
        // The opponent takes the engine's king at ply q: 7q - 20000.
        const int q = (score - OwnKingLostBase + MatePlyStep / 2) / MatePlyStep;
        return "mate -" + std::to_string(std::max(1, (q - 2) / 2));
    }
    const int pawn = PawnValue;
    const int cp = score >= 0 ? (score * Centipawns + pawn / 2) / pawn
                              : -((-score * Centipawns + pawn / 2) / pawn);
    return "cp " + std::to_string(cp);
}

std::string InfoLine(const Position& root, const IterationInfo& info, const Move* line,
                     int count) {
    const std::int64_t nps = info.nodes * 1000 / std::max<std::int64_t>(info.ms, 1);
    int moves = 0;
    while (moves < std::min(count, MaxPVMoves) && line[moves].from != 0) ++moves;
    const std::string pv = LineTextOf(root, line, moves);
    std::string text = "info depth " + std::to_string(info.depth) + " seldepth " +
                       std::to_string(std::max(info.seldepth, info.depth));
    if (info.multipv > 0) text += " multipv " + std::to_string(info.multipv);
    text += " score " + ScoreText(info.score);
    if (info.lowerBound) text += " lowerbound";
    text += " time " + std::to_string(info.ms) + " nodes " + std::to_string(info.nodes) + " nps " +
            std::to_string(nps) + " hashfull " + std::to_string(info.hashfull);
    if (!pv.empty()) text += " pv " + pv;
    return text;
}

}  // namespace tess::uci
