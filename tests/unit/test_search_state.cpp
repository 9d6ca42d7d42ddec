// Move making inside the search, the move picker and the ordering state.
#include <gtest/gtest.h>

#include <random>

#include "search/state.hpp"
#include "test_search_fixture.hpp"

namespace tess {
namespace {

using searchtest::PositionSnapshot;
using searchtest::SetUpSearch;

TEST(PickBestMove, TakesTheBestUnpickedSlotEarliestFirstAmongEquals) {
    Stack.Ply = 2;
    const int base = 2 * PlySlots;
    const int scores[] = {5, 9, 9, 2};
    for (int k = 0; k < 4; ++k) Stack.MoveScore[base + k] = scores[k];
    const int last = base + 3;
    std::vector<int> picked;
    for (int k = 0; k < 4; ++k) picked.push_back(PickBestMove(last) - base);
    EXPECT_EQ(picked, (std::vector<int>{1, 2, 0, 3}));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Stack.MoveScore[base + k], -32768);
}

TEST(PickBestMove, AFullListPutsItsEndMarkerInTheNextPlysFirstSlot) {
    Stack.Ply = 63;
    const int base = 63 * PlySlots;
    for (int k = 0; k < PlySlots; ++k) Stack.MoveScore[base + k] = k;
    EXPECT_EQ(PickBestMove(base + PlySlots - 1), base + PlySlots - 1);
    EXPECT_EQ(Stack.MoveScore[base + PlySlots], 2147483647);
}

TEST(IsOwnSearchMove, AtTheHorizonOnlyCapturesCount) {
    SetUpSearch("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1");
    Stack.Ply = 1;
    NominalDepth = 3;
    EXPECT_EQ(IsOwnSearchMove(21, 91), 1);
    EXPECT_EQ(IsOppSearchMove(95, 85), 1);
    NominalDepth = 1;
    EXPECT_EQ(IsOwnSearchMove(21, 91), 0);
    EXPECT_EQ(IsOppSearchMove(95, 85), 0);
}

// MovePicker hands out the slots of random lists (many equal scores, as
// history scores often are) in the order of repeated PickBestMove calls, and
// with a filter the same order with the filtered slots left out.
TEST(MovePicker, FollowsPickBestMoveOnRandomLists) {
    std::mt19937 random(31);
    for (int trial = 0; trial < 2000; ++trial) {
        Stack.Ply = 1 + trial % 60;
        const int base = Stack.Ply * PlySlots;
        const int n = static_cast<int>(random() % (trial % 10 == 0 ? PlySlots + 1 : 40));
        std::vector<int> scores(n);
        for (int& v : scores)
            v = trial % 3 == 0 ? static_cast<int>(random() % 4)
                               : static_cast<int>(random() % 30000);
        const int last = base + n - 1;

        for (int k = 0; k < n; ++k) Stack.MoveScore[base + k] = scores[k];
        std::vector<int> expected;
        for (int k = 0; k < n; ++k) expected.push_back(PickBestMove(last));

        for (int k = 0; k < n; ++k) Stack.MoveScore[base + k] = scores[k];
        MovePicker picker(last);
        std::vector<int> got;
        for (int i = picker.Next(); i >= 0; i = picker.Next()) got.push_back(i);
        ASSERT_EQ(got, expected) << trial;
        for (int k = 0; k < n; ++k) ASSERT_EQ(Stack.MoveScore[base + k], -32768);

        for (int k = 0; k < n; ++k) Stack.MoveScore[base + k] = scores[k];
        const auto keep = [&](int i) { return (i * 7 + trial) % 3 != 0; };
        MovePicker filtered(last);
        filtered.Filter(keep);
        std::vector<int> kept;
        for (int i : expected)
            if (keep(i)) kept.push_back(i);
        got.clear();
        for (int i = filtered.Next(); i >= 0; i = filtered.Next()) got.push_back(i);
        ASSERT_EQ(got, kept) << trial;
    }
}

TEST(HistoryTable, AgingDividesThePlayingAreaAndBonusesWrapAt30Bits) {
    ResetMoveStack(Stack);
    FillHistoryBonus();
    Stack.HistoryTable[34][44] = 15;
    Stack.HistoryTable[98][98] = 7;
    Stack.HistoryTable[10][120] = 64;  // outside the aged columns
    AgeHistory();
    EXPECT_EQ(Stack.HistoryTable[34][44], 1);
    EXPECT_EQ(Stack.HistoryTable[98][98], 0);
    EXPECT_EQ(Stack.HistoryTable[10][120], 64);

    Stack.Ply = 3;
    NominalDepth = 4;  // rem 1: bonus 1
    Stack.HistoryTable[34][44] = (1 << 30) - 1;
    CreditQuietMove(34, 44);
    EXPECT_EQ(Stack.HistoryTable[34][44], 0);
    EXPECT_EQ(KillerMove[3], (Move{34, 44}));
}

TEST(HistoryBonus, DoublesUpToDepth16ThenStaysFlat) {
    FillHistoryBonus();
    EXPECT_EQ(HistoryBonus[0], 0);
    EXPECT_EQ(HistoryBonus[1], 1);
    EXPECT_EQ(HistoryBonus[16], 32768);
    EXPECT_EQ(HistoryBonus[17], 65536);
    EXPECT_EQ(HistoryBonus[63], 65536);
}

TEST(CreditQuietMove, CastlingRecordsOnlyTheKiller) {
    ResetMoveStack(Stack);
    FillHistoryBonus();
    Stack.Ply = 3;
    NominalDepth = 8;
    const auto before = Stack.HistoryTable;
    CreditQuietMove(CastleWhiteShort, CastleWhiteShort);
    EXPECT_EQ(KillerMove[3], (Move{CastleWhiteShort, CastleWhiteShort}));
    EXPECT_EQ(Stack.HistoryTable, before);
}

TEST(UpdatePV, CopiesTheChildRowUpToTheRowLimit) {
    for (auto& row : PVTable) row.fill(Move{});
    for (int k = 0; k < PVColumns; ++k) PVTable[4][k] = Move{50 + k, 60 + k};
    Stack.Ply = 3;
    PVRowLimit = 5;
    UpdatePV(34, 44);
    EXPECT_EQ(PVTable[3][0], (Move{34, 44}));
    EXPECT_EQ(PVTable[3][1], (Move{50, 60}));
    EXPECT_EQ(PVTable[3][2], (Move{51, 61}));
    EXPECT_EQ(PVTable[3][3], Move{});
}

TEST(MakeOwnMove, PromotionWithCaptureAndItsTakeBack) {
    // Engine pawn g7 (87) takes the rook on h8 (98) and becomes a queen.
    SetUpSearch("4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1");
    Stack.Ply = 1;
    const auto before = PositionSnapshot::Take();
    MoveUndo undo;
    const int material = MakeOwnMove(87, 98, 0, undo);
    EXPECT_EQ(Pos.Board[98], OwnQueen);
    EXPECT_EQ(Pos.Board[87], Empty);
    EXPECT_EQ(material,
              Evals.PieceValue[OwnQueen] - Evals.PieceValue[OwnPawn] + Evals.PieceValue[OppRook]);
    const std::uint64_t incremental = Pos.HashKey, incrementalPawn = Pos.PawnHashKey;
    ComputeHashKeys(Pos);
    EXPECT_EQ(incremental, Pos.HashKey);
    EXPECT_EQ(incrementalPawn, Pos.PawnHashKey);
    UnmakeOwnMove(undo);
    EXPECT_EQ(PositionSnapshot::Take(), before);
}

TEST(MakeOppMove, OpponentPromotionSubtractsItsGain) {
    // Opponent pawn b2 (32) pushes to b1 (22).
    SetUpSearch("4k3/8/8/8/8/8/1p6/4K3 w - - 0 1");
    MoveUndo undo;
    const int material = MakeOppMove(32, 22, 100, undo);
    EXPECT_EQ(Pos.Board[22], OppQueen);
    EXPECT_EQ(material, 100 - (Evals.PieceValue[OppQueen] - Evals.PieceValue[OppPawn]));
    UnmakeOppMove(undo);
    EXPECT_EQ(Pos.Board[32], OppPawn);
    EXPECT_EQ(Pos.Board[22], Empty);
}

TEST(MakeCastleMove, KeysFollowTheBoardAndComeBack) {
    SetUpSearch("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    const auto before = PositionSnapshot::Take();
    for (int code : {CastleBlackShort, CastleBlackLong}) {
        MoveUndo undo;
        MakeCastleMove(code, undo);
        const std::uint64_t key = Pos.HashKey;
        ComputeHashKeys(Pos);
        EXPECT_EQ(key, Pos.HashKey);
        EXPECT_NE(key, before.key);
        UnmakeCastleMove(undo);
        EXPECT_EQ(PositionSnapshot::Take(), before);
    }
}

// Random lines of generated moves, made and taken back in nested order:
// after every make the incremental keys equal the recomputed ones, and every
// take-back restores the position exactly.
TEST(MakeMove, RandomLinesKeepKeysInStepAndRestoreExactly) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
        "8/2P3k1/8/8/8/8/1p4K1/8 w - - 0 1",
    };
    std::mt19937 random(12345);
    for (const char* fen : fens) {
        SetUpSearch(fen);
        for (int trial = 0; trial < 40; ++trial) {
            Stack.Ply = 1;
            const auto start = PositionSnapshot::Take();
            MoveUndo undo[8];
            int made = 0;
            for (; made < 8; ++made) {
                Stack.Ply = made + 1;
                const bool own = made % 2 == 0;
                own ? GenOwnMoves(Pos, Stack) : GenOppMoves(Pos, Stack);
                if (Stack.OppKingCapturable || Stack.OwnKingCapturable) break;
                const int last = own ? Stack.OwnMoveIndex : Stack.OppMoveIndex;
                const int count = last - Stack.Ply * PlySlots + 1;
                if (count <= 0) break;
                const int i = Stack.Ply * PlySlots + static_cast<int>(random() % count);
                const int material =
                    own ? MakeOwnMove(Stack.MoveFrom[i], Stack.MoveTo[i], 0, undo[made])
                        : MakeOppMove(Stack.MoveFrom[i], Stack.MoveTo[i], 0, undo[made]);
                (void)material;
                const std::uint64_t key = Pos.HashKey, pawnKey = Pos.PawnHashKey;
                ComputeHashKeys(Pos);
                ASSERT_EQ(key, Pos.HashKey) << fen;
                ASSERT_EQ(pawnKey, Pos.PawnHashKey) << fen;
            }
            while (made-- > 0) {
                if (made % 2 == 0) {
                    UnmakeOwnMove(undo[made]);
                } else {
                    UnmakeOppMove(undo[made]);
                }
            }
            Stack.Ply = 1;
            ASSERT_EQ(PositionSnapshot::Take(), start) << fen;
        }
    }
}

}  // namespace
}  // namespace tess
