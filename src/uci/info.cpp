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

std::string InfoLine(const Position& root, int depth, int score, std::int64_t ms,
                     std::int64_t nodes, int hashfull, const Move* line) {
    const std::int64_t nps = nodes * 1000 / std::max<std::int64_t>(ms, 1);
    int count = 0;
    while (count < MaxPVMoves && line[count].from != 0) ++count;
    const std::string pv = LineTextOf(root, line, count);
    std::string text = "info depth " + std::to_string(depth) + " score " + ScoreText(score) +
                       " time " + std::to_string(ms) + " nodes " + std::to_string(nodes) + " nps " +
                       std::to_string(nps) + " hashfull " + std::to_string(hashfull);
    if (!pv.empty()) text += " pv " + pv;
    return text;
}

}  // namespace tess::uci
