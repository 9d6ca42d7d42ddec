#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board_fixture.hpp"
#include "search/state.hpp"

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
    EXPECT_EQ(CountOwnAttackers(Pos, Stack, 51), 1);  // the rook stands behind its own queen
    EXPECT_EQ(IsAttackedByOwn(Pos, Stack, 61), 1);
    EXPECT_EQ(IsAttackedByOwn(Pos, Stack, 64), 1);  // d5 on the queen's diagonal
    EXPECT_EQ(IsAttackedByOwn(Pos, Stack, 68), 0);  // h5: nothing reaches it
    EXPECT_EQ(IsAttackedByOwn(Pos, Stack, 24), 1);  // d1 along the rook's rank
    EXPECT_EQ(IsAttackedByOwn(Pos, Stack, 27),
              0);  // g1: the rook's rank is blocked by its own king
    EXPECT_EQ(IsAttackedByOpp(Pos, Stack, 35), 1);  // the knight attacks e2
    EXPECT_EQ(IsAttackedByOpp(Pos, Stack, 36), 0);
    EXPECT_EQ(CountOppAttackers(Pos, Stack, 35), 1);
    EXPECT_EQ(CountOwnAttackers(Pos, Stack, 98), 0);
}

TEST(AttackTests, StaleCacheAndStaleListEntriesAreHandled) {
    // Engine rooks on a1 (21) and h5 (68); both attack a5 (61).
    testing::SetUp("4k3/8/8/7R/8/8/8/R3K3 w - - 0 1");
    Stack.Ply = 1;
    Stack.LastAttacker[1] = 21;
    Pos.Board[21] = OppKnight;  // the remembered attacker was captured
    EXPECT_EQ(IsAttackedByOwn(Pos, Stack, 61), 1);
    EXPECT_EQ(Stack.LastAttacker[1], 68);
    EXPECT_EQ(CountOwnAttackers(Pos, Stack, 61), 1);  // the stale entry on 21 is not counted
    Pos.Board[68] = Empty;
    EXPECT_EQ(IsAttackedByOwn(Pos, Stack, 61), 0);
    EXPECT_EQ(CountOwnAttackers(Pos, Stack, 61), 0);
}

TEST(AttackTests, CapturesOntoTheKingRaiseTheFlag) {
    testing::SetUp("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    Pos.Board[28] = Empty;
    Pos.Board[98] = OwnRook;  // now the rook attacks the king on e8
    BuildPieceLists(Pos);
    Stack.Ply = 1;
    GenOwnCapturesOn(Pos, Stack, Pos.OppKingSquare);
    EXPECT_EQ(Stack.OwnMoveIndex, 128);
    EXPECT_EQ(Stack.MoveFrom[128], 98);
    EXPECT_EQ(Stack.MoveTo[128], 95);
    EXPECT_EQ(Stack.MoveScore[128], 29000);
    EXPECT_EQ(Stack.OppKingCapturable, 1);
    GenOwnCapturesOn(Pos, Stack, 55);  // nobody takes on e4
    EXPECT_EQ(Stack.OwnMoveIndex, 127);
    EXPECT_EQ(Stack.OppKingCapturable, 0);
}

TEST(AttackTests, CapturesOnASquareAreScoredCheapestAttackerFirst) {
    // Opponent pawn d5 (64) attacked by engine pawn e4, knight c3 and queen d1.
    testing::SetUp("4k3/8/8/3p4/4P3/2N5/8/3QK3 w - - 0 1");
    Stack.Ply = 2;
    GenOwnCapturesOn(Pos, Stack, 64);
    ASSERT_EQ(Stack.OwnMoveIndex, 2 * 128 + 2);
    testing::MoveSet got;
    for (int i = 256; i <= Stack.OwnMoveIndex; ++i)
        got.insert({Stack.MoveFrom[i], Stack.MoveScore[i]});
    EXPECT_EQ(got, (testing::MoveSet{{55, 23000}, {43, 22800}, {24, 22200}}));
}

// The plain forms of the attack tests, straight from AttackTable and the
// visited flags, for comparison with the engine's packed-mask versions.
namespace plain {

bool Attacks(bool own, int s, int q) {
    const int c = Pos.Board[s];
    if (own ? (c < OwnRook || c > OwnPawn) : (c < OppPawn || c > OppKing)) return false;
    if (AttackTable[c][s][q] == 0) return false;
    if (c == OwnKnight || c == OwnKing || c == OwnPawn || c == OppKnight || c == OppKing ||
        c == OppPawn)
        return true;
    const int d = StepTable[q - s + StepOffset];
    for (int cell = s + d; cell != q; cell += d)
        if (Pos.Board[cell] != Empty) return false;
    return true;
}

const auto& List(bool own) { return own ? Pos.OwnPieceList : Pos.OppPieceList; }
int End(bool own) { return own ? Pos.OwnListEnd : Pos.OppListEnd; }

int IsAttacked(bool own, int q) {
    const int a = Stack.LastAttacker[Stack.Ply];
    if ((Pos.Board[a] & (own ? OwnFlag : OppFlag)) && Attacks(own, a, q)) return 1;
    for (int i = 0; i < End(own); ++i) {
        if (Attacks(own, List(own)[i], q)) {
            Stack.LastAttacker[Stack.Ply] = List(own)[i];
            return 1;
        }
    }
    return 0;
}

// Each distinct listed attacker of q in list order.
std::vector<int> Attackers(bool own, int q) {
    std::vector<int> found;
    std::array<bool, 144> visited{};
    for (int i = 0; i < End(own); ++i) {
        const int s = List(own)[i];
        if (visited[s]) continue;
        visited[s] = true;
        if (Attacks(own, s, q)) found.push_back(s);
    }
    return found;
}

int Count(bool own, int q) {
    if (!IsAttacked(own, q)) return 0;
    const std::vector<int> found = Attackers(own, q);
    for (int s : found) Stack.LastAttacker[Stack.Ply] = s;
    return static_cast<int>(found.size());
}

}  // namespace plain

// The packed-mask tests, the one-pass counts and the castling probe's
// question give what the plain forms give, LastAttacker included, on random
// positions with stale and doubled list entries.
TEST(AttackTests, MatchThePlainFormsOnRandomPositions) {
    testing::RandomPositions positions(2024);
    auto& random = positions.Random();
    for (int trial = 0; trial < 120; ++trial) {
        positions.Next();
        Stack.Ply = 1 + trial % 5;
        for (int q = 21; q <= 98; ++q) {
            if (Pos.Board[q] == OffBoard) continue;
            for (bool own : {true, false}) {
                const int cached = static_cast<int>(random() % 99);
                Stack.LastAttacker[Stack.Ply] = cached;
                const int expected = plain::IsAttacked(own, q);
                const int expectedLast = Stack.LastAttacker[Stack.Ply];
                Stack.LastAttacker[Stack.Ply] = cached;
                ASSERT_EQ(own ? IsAttackedByOwn(Pos, Stack, q) : IsAttackedByOpp(Pos, Stack, q),
                          expected)
                    << q;
                ASSERT_EQ(Stack.LastAttacker[Stack.Ply], expectedLast) << q;

                Stack.LastAttacker[Stack.Ply] = cached;
                const int count = plain::Count(own, q);
                const int countLast = Stack.LastAttacker[Stack.Ply];
                Stack.LastAttacker[Stack.Ply] = cached;
                ASSERT_EQ(own ? CountOwnAttackers(Pos, Stack, q) : CountOppAttackers(Pos, Stack, q),
                          count)
                    << q;
                ASSERT_EQ(Stack.LastAttacker[Stack.Ply], countLast) << q;

                if (!own) {
                    ASSERT_EQ(OppCanCapture(Pos, q), !plain::Attackers(false, q).empty()) << q;
                }
            }
            for (int code : {OwnRook, OwnKnight, OwnPawn, OppBishop, OppQueen, OppKing})
                for (int from = 21; from <= 98; from += 7)
                    ASSERT_EQ(CannotAttack(code, from, q), AttackTable[code][from][q] == 0);
        }
    }
}

TEST(AttackTests, CountsNearAKingMatchFiveSingleCounts) {
    testing::RandomPositions positions(77);
    auto& random = positions.Random();
    for (int trial = 0; trial < 120; ++trial) {
        positions.Next();
        Stack.Ply = 3;
        for (int centre = 21; centre <= 98; ++centre) {
            if (Pos.Board[centre] == OffBoard) continue;
            // The shapes the evaluation asks for: beside and ahead of a king
            // of either side (ahead may be a frame cell).
            for (int up : {10, -10}) {
                const int zone[5] = {centre + 1, centre - 1, centre + up - 1, centre + up,
                                     centre + up + 1};
                for (bool own : {true, false}) {
                    const int cached = static_cast<int>(random() % 99);
                    Stack.LastAttacker[Stack.Ply] = cached;
                    int expected = 0;
                    for (int q : zone) expected += plain::Count(own, q);
                    const int expectedLast = Stack.LastAttacker[Stack.Ply];
                    Stack.LastAttacker[Stack.Ply] = cached;
                    ASSERT_EQ(own ? CountOwnAttackersNear(Pos, Stack, centre, zone)
                                  : CountOppAttackersNear(Pos, Stack, centre, zone),
                              expected)
                        << centre;
                    ASSERT_EQ(Stack.LastAttacker[Stack.Ply], expectedLast) << centre;
                }
            }
        }
    }
}

TEST(AttackTests, CapturesOnMatchThePlainWalkOnRandomPositions) {
    testing::RandomPositions positions(99);
    for (int trial = 0; trial < 120; ++trial) {
        positions.Next();
        Stack.Ply = 2;
        for (int q = 21; q <= 98; ++q) {
            if (Pos.Board[q] == OffBoard) continue;
            for (bool own : {true, false}) {
                std::vector<std::pair<int, int>> expected;
                for (int s : plain::Attackers(own, q))
                    expected.emplace_back(s, CaptureScore[Pos.Board[s]][Pos.Board[q]]);
                const bool kingFlag =
                    !expected.empty() && q == (own ? Pos.OppKingSquare : Pos.OwnKingSquare);
                own ? GenOwnCapturesOn(Pos, Stack, q) : GenOppCapturesOn(Pos, Stack, q);
                const int last = own ? Stack.OwnMoveIndex : Stack.OppMoveIndex;
                std::vector<std::pair<int, int>> got;
                for (int i = Stack.Ply * PlySlots; i <= last; ++i) {
                    ASSERT_EQ(Stack.MoveTo[i], q);
                    got.emplace_back(Stack.MoveFrom[i], Stack.MoveScore[i]);
                }
                ASSERT_EQ(got, expected) << q;
                ASSERT_EQ(own ? Stack.OppKingCapturable : Stack.OwnKingCapturable, kingFlag ? 1 : 0)
                    << q;
            }
        }
    }
}

}  // namespace
}  // namespace tess
