// Material values, distance and placement tables, and the preparation of
// piece values and the endgame flag before a search.
#include <gtest/gtest.h>

#include "eval_fixture.hpp"

namespace tess {
namespace {

using EvalTables = evaltest::EvalTest;
using PrepareMaterialValuesTest = evaltest::EvalTest;
using SetEndgameFlag = evaltest::EvalTest;

TEST_F(EvalTables, DistanceKnightAndOutpostEntries) {
    EXPECT_EQ(KingProximity[25][25], 60);
    EXPECT_EQ(KingProximity[21][98], -108);
    EXPECT_EQ(RankDistance[21][98], 7);
    EXPECT_EQ(FileDistance[21][98], 7);
    EXPECT_EQ(RankDistance[54][37], 2);
    EXPECT_EQ(FileDistance[54][37], 3);
    EXPECT_EQ(KingProximity[54][37], 0);

    EXPECT_EQ(OwnKnightSquare[22], -158);
    EXPECT_EQ(OppKnightSquare[92], -158);
    EXPECT_EQ(OwnKnightSquare[54], 96);
    EXPECT_EQ(OwnKnightSquare[91], -96);
    EXPECT_EQ(OppKnightSquare[21], -96);
    // The opponent's tables are the engine's with the ranks turned over.
    for (int rank = 1; rank <= 8; ++rank)
        for (int file = 1; file <= 8; ++file) {
            const int sq = 10 * (rank + 1) + file;
            const int turned = 10 * (10 - rank) + file;
            EXPECT_EQ(OppKnightSquare[sq], OwnKnightSquare[turned]) << sq;
            EXPECT_EQ(OppOutpost[sq], OwnOutpost[turned]) << sq;
        }
    EXPECT_EQ(OwnOutpost[51], 0);
    EXPECT_EQ(OwnOutpost[52], 1);
    EXPECT_EQ(OwnOutpost[67], 2);
    EXPECT_EQ(OwnOutpost[77], 2);
    EXPECT_EQ(OwnOutpost[82], 0);
    EXPECT_EQ(OppOutpost[42], 2);
    EXPECT_EQ(OppOutpost[64], 1);
}

TEST_F(PrepareMaterialValuesTest, InitialPositionKeepsStartUpValues) {
    ASSERT_EQ(SetUpPosition(evaltest::StartFen), "");
    EXPECT_EQ(PrepareMaterialValues(pos, evals.PieceValue), 0);
    const int expected[][2] = {{OwnRook, 685},   {OwnKnight, 425}, {OwnBishop, 435},
                               {OwnQueen, 1240}, {OwnKing, 20000}, {OwnPawn, 105},
                               {OppPawn, 105},   {OppRook, 685},   {OppKnight, 425},
                               {OppBishop, 435}, {OppQueen, 1240}, {OppKing, 10000}};
    for (const auto& [code, value] : expected) EXPECT_EQ(evals.PieceValue[code], value) << code;
    EXPECT_EQ(evals.PieceValue[Empty], 0);
    EXPECT_EQ(ExchangeValue[OwnPawn], 100);
    EXPECT_EQ(ExchangeValue[OppQueen], 900);
    EXPECT_EQ(ExchangeValue[OppKing], 10000);
}

TEST_F(PrepareMaterialValuesTest, ScalesTheOpponentByTheMaterialRatio) {
    // Opponent's queen missing: ownM 5171, oppM 3931.
    ASSERT_EQ(SetUpPosition("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), "");
    EXPECT_EQ(PrepareMaterialValues(pos, evals.PieceValue), 1240);
    EXPECT_EQ(evals.PieceValue[OppRook], 739);
    EXPECT_EQ(evals.PieceValue[OppKnight], 458);
    EXPECT_EQ(evals.PieceValue[OppBishop], 469);
    EXPECT_EQ(evals.PieceValue[OppKing], 10788);
    EXPECT_EQ(evals.PieceValue[OppPawn], 105);
    EXPECT_EQ(evals.PieceValue[OwnRook], 685);

    // A second preparation starts again from the start-up values: engine
    // behind by a rook, so the opponent's pieces count for less.
    ASSERT_EQ(SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1NBQKBNR w Kkq - 0 1"), "");
    EXPECT_EQ(PrepareMaterialValues(pos, evals.PieceValue), -685);
    EXPECT_LT(evals.PieceValue[OppRook], 685);
    EXPECT_LT(evals.PieceValue[OppKing], 10000);

    // Only the kings: ownM = oppM = 1, nothing changes.
    ASSERT_EQ(SetUpPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), "");
    EXPECT_EQ(PrepareMaterialValues(pos, evals.PieceValue), 0);
    EXPECT_EQ(evals.PieceValue[OppQueen], 1240);
    EXPECT_EQ(evals.PieceValue[OppKing], 10000);
}

TEST_F(PrepareMaterialValuesTest, BoardWithoutOpponentKingKeepsStartUpValues) {
    ASSERT_EQ(SetUpPosition("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1"), "");
    pos.Board[pos.OppKingSquare] = Empty;
    // oppM would be 1 - 10000: no scaling by a meaningless ratio.
    EXPECT_EQ(PrepareMaterialValues(pos, evals.PieceValue), (1240 + 1) - (0 - 9999));
    EXPECT_EQ(evals.PieceValue[OppRook], 685);
    EXPECT_EQ(evals.PieceValue[OppKing], 10000);
}

TEST_F(SetEndgameFlag, FollowsQueensAndMinorAndMajorPieces) {
    struct Case {
        const char* fen;
        int flag;
    };
    const Case cases[] = {
        {evaltest::StartFen, 0},
        // Queens exchanged, two pieces each.
        {"r3k2b/pppppppp/8/8/8/8/PPPPPPPP/1N2K2R w - - 0 1", 1},
        // Only the engine has a queen, both at most two pieces.
        {"4k1nb/8/8/8/8/8/8/R2QK2R w - - 0 1", 1},
        // Only the opponent has a queen.
        {"3qk3/8/8/8/8/8/8/4K3 w - - 0 1", 1},
        // Queens exchanged but the engine keeps three pieces.
        {"4k3/8/8/8/8/8/8/RN2K1N1 w - - 0 1", 0},
        // ... or the opponent does.
        {"rn2k1b1/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        // Both queens on the board, nothing else.
        {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SetUpPosition(c.fen), "") << c.fen;
        evals.EndgameFlag = 1 - c.flag;
        evals.EndgameFlag = EndgameFlagOf(pos);
        EXPECT_EQ(evals.EndgameFlag, c.flag) << c.fen;
    }
}

}  // namespace
}  // namespace tess
