// The playing levels by rating: the classic search's levels as they were up
// to its top, the strong search held back above it, full strength at the
// top; and a strong level's choice among its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "engine/level.hpp"
#include "strong/move.hpp"
#include "search/strength.hpp"

namespace tess {
namespace {

TEST(PlayingLevel, RatingsMapOntoTheSearchAndWhatItIsGiven) {
    struct Case {
        int elo;
        LevelSearch search;
        StrongLevel strong;  // for a strong level
    };
    // The strong levels at the fitted points of the scale.
    const Case cases[] = {
        {100, LevelSearch::Classic, {}},
        {MinLevelElo, LevelSearch::Classic, {}},
        {1500, LevelSearch::Classic, {}},
        {ClassicTopElo, LevelSearch::Classic, {}},
        {2000, LevelSearch::Strong, {34000, 3, 25, 12}},
        {2200, LevelSearch::Strong, {200000, 2, 12, 6}},
        {2400, LevelSearch::Strong, {800000, 2, 10, 5}},
        {TopLevelElo, LevelSearch::Chosen, {}},
        {5000, LevelSearch::Chosen, {}},
    };
    for (const Case& c : cases) {
        const PlayingLevel level = LevelOfRating(c.elo);
        EXPECT_EQ(level.elo, std::clamp(c.elo, MinLevelElo, TopLevelElo)) << c.elo;
        EXPECT_EQ(level.search, c.search) << c.elo;
        if (c.search == LevelSearch::Strong) {
            EXPECT_EQ(level.strong, c.strong) << c.elo;
        }
        if (c.search == LevelSearch::Classic) {
            // The classic levels are those of its own scale, unchanged;
            // its top plays it unhindered.
            const StrengthLevel classic = LevelForElo(level.elo);
            EXPECT_EQ(level.classic.nodes, classic.nodes) << c.elo;
            EXPECT_EQ(level.classic.spread, classic.spread) << c.elo;
            EXPECT_EQ(level.classic.chance, classic.chance) << c.elo;
            EXPECT_EQ(level.Unlimited(), c.elo >= ClassicTopElo) << c.elo;
        }
        EXPECT_EQ(level.Full(), c.search == LevelSearch::Chosen) << c.elo;
    }
}

TEST(PlayingLevel, AboveTheClassicTopTheBudgetGrowsAndTheMarginNarrows) {
    StrongLevel previous = LevelOfRating(ClassicTopElo + 1).strong;
    EXPECT_GT(previous.nodes, 0);
    EXPECT_GE(previous.lines, 2);
    for (int elo = ClassicTopElo + 2; elo < TopLevelElo; ++elo) {
        const PlayingLevel level = LevelOfRating(elo);
        ASSERT_EQ(level.search, LevelSearch::Strong) << elo;
        EXPECT_FALSE(level.Unlimited()) << elo;
        EXPECT_GE(level.strong.nodes, previous.nodes) << elo;
        EXPECT_LE(level.strong.lines, previous.lines) << elo;
        EXPECT_GE(level.strong.lines, 2) << elo;
        EXPECT_LE(level.strong.margin, previous.margin) << elo;
        EXPECT_LE(level.strong.temperature, previous.temperature) << elo;
        EXPECT_GE(level.strong.temperature, 1) << elo;
        previous = level.strong;
    }
}

EngineLine Line(int cp, char file, bool mate = false) {
    EngineLine line;
    line.score = {mate, cp};
    // A pawn's double step on file (a1 is square 0), one move per line.
    const int from = 8 + (file - 'a');
    line.moves = {strong::Move(from, from + 16, strong::DoublePushFlag)};
    return line;
}

TEST(PlayingLevel, AStrongLevelPlaysANearBestLineMostOftenTheBest) {
    const StrongLevel level{100000, 4, 40, 20};
    // 0, 15 and 35 below the best are within the margin; 41 below is not.
    const std::vector<EngineLine> lines = {Line(50, 'a'), Line(35, 'b'), Line(15, 'c'),
                                           Line(9, 'd')};
    std::mt19937 random(7);
    std::map<std::size_t, int> played;
    for (int i = 0; i < 3000; ++i) ++played[ChooseStrongLine(level, lines, random)];
    EXPECT_EQ(played.count(3), 0u) << "beyond the margin";
    EXPECT_GT(played[0], played[1]);
    EXPECT_GT(played[1], played[2]);
    EXPECT_GT(played[2], 0);
    // The weights are exp(-behind / 20): 1, 0.47, 0.17.
    EXPECT_NEAR(played[0] / 3000.0, 1 / 1.64, 0.04);

    // The same seed plays the same lines.
    std::mt19937 a(11), b(11);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ChooseStrongLine(level, lines, a), ChooseStrongLine(level, lines, b));
}

TEST(PlayingLevel, AStrongLevelKeepsToAMateAndNeverPlaysIntoOne) {
    const StrongLevel level{100000, 4, 300, 1000};
    std::mt19937 random(3);
    // The best line mates (or is mated): it is played.
    const std::vector<EngineLine> mating = {Line(3, 'a', true), Line(900, 'b')};
    const std::vector<EngineLine> mated = {Line(-2, 'a', true), Line(-5, 'b', true)};
    // A line close in centipawns to a mate's value is no mate; a mated
    // line is never chosen.
    const std::vector<EngineLine> intoMate = {Line(20, 'a'), Line(-4, 'b', true), Line(10, 'c')};
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(ChooseStrongLine(level, mating, random), 0u);
        EXPECT_EQ(ChooseStrongLine(level, mated, random), 0u);
        EXPECT_NE(ChooseStrongLine(level, intoMate, random), 1u);
        EXPECT_EQ(ChooseStrongLine(level, {Line(0, 'a')}, random), 0u);
    }
}

}  // namespace
}  // namespace tess
