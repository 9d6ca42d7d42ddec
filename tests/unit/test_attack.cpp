#include <gtest/gtest.h>

#include "board_fixture.hpp"

namespace tess {
namespace {

TEST(AttackTable, PawnsAttackOnlyTheirForwardDiagonals) {
    testing::SetUp(testing::StartFen);
    EXPECT_EQ(AttackTable[OwnPawn][34][43], 1);
    EXPECT_EQ(AttackTable[OwnPawn][34][45], 1);
    EXPECT_EQ(AttackTable[OwnPawn][34][44], 0);
    EXPECT_EQ(AttackTable[OwnPawn][34][23], 0);
    EXPECT_EQ(AttackTable[OppPawn][65][54], 1);
    EXPECT_EQ(AttackTable[OppPawn][65][56], 1);
    EXPECT_EQ(AttackTable[OppPawn][65][75], 0);
    EXPECT_EQ(AttackTable[OwnKnight][22][43], 1);
    EXPECT_EQ(AttackTable[OwnRook][21][91], 1);
    EXPECT_EQ(AttackTable[OwnRook][21][32], 0);
    EXPECT_EQ(AttackTable[OppQueen][21][98], 1);
    EXPECT_EQ(AttackTable[OwnKing][55][66], 1);
    EXPECT_EQ(AttackTable[OwnKing][55][75], 0);
    EXPECT_EQ(AttackTable[Empty][21][31], 0);
    EXPECT_EQ(CannotAttack(OwnBishop, 21, 32), 0);
    EXPECT_EQ(CannotAttack(OwnBishop, 21, 31), 1);
    EXPECT_EQ(StepTable[StepOffset + 77], 11);
    EXPECT_EQ(StepTable[StepOffset - 63], -9);
    EXPECT_EQ(StepTable[StepOffset + 8], 0);
    EXPECT_EQ(StepTable[StepOffset + 7], 1);
}

TEST(AttackTests, BlockersStopSlidersOfEitherSide) {
    // Engine rook a1 (21), engine queen a2 (31), opponent knight on d4 (54).
    testing::SetUp("4k3/8/8/8/3n4/8/Q7/R3K3 w - - 0 1");
    EXPECT_EQ(CountOwnAttackers(51), 1);  // the rook stands behind its own queen
    EXPECT_EQ(IsAttackedByOwn(61), 1);
    EXPECT_EQ(IsAttackedByOwn(64), 1);    // d5 on the queen's diagonal
    EXPECT_EQ(IsAttackedByOwn(68), 0);    // h5: nothing reaches it
    EXPECT_EQ(IsAttackedByOwn(24), 1);    // d1 along the rook's rank
    EXPECT_EQ(IsAttackedByOwn(27), 0);    // g1: the rook's rank is blocked by its own king
    EXPECT_EQ(IsAttackedByOpp(35), 1);    // the knight attacks e2
    EXPECT_EQ(IsAttackedByOpp(36), 0);
    EXPECT_EQ(CountOppAttackers(35), 1);
    EXPECT_EQ(CountOwnAttackers(98), 0);
}

TEST(AttackTests, StaleCacheAndStaleListEntriesAreHandled) {
    // Engine rooks on a1 (21) and h5 (68); both attack a5 (61).
    testing::SetUp("4k3/8/8/7R/8/8/8/R3K3 w - - 0 1");
    Ply = 1;
    LastAttacker[1] = 21;
    Board[21] = OppKnight;  // the remembered attacker was captured
    EXPECT_EQ(IsAttackedByOwn(61), 1);
    EXPECT_EQ(LastAttacker[1], 68);
    EXPECT_EQ(CountOwnAttackers(61), 1);  // the stale entry on 21 is not counted
    Board[68] = Empty;
    EXPECT_EQ(IsAttackedByOwn(61), 0);
    EXPECT_EQ(CountOwnAttackers(61), 0);
}

TEST(AttackTests, CapturesOntoTheKingRaiseTheFlag) {
    testing::SetUp("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    Board[28] = Empty;
    Board[98] = OwnRook;  // now the rook attacks the king on e8
    BuildPieceLists();
    Ply = 1;
    GenOwnCapturesOn(OppKingSquare);
    EXPECT_EQ(OwnMoveIndex, 128);
    EXPECT_EQ(MoveFrom[128], 98);
    EXPECT_EQ(MoveTo[128], 95);
    EXPECT_EQ(MoveScore[128], 29000);
    EXPECT_EQ(OppKingCapturable, 1);
    GenOwnCapturesOn(55);  // nobody takes on e4
    EXPECT_EQ(OwnMoveIndex, 127);
    EXPECT_EQ(OppKingCapturable, 0);
}

TEST(AttackTests, CapturesOnASquareAreScoredCheapestAttackerFirst) {
    // Opponent pawn d5 (64) attacked by engine pawn e4, knight c3 and queen d1.
    testing::SetUp("4k3/8/8/3p4/4P3/2N5/8/3QK3 w - - 0 1");
    Ply = 2;
    GenOwnCapturesOn(64);
    ASSERT_EQ(OwnMoveIndex, 2 * 128 + 2);
    testing::MoveSet got;
    for (int i = 256; i <= OwnMoveIndex; ++i) got.insert({MoveFrom[i], MoveScore[i]});
    EXPECT_EQ(got, (testing::MoveSet{{55, 23000}, {43, 22800}, {24, 22200}}));
    for (int s : GenVisited) EXPECT_EQ(s, 0);
}

}  // namespace
}  // namespace tess
