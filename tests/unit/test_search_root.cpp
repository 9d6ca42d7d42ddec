// Root ordering and the two root searches.
#include <gtest/gtest.h>

#include <tuple>

#include "board/fen.hpp"
#include "board/history.hpp"
#include "search/state.hpp"
#include "test_search_fixture.hpp"
#include "worker_access.hpp"

namespace tess {
namespace {

using SortMovesTest = searchtest::SearchTest;
using BestMoveToFrontTest = searchtest::SearchTest;
using RootSearchStaticTest = searchtest::SearchTest;
using RootSearchTest = searchtest::SearchTest;

constexpr int Root = PlySlots;

// Writes slots 128.. with (from, to, score, material) derived from the score.
void FillRoot(Worker& w, const std::vector<int>& scores) {
    for (std::size_t k = 0; k < scores.size(); ++k) {
        Inside(w).stack.MoveFrom[Root + k] = 21 + static_cast<int>(k);
        Inside(w).stack.MoveTo[Root + k] = 41 + static_cast<int>(k);
        Inside(w).stack.MoveScore[Root + k] = scores[k];
        Inside(w).MoveMaterial[Root + k] = 1000 + static_cast<int>(k);
    }
}

TEST_F(SortMovesTest, DescendingWithAllFourFieldsTogether) {
    const std::vector<std::vector<int>> inputs = {
        {3, 7, 5}, {1}, {4, 4, 4, 4}, {-32000, 10, 0, 25, 10, -5}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
    };
    for (const auto& scores : inputs) {
        FillRoot(w, scores);
        const int last = Root + static_cast<int>(scores.size()) - 1;
        w.SortMoves(Root, last);
        std::vector<int> sorted = scores;
        std::sort(sorted.rbegin(), sorted.rend());
        for (int i = Root; i <= last; ++i) {
            EXPECT_EQ(Inside(w).stack.MoveScore[i], sorted[i - Root]);
            const int k = Inside(w).stack.MoveFrom[i] - 21;  // the slot's original position
            EXPECT_EQ(Inside(w).stack.MoveTo[i], 41 + k);
            EXPECT_EQ(Inside(w).MoveMaterial[i], 1000 + k);
            EXPECT_EQ(Inside(w).stack.MoveScore[i], scores[k]);
        }
    }
    // Equal scores end in the order the partition steps give them.
    FillRoot(w, {4, 4, 4});
    w.SortMoves(Root, Root + 2);
    EXPECT_EQ((std::vector<int>{Inside(w).stack.MoveFrom[Root], Inside(w).stack.MoveFrom[Root + 1],
                                Inside(w).stack.MoveFrom[Root + 2]}),
              (std::vector<int>{22, 21, 23}));
}

TEST_F(BestMoveToFrontTest, SwapsTheBestIntoSlot128WithScore1000) {
    FillRoot(w, {50, 40, 30, 20});
    Inside(w).KillerMove[1] = Move{23, 43};
    w.BestMoveToFront(Root + 3);
    EXPECT_EQ((std::tuple{Inside(w).stack.MoveFrom[Root], Inside(w).stack.MoveScore[Root], Inside(w).MoveMaterial[Root]}),
              (std::tuple{23, 1000, 1002}));
    EXPECT_EQ((std::tuple{Inside(w).stack.MoveFrom[Root + 2], Inside(w).stack.MoveScore[Root + 2],
                          Inside(w).MoveMaterial[Root + 2]}),
              (std::tuple{21, 50, 1000}));
    EXPECT_EQ(Inside(w).stack.MoveFrom[Root + 1], 22);
}

TEST_F(RootSearchStaticTest, ScoresEvaluationPlusCaptureWithoutTheBalance) {
    // The engine is a rook ahead; taking the knight on d5 is best.
    SetUpSearch("4k3/8/8/3n4/8/8/8/R2QK3 w - - 0 1", 2);
    const auto lines = ThinkRecorded();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].depth, 1);
    EXPECT_EQ(lines[0].pv, "d1d5 ");
    EXPECT_LT(lines[0].score, Inside(w).evals.PieceValue[OppKnight] + 300);  // no rook in it
    EXPECT_GT(lines[1].score, Inside(w).evals.PieceValue[OwnRook]);          // the balance is in
    // The best move leads the list with its score raised by 1000.
    EXPECT_EQ(Text(Move{Inside(w).stack.MoveFrom[Root], Inside(w).stack.MoveTo[Root]}), "d1d5");
}

TEST_F(RootSearchTest, AMoveThatRepeatsAGamePositionScoresZero) {
    // The engine is a queen and a rook down; Kg1-h1 returns to a position
    // the game has seen, which scores 0 without a search.
    SetUpSearch("1qr1k3/8/8/8/8/8/8/7K w - - 0 1", 3);
    GameHistory history;
    history.Append(Inside(w).pos);
    ASSERT_EQ(SetUpFromFen(request.position, "1qr1k3/8/8/8/8/8/8/6K1 w - - 0 1"), "");
    history.Append(request.position);  // the newest entry: the current position
    request.history = &history;
    const auto lines = ThinkRecorded();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LT(lines[0].score, 0);
    EXPECT_EQ(lines.back().score, 0);
    EXPECT_EQ(Text(Inside(w).ChosenMove), "g1h1");
}

TEST_F(RootSearchTest, NoLegalMoveScoresZeroWhenNotInCheck) {
    // Stalemate: every iteration scores 0 with an empty line, no move chosen.
    SetUpSearch("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 5);
    const auto lines = ThinkRecorded();
    ASSERT_EQ(lines.size(), 5u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.score, 0);
        EXPECT_EQ(line.pv, "");
    }
    EXPECT_EQ(Inside(w).ChosenMove.from, 0);
}

}  // namespace
}  // namespace tess
