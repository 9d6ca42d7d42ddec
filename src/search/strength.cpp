// Playing strength below the engine's full strength.
#include "search/strength.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "search/margins.hpp"

namespace tess {

namespace {

// The levels' settings at points of the scale, fitted by matches against a
// rated opponent at 10 seconds and 0.1 a move. Between two points the node
// budget grows geometrically and the spread and chance fall in a straight
// line. The last point only shapes the way to full strength.
struct LevelPoint {
    int elo;
    double nodes;
    int spread;  // the engine's units; a pawn is 105
    int chance;  // in a thousand
};
constexpr LevelPoint LevelPoints[] = {
    {MinLevelElo, 60, 160, 650}, {1000, 270, 145, 600},   {1200, 600, 120, 450},
    {1400, 2000, 90, 330},       {1600, 8500, 55, 200},   {1800, 100000, 20, 70},
    {MaxLevelElo, 1000000, 0, 0},
};
// Lines searched below full strength.
constexpr int LevelLines = 4;
constexpr int PerMille = 1000;

}  // namespace

StrengthLevel LevelForElo(int elo) {
    StrengthLevel level;
    level.elo = std::clamp(elo, MinLevelElo, MaxLevelElo);
    if (level.elo >= MaxLevelElo) return level;
    std::size_t k = 1;
    while (LevelPoints[k].elo <= level.elo) ++k;
    const LevelPoint& low = LevelPoints[k - 1];
    const LevelPoint& high = LevelPoints[k];
    const double f = static_cast<double>(level.elo - low.elo) / (high.elo - low.elo);
    level.nodes = std::llround(low.nodes * std::pow(high.nodes / low.nodes, f));
    level.lines = LevelLines;
    level.spread = static_cast<int>(std::lround(low.spread + (high.spread - low.spread) * f));
    level.chance = static_cast<int>(std::lround(low.chance + (high.chance - low.chance) * f));
    return level;
}

void LimitRequest(const StrengthLevel& level, SearchRequest& request) {
    if (level.Full()) return;
    if (request.nodes == 0 || level.nodes < request.nodes) {
        request.nodes = level.nodes;
        request.exactNodes = false;
    }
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
