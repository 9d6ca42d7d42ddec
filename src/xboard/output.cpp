// What the xboard front end prints.
#include "xboard/output.hpp"

#include <cstdio>

#include "board/gamemove.hpp"
#include "eval/tables.hpp"
#include "search/margins.hpp"
#include "search/state.hpp"

namespace tess::xboard {

namespace {

// The protocol's mate scores: this plus the moves to the mate.
constexpr int MateBase = 100000;
constexpr int CentipawnsPerPawn = 100;
constexpr int MillisecondsPerCentisecond = 10;

// Rounds value / divisor to the nearest whole number, halves away from zero.
int RoundedQuotient(int value, int divisor) {
    const int magnitude = (value < 0 ? -value : value) + divisor / 2;
    return value < 0 ? -(magnitude / divisor) : magnitude / divisor;
}

}  // namespace

void Send(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int ProtocolScore(int score) {
    if (score > MateScoreThreshold) {
        // Winning the king at ply p scores OppKingLostBase - 7p; the mate
        // itself is the move before, p - 1 plies from the root.
        const int plies = RoundedQuotient(OppKingLostBase - score, MatePlyStep);
        return MateBase + (plies > 1 ? plies / 2 : 1);
    }
    if (score <= -Infinity) return -MateBase;
    if (score < -MateScoreThreshold) {
        const int plies = RoundedQuotient(score - OwnKingLostBase, MatePlyStep);
        return -MateBase - (plies > 2 ? (plies - 2) / 2 : 1);
    }
    return RoundedQuotient(score * CentipawnsPerPawn, PawnValue);
}

std::string ThinkingLine(const Position& root, int depth, int score, std::int64_t ms,
                         std::int64_t nodes, const Move* line) {
    int count = 0;
    while (count < MaxPVMoves && line[count].from != 0) ++count;
    std::string text = std::to_string(depth) + " " + std::to_string(ProtocolScore(score)) + " " +
                       std::to_string(ms / MillisecondsPerCentisecond) + " " +
                       std::to_string(nodes);
    const std::string moves = LineTextOf(root, line, count);
    if (!moves.empty()) text += " " + moves;
    return text;
}

}  // namespace tess::xboard
