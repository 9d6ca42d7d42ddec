// Playing strength below the engine's full strength.
#include "search/strength.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "search/margins.hpp"

namespace tess {

namespace {

// The node budget runs from LowestNodes at the bottom of the scale to
// HighestNodes just below the top, doubling at even steps of rating.
constexpr double LowestNodes = 200;
constexpr double HighestNodes = 600000;
// Lines searched below full strength.
constexpr int LevelLines = 4;
// Spread (the engine's units; a pawn is 105) and chance in a thousand at the
// bottom of the scale; both fall in a straight line to 0 at the top.
constexpr int LowestSpread = 150;
constexpr int LowestChance = 600;
constexpr int PerMille = 1000;

}  // namespace

StrengthLevel LevelForElo(int elo) {
    StrengthLevel level;
    level.elo = std::clamp(elo, MinLevelElo, MaxLevelElo);
    if (level.elo >= MaxLevelElo) return level;
    const double f = static_cast<double>(level.elo - MinLevelElo) / (MaxLevelElo - MinLevelElo);
    level.nodes = static_cast<std::int64_t>(LowestNodes * std::pow(HighestNodes / LowestNodes, f));
    level.lines = LevelLines;
    level.spread = static_cast<int>(std::lround(LowestSpread * (1.0 - f)));
    level.chance = static_cast<int>(std::lround(LowestChance * (1.0 - f)));
    return level;
}

void LimitRequest(const StrengthLevel& level, SearchRequest& request) {
    if (level.Full()) return;
    request.maxNodes =
        request.maxNodes > 0 ? std::min(request.maxNodes, level.nodes) : level.nodes;
    request.multiPV = std::max(request.multiPV, level.lines);
}

RootLine ChooseLevelLine(const StrengthLevel& level, const SearchResult& result,
                         std::mt19937& random) {
    RootLine best;
    best.score = result.score;
    best.moves = result.line;
    if (best.moves.empty() || !(best.moves.front() == result.best)) best.moves = {result.best};
    if (level.Full() || result.lines.size() < 2 || result.lines.front().moves.empty()) return best;
    std::uniform_int_distribution<int> perMille(0, PerMille - 1);
    if (perMille(random) >= level.chance) return best;
    // The other lines close enough to the best; a line towards a mate for
    // either side is never traded for another.
    const int top = result.lines.front().score;
    if (std::abs(top) > MateScoreThreshold) return best;
    std::vector<const RootLine*> near;
    for (std::size_t k = 1; k < result.lines.size(); ++k) {
        const RootLine& line = result.lines[k];
        if (!line.moves.empty() && top - line.score <= level.spread &&
            std::abs(line.score) <= MateScoreThreshold)
            near.push_back(&line);
    }
    if (near.empty()) return best;
    std::uniform_int_distribution<std::size_t> pick(0, near.size() - 1);
    return *near[pick(random)];
}

}  // namespace tess
