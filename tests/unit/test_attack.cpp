/*
 * Checks which squares a side attacks, how many attackers it has there and which captures it
 * generates, first on small positions with answers worked out by hand, then on random positions
 * against the slow reference in Plain. Cells are numbered 10 * (rank + 1) + file, so a1 is 21, e4
 * is 55 and h8 is 98. The attack queries read and update stack.LastAttacker at the current Ply, so
 * the random comparisons start both versions from the same remembered cell and compare what each
 * leaves there. Several tests edit the board without rebuilding the piece lists, on purpose, to
 * produce stale entries.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board_fixture.hpp"

namespace tess {
namespace {

using AttackTableTest = testing::BoardTest;
using AttackTests = testing::BoardTest;

TEST_F(AttackTableTest, PawnsAttackOnlyTheirForwardDiagonals) {
    SetUpFen(testing::StartFen);
    // An engine pawn on d2 (34) hits c3 (43) and e3 (45), while an opponent pawn on e5 (65) hits
    // the other way, d4 (54) and f4 (56).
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
    // The index is target minus source, and the entry is the single step along their common line:
    // a1 to h8 is 98 - 21 = 77, seven steps of 11. A difference of 8, such as h1 to f2, lies on no
    // line and gives 0.
    EXPECT_EQ(StepTable[StepOffset + 77], 11);
    EXPECT_EQ(StepTable[StepOffset - 63], -9);
    EXPECT_EQ(StepTable[StepOffset + 8], 0);
    EXPECT_EQ(StepTable[StepOffset + 7], 1);
}

TEST_F(AttackTests, BlockersStopSlidersOfEitherSide) {
    // Engine rook a1 (21), engine queen a2 (31), opponent knight on d4 (54).
    SetUpFen("4k3/8/8/8/3n4/8/Q7/R3K3 w - - 0 1");
    // a4 (51) counts only the queen, because the count does not look through a piece to the slider
    // behind it.
    EXPECT_EQ(CountOwnAttackers(pos, stack, 51), 1);  // the rook stands behind its own queen
    EXPECT_EQ(IsAttackedByOwn(pos, stack, 61), 1);
    EXPECT_EQ(IsAttackedByOwn(pos, stack, 64), 1);  // d5 on the queen's diagonal
    EXPECT_EQ(IsAttackedByOwn(pos, stack, 68), 0);  // h5: nothing reaches it
    EXPECT_EQ(IsAttackedByOwn(pos, stack, 24), 1);  // d1 along the rook's rank
    EXPECT_EQ(IsAttackedByOwn(pos, stack, 27),
              0);  // g1: the rook's rank is blocked by its own king
    EXPECT_EQ(IsAttackedByOpp(pos, stack, 35), 1);  // the knight attacks e2
    EXPECT_EQ(IsAttackedByOpp(pos, stack, 36), 0);
    EXPECT_EQ(CountOppAttackers(pos, stack, 35), 1);
    EXPECT_EQ(CountOwnAttackers(pos, stack, 98), 0);
}

TEST_F(AttackTests, StaleCacheAndStaleListEntriesAreHandled) {
    // Engine rooks on a1 (21) and h5 (68); both attack a5 (61).
    SetUpFen("4k3/8/8/7R/8/8/8/R3K3 w - - 0 1");
    stack.Ply = 1;
    stack.LastAttacker[1] = 21;
    // Only the board changes here, so the engine's list still names 21. The query has to reject
    // both the remembered cell and that list entry, then find the rook on 68 and remember it.
    pos.Board[21] = OppKnight;  // the remembered attacker was captured
    EXPECT_EQ(IsAttackedByOwn(pos, stack, 61), 1);
    EXPECT_EQ(stack.LastAttacker[1], 68);
    EXPECT_EQ(CountOwnAttackers(pos, stack, 61), 1);  // the stale entry on 21 is not counted
    // Now both rook entries are stale, and the king on e1 does not reach a5.
    pos.Board[68] = Empty;
    EXPECT_EQ(IsAttackedByOwn(pos, stack, 61), 0);
    EXPECT_EQ(CountOwnAttackers(pos, stack, 61), 0);
}

TEST_F(AttackTests, CapturesOntoTheKingRaiseTheFlag) {
    SetUpFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    pos.Board[28] = Empty;
    pos.Board[98] = OwnRook;  // now the rook attacks the king on e8
    // The rook was moved by hand from 28 to 98, so the lists must be rebuilt before the generator
    // can find it there.
    BuildPieceLists(pos);
    stack.Ply = 1;
    GenOwnCapturesOn(pos, stack, pos.OppKingSquare);
    // OwnMoveIndex is the index of the last move, not a count. Ply 1 starts at slot 128, so one
    // capture leaves 128 and an empty list leaves 127, as the second call below shows.
    EXPECT_EQ(stack.OwnMoveIndex, 128);
    EXPECT_EQ(stack.MoveFrom[128], 98);
    EXPECT_EQ(stack.MoveTo[128], 95);
    EXPECT_EQ(stack.MoveScore[128], 29000);
    EXPECT_EQ(stack.OppKingCapturable, 1);
    GenOwnCapturesOn(pos, stack, 55);  // nobody takes on e4
    EXPECT_EQ(stack.OwnMoveIndex, 127);
    // Each call sets the flag afresh: a 1 left by the previous square does not survive.
    EXPECT_EQ(stack.OppKingCapturable, 0);
}

TEST_F(AttackTests, CapturesOnASquareAreScoredCheapestAttackerFirst) {
    // Opponent pawn d5 (64) attacked by engine pawn e4, knight c3 and queen d1.
    SetUpFen("4k3/8/8/3p4/4P3/2N5/8/3QK3 w - - 0 1");
    stack.Ply = 2;
    GenOwnCapturesOn(pos, stack, 64);
    // Three captures fill slots 256 to 258. Asserting this first keeps the loop below within the
    // moves just generated.
    ASSERT_EQ(stack.OwnMoveIndex, 2 * 128 + 2);
    testing::MoveSet got;
    for (int i = 256; i <= stack.OwnMoveIndex; ++i)
        got.insert({stack.MoveFrom[i], stack.MoveScore[i]});
    // The pairs are source and score here, not source and target. The pawn on e4 scores above the
    // knight on c3, and the knight above the queen on d1; a multiset compares the scores but not
    // the order of the slots.
    EXPECT_EQ(got, (testing::MoveSet{{55, 23000}, {43, 22800}, {24, 22200}}));
}

// The plain forms of the attack tests, straight from AttackTable and the
// visited flags, for comparison with the engine's packed-mask versions.
struct Plain {
    Position& pos;
    MoveStack& stack;

    // Whether the piece now on s, if it belongs to the given side, attacks q. The code is read
    // from the board, so a stale list entry whose cell is empty or holds an enemy piece yields
    // false.
    bool Attacks(bool own, int s, int q) {
        const int c = pos.Board[s];
        if (own ? (c < OwnRook || c > OwnPawn) : (c < OppPawn || c > OppKing)) return false;
        // This must come before the walk below: cells on no common line have step 0, and a walk
        // with step 0 would never reach q.
        if (AttackTable[c][s][q] == 0) return false;
        if (c == OwnKnight || c == OwnKing || c == OwnPawn || c == OppKnight || c == OppKing ||
            c == OppPawn)
            return true;
        // Only sliders get here. From 21 to 51 the step is 10, so the cells 31 and 41 must be
        // empty; q itself is not examined, since a piece there can still be attacked.
        const int d = StepTable[q - s + StepOffset];
        for (int cell = s + d; cell != q; cell += d)
            if (pos.Board[cell] != Empty) return false;
        return true;
    }

    const std::array<int, PieceListSize>& List(bool own) const {
        return own ? pos.OwnPieceList : pos.OppPieceList;
    }
    int End(bool own) const { return own ? pos.OwnListEnd : pos.OppListEnd; }

    // Tries the remembered cell first and then the list in order. LastAttacker changes only when
    // the list supplies the attacker; a miss leaves the old value in place.
    int IsAttacked(bool own, int q) {
        const int a = stack.LastAttacker[stack.Ply];
        if ((pos.Board[a] & (own ? OwnFlag : OppFlag)) && Attacks(own, a, q)) return 1;
        for (int i = 0; i < End(own); ++i) {
            if (Attacks(own, List(own)[i], q)) {
                stack.LastAttacker[stack.Ply] = List(own)[i];
                return 1;
            }
        }
        return 0;
    }

    // Each distinct listed attacker of q in list order.
    std::vector<int> Attackers(bool own, int q) {
        std::vector<int> found;
        // Marks cells already looked at, because RandomPositions may list a square twice and an
        // attacker must count once.
        std::array<bool, 144> visited{};
        for (int i = 0; i < End(own); ++i) {
            const int s = List(own)[i];
            if (visited[s]) continue;
            visited[s] = true;
            if (Attacks(own, s, q)) found.push_back(s);
        }
        return found;
    }

    // With no attacker LastAttacker stays as it was; otherwise it ends as the last attacker in
    // list order. Attackers 21 and then 68 give a count of 2 and leave 68.
    int Count(bool own, int q) {
        if (!IsAttacked(own, q)) return 0;
        const std::vector<int> found = Attackers(own, q);
        for (int s : found) stack.LastAttacker[stack.Ply] = s;
        return static_cast<int>(found.size());
    }
};

// The packed-mask tests, the one-pass counts and the castling probe's
// question give what the plain forms give, LastAttacker included, on random
// positions with stale and doubled list entries.
TEST_F(AttackTests, MatchThePlainFormsOnRandomPositions) {
    Plain plain{pos, stack};
    testing::RandomPositions positions(pos, 2024);
    auto& random = positions.Random();
    for (int trial = 0; trial < 120; ++trial) {
        positions.Next();
        stack.Ply = 1 + trial % 5;
        for (int q = 21; q <= 98; ++q) {
            if (pos.Board[q] == OffBoard) continue;
            for (bool own : {true, false}) {
                // Any cell from 0 to 98 may be remembered, including frame cells, empty cells and
                // pieces of the wrong side, so the check of the remembered attacker is exercised
                // too.
                const int cached = static_cast<int>(random() % 99);
                stack.LastAttacker[stack.Ply] = cached;
                const int expected = plain.IsAttacked(own, q);
                const int expectedLast = stack.LastAttacker[stack.Ply];
                // The plain call may have overwritten the remembered cell, so it is put back
                // before the engine's version runs.
                stack.LastAttacker[stack.Ply] = cached;
                ASSERT_EQ(own ? IsAttackedByOwn(pos, stack, q) : IsAttackedByOpp(pos, stack, q),
                          expected)
                    << q;
                ASSERT_EQ(stack.LastAttacker[stack.Ply], expectedLast) << q;

                stack.LastAttacker[stack.Ply] = cached;
                const int count = plain.Count(own, q);
                const int countLast = stack.LastAttacker[stack.Ply];
                stack.LastAttacker[stack.Ply] = cached;
                ASSERT_EQ(own ? CountOwnAttackers(pos, stack, q) : CountOppAttackers(pos, stack, q),
                          count)
                    << q;
                ASSERT_EQ(stack.LastAttacker[stack.Ply], countLast) << q;

                if (!own) {
                    // OppCanCapture takes no move stack, so it is compared with the bare attacker
                    // list, which ignores LastAttacker.
                    ASSERT_EQ(OppCanCapture(pos, q), !plain.Attackers(false, q).empty()) << q;
                }
            }
            for (int code : {OwnRook, OwnKnight, OwnPawn, OppBishop, OppQueen, OppKing})
                for (int from = 21; from <= 98; from += 7)
                    ASSERT_EQ(CannotAttack(code, from, q), AttackTable[code][from][q] == 0);
        }
    }
}

TEST_F(AttackTests, CountsNearAKingMatchFiveSingleCounts) {
    Plain plain{pos, stack};
    testing::RandomPositions positions(pos, 77);
    auto& random = positions.Random();
    for (int trial = 0; trial < 120; ++trial) {
        positions.Next();
        stack.Ply = 3;
        for (int centre = 21; centre <= 98; ++centre) {
            if (pos.Board[centre] == OffBoard) continue;
            // The shapes the evaluation asks for: beside and ahead of a king
            // of either side (ahead may be a frame cell).
            for (int up : {10, -10}) {
                // Two cells beside the centre and three in the row ahead: centre 25 with up = 10
                // gives 26, 24, 34, 35 and 36.
                const int zone[5] = {centre + 1, centre - 1, centre + up - 1, centre + up,
                                     centre + up + 1};
                for (bool own : {true, false}) {
                    const int cached = static_cast<int>(random() % 99);
                    stack.LastAttacker[stack.Ply] = cached;
                    int expected = 0;
                    // A piece that attacks two of the cells counts twice. The remembered cell
                    // carries over from one count to the next, so the order of the zone affects
                    // the final LastAttacker.
                    for (int q : zone) expected += plain.Count(own, q);
                    const int expectedLast = stack.LastAttacker[stack.Ply];
                    stack.LastAttacker[stack.Ply] = cached;
                    ASSERT_EQ(own ? CountOwnAttackersNear(pos, stack, centre, zone)
                                  : CountOppAttackersNear(pos, stack, centre, zone),
                              expected)
                        << centre;
                    ASSERT_EQ(stack.LastAttacker[stack.Ply], expectedLast) << centre;
                }
            }
        }
    }
}

TEST_F(AttackTests, CapturesOnMatchThePlainWalkOnRandomPositions) {
    Plain plain{pos, stack};
    testing::RandomPositions positions(pos, 99);
    for (int trial = 0; trial < 120; ++trial) {
        positions.Next();
        stack.Ply = 2;
        for (int q = 21; q <= 98; ++q) {
            if (pos.Board[q] == OffBoard) continue;
            for (bool own : {true, false}) {
                std::vector<std::pair<int, int>> expected;
                // Nothing here asks what stands on q, so empty cells and cells held by the same
                // side are compared as well.
                for (int s : plain.Attackers(own, q))
                    expected.emplace_back(s, CaptureScore[pos.Board[s]][pos.Board[q]]);
                // The flag is expected only when q is the enemy king's square and at least one
                // attacker reaches it.
                const bool kingFlag =
                    !expected.empty() && q == (own ? pos.OppKingSquare : pos.OwnKingSquare);
                own ? GenOwnCapturesOn(pos, stack, q) : GenOppCapturesOn(pos, stack, q);
                const int last = own ? stack.OwnMoveIndex : stack.OppMoveIndex;
                std::vector<std::pair<int, int>> got;
                for (int i = stack.Ply * PlySlots; i <= last; ++i) {
                    ASSERT_EQ(stack.MoveTo[i], q);
                    got.emplace_back(stack.MoveFrom[i], stack.MoveScore[i]);
                }
                // Vectors are compared, so the captures must also come in piece-list order,
                // without repeats for squares listed twice.
                ASSERT_EQ(got, expected) << q;
                ASSERT_EQ(own ? stack.OppKingCapturable : stack.OwnKingCapturable, kingFlag ? 1 : 0)
                    << q;
            }
        }
    }
}

}  // namespace
}  // namespace tess
