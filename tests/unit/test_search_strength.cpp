// Strength levels: the scale's ends, budgets that grow with the rating, and
// the choice of a line, which never leaves the spread nor a mating line.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "search/limits.hpp"
#include "search/margins.hpp"
#include "search/strength.hpp"

namespace tess {
namespace {

// Ratings outside the scale are clamped: too low gives the lowest level, too high gives full
// strength. Full strength begins exactly at MaxLevelElo, so the loop stops short of it.
TEST(StrengthLevel, RatingsMapOntoBudgetsThatGrowWithThem) {
    EXPECT_EQ(LevelForElo(100).elo, MinLevelElo);
    const StrengthLevel lowest = LevelForElo(MinLevelElo);
    EXPECT_GT(lowest.nodes, 0);
    EXPECT_GT(lowest.spread, 0);
    EXPECT_GT(lowest.chance, 0);
    EXPECT_TRUE(LevelForElo(MaxLevelElo).Full());
    EXPECT_TRUE(LevelForElo(5000).Full());
    EXPECT_FALSE(LevelForElo(MaxLevelElo - 1).Full());
    StrengthLevel previous = lowest;
    for (int elo = MinLevelElo + 25; elo < MaxLevelElo; elo += 25) {
        const StrengthLevel level = LevelForElo(elo);
        // The node budget must grow with each step of 25 points, while spread and chance may stay
        // level but never rise.
        EXPECT_GT(level.nodes, previous.nodes) << elo;
        EXPECT_LE(level.spread, previous.spread) << elo;
        EXPECT_LE(level.chance, previous.chance) << elo;
        previous = level;
    }
}

// A node count of 0 in the request means no limit, so the level's budget replaces it, while a
// caller's 10 is kept as the smaller one. At full strength the request keeps its defaults.
TEST(StrengthLevel, ALevelNarrowsTheRequest) {
    const StrengthLevel level = LevelForElo(1000);
    SearchRequest request;
    LimitRequest(level, request);
    EXPECT_EQ(request.nodes, level.nodes);
    EXPECT_EQ(request.multiPV, level.lines);
    request.nodes = 10;
    LimitRequest(level, request);
    EXPECT_EQ(request.nodes, 10) << "a smaller budget of the caller's stays";
    SearchRequest full;
    LimitRequest(LevelForElo(MaxLevelElo), full);
    EXPECT_EQ(full.nodes, 0);
    EXPECT_EQ(full.multiPV, 1);
}

// Scores are passed best first, and at least one is needed, because the first line also supplies
// best, line and score. Each line opens with a different move, so a choice can be recognised even
// when scores tie.
SearchResult ResultWithScores(std::initializer_list<int> scores) {
    SearchResult result;
    int k = 0;
    for (int score : scores) {
        RootLine line;
        line.score = score;
        line.moves = {Move{31 + k, 41 + k}, Move{81 + k, 71 + k}};
        result.lines.push_back(line);
        ++k;
    }
    result.best = result.lines.front().moves.front();
    result.line = result.lines.front().moves;
    result.score = result.lines.front().score;
    return result;
}

TEST(StrengthLevel, TheChoiceStaysWithinTheSpread) {
    const StrengthLevel level = LevelForElo(MinLevelElo);
    std::mt19937 random(7);
    // The spread is inclusive: the second line lies exactly on its edge and the third one point
    // beyond. Over 400 draws the first two must both turn up and the others never.
    const SearchResult result = ResultWithScores({40, 40 - level.spread, 39 - level.spread, -500});
    std::set<int> chosen;
    for (int i = 0; i < 400; ++i) chosen.insert(ChooseLevelLine(level, result, random).score);
    EXPECT_EQ(chosen, (std::set<int>{40, 40 - level.spread}));
}

TEST(StrengthLevel, NoChoiceAtFullStrengthOrNearAMate) {
    std::mt19937 random(7);
    // With three equal scores only the first move shows which line was chosen, so moves are
    // compared.
    const SearchResult even = ResultWithScores({10, 10, 10});
    const SearchResult mating = ResultWithScores({MateScoreThreshold + 100, 10, 10});
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(ChooseLevelLine(LevelForElo(MaxLevelElo), even, random).moves.front(), even.best);
        EXPECT_EQ(ChooseLevelLine(LevelForElo(MinLevelElo), mating, random).moves.front(),
                  mating.best);
    }
}

}  // namespace
}  // namespace tess
