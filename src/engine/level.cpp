// The engine's playing levels by rating.
#include "engine/level.hpp"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

// The strong search's settings at points of the scale above the classic
// levels, fitted by matches against Stockfish 15.1 at the same UCI_Elo at 10
// seconds and 0.1 a move. Between two points the node budget grows
// geometrically, the lines, margin and temperature move in a straight line.
// The first point (the classic search's top, played by the classic search)
// and the last (full strength) only shape the way to their neighbours.
// Each line past the first costs the search several plies at a budget, and
// a budget that ends most moves costs it more than its nodes say (it cuts
// short the hard moves the clock would give more time), so 2400's budget
// ends only the long thinks at 10+0.1. Below the top a level keeps at
// least two lines, so that it always has a choice.
struct StrongPoint {
    int elo;
    double nodes;
    int lines;
    int margin;       // centipawns
    int temperature;  // centipawns
};
constexpr StrongPoint StrongPoints[] = {
    {ClassicTopElo, 20000, 3, 30, 15}, {2000, 34000, 3, 25, 12}, {2200, 200000, 2, 12, 6},
    {2400, 800000, 2, 10, 5},          {TopLevelElo, 2000000, 1, 0, 1},
};

}  // namespace

PlayingLevel LevelOfRating(int elo) {
    PlayingLevel level;
    level.elo = std::clamp(elo, MinLevelElo, TopLevelElo);
    if (level.elo >= TopLevelElo) return level;
    if (level.elo <= ClassicTopElo) {
        level.search = LevelSearch::Classic;
        level.classic = LevelForElo(level.elo);
        return level;
    }
    level.search = LevelSearch::Strong;
    std::size_t k = 1;
    while (StrongPoints[k].elo <= level.elo) ++k;
    const StrongPoint& low = StrongPoints[k - 1];
    const StrongPoint& high = StrongPoints[k];
    const double f = static_cast<double>(level.elo - low.elo) / (high.elo - low.elo);
    const auto between = [f](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * f));
    };
    level.strong.nodes = std::llround(low.nodes * std::pow(high.nodes / low.nodes, f));
    level.strong.lines = std::max(between(low.lines, high.lines), 2);
    level.strong.margin = between(low.margin, high.margin);
    level.strong.temperature = std::max(between(low.temperature, high.temperature), 1);
    return level;
}

std::size_t ChooseStrongLine(const StrongLevel& level, const std::vector<EngineLine>& lines,
                             std::mt19937& random) {
    if (lines.size() < 2 || lines.front().moves.empty() || lines.front().score.mate) return 0;
    const int top = lines.front().score.value;
    std::vector<std::size_t> near{0};
    std::vector<double> weights{1.0};
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const EngineLine& line = lines[k];
        const int behind = top - line.score.value;
        if (line.moves.empty() || line.score.mate || behind > level.margin) continue;
        near.push_back(k);
        weights.push_back(std::exp(-static_cast<double>(std::max(behind, 0)) /
                                   std::max(level.temperature, 1)));
    }
    if (near.size() == 1) return 0;
    // The draw by hand rather than by std::discrete_distribution: the same
    // pick for the same seed with every standard library.
    double total = 0;
    for (const double w : weights) total += w;
    const double unit = static_cast<double>(random()) / (static_cast<double>(std::mt19937::max()) + 1);
    double draw = unit * total;
    for (std::size_t k = 0; k + 1 < near.size(); ++k) {
        if (draw < weights[k]) return near[k];
        draw -= weights[k];
    }
    return near.back();
}

}  // namespace tess
