// Move making inside the search, the move picker and the ordering state.
#include <gtest/gtest.h>

#include <random>

#include "search/state.hpp"
#include "test_search_fixture.hpp"
#include "worker_access.hpp"

namespace tess {
namespace {

using PickBestMoveTest = searchtest::SearchTest;
using IsOwnSearchMoveTest = searchtest::SearchTest;
using MovePickerTest = searchtest::SearchTest;
using HistoryTableTest = searchtest::SearchTest;
using HistoryBonusTest = searchtest::SearchTest;
using CreditQuietMoveTest = searchtest::SearchTest;
using UpdatePVTest = searchtest::SearchTest;
using MakeOwnMoveTest = searchtest::SearchTest;
using MakeOppMoveTest = searchtest::SearchTest;
using MakeCastleMoveTest = searchtest::SearchTest;
using MakeMoveTest = searchtest::SearchTest;

using searchtest::PositionSnapshot;

// PickBestMove finds the list from stack.Ply, so the scores go into the block that starts at 2 *
// PlySlots, and last is the index of the final slot, not a count.
TEST_F(PickBestMoveTest, TakesTheBestUnpickedSlotEarliestFirstAmongEquals) {
    Inside(w).stack.Ply = 2;
    const int base = 2 * PlySlots;
    const int scores[] = {5, 9, 9, 2};
    for (int k = 0; k < 4; ++k) Inside(w).stack.MoveScore[base + k] = scores[k];
    const int last = base + 3;
    std::vector<int> picked;
    for (int k = 0; k < 4; ++k) picked.push_back(w.PickBestMove(last) - base);
    // Slots 1 and 2 tie at 9 and the earlier one goes first; then come slot 0 with 5 and slot 3
    // with 2.
    EXPECT_EQ(picked, (std::vector<int>{1, 2, 0, 3}));
    // A picked slot has its score overwritten with -32768, so the list is used up by picking and
    // must be scored again before a second pass.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Inside(w).stack.MoveScore[base + k], -32768);
}

// The end marker goes one slot past last. With 128 slots per ply, a full list at ply 63 puts it at
// index 64 * 128 = 8192, so MoveScore needs one slot beyond the block of ply 63.
TEST_F(PickBestMoveTest, AFullListPutsItsEndMarkerInTheNextPlysFirstSlot) {
    Inside(w).stack.Ply = 63;
    const int base = 63 * PlySlots;
    for (int k = 0; k < PlySlots; ++k) Inside(w).stack.MoveScore[base + k] = k;
    // Scores rise with the slot index, so the best move is in the last slot, right beside the
    // marker.
    EXPECT_EQ(w.PickBestMove(base + PlySlots - 1), base + PlySlots - 1);
    EXPECT_EQ(Inside(w).stack.MoveScore[base + PlySlots], 2147483647);
}

// Both moves are quiet: the rook goes a1-a8 (21 to 91), giving check, and the king goes e8-e7 (95
// to 85). With Ply 1 below NominalDepth 3 they count; once NominalDepth equals Ply they don't, and
// the check makes no exception.
TEST_F(IsOwnSearchMoveTest, AtTheHorizonOnlyCapturesCount) {
    SetUpSearch("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1");
    Inside(w).stack.Ply = 1;
    Inside(w).NominalDepth = 3;
    EXPECT_EQ(w.IsOwnSearchMove(21, 91), 1);
    EXPECT_EQ(w.IsOppSearchMove(95, 85), 1);
    Inside(w).NominalDepth = 1;
    EXPECT_EQ(w.IsOwnSearchMove(21, 91), 0);
    EXPECT_EQ(w.IsOppSearchMove(95, 85), 0);
}

// MovePicker hands out the slots of random lists (many equal scores, as
// history scores often are) in the order of repeated PickBestMove calls, and
// with a filter the same order with the filtered slots left out.
TEST_F(MovePickerTest, FollowsPickBestMoveOnRandomLists) {
    // The fixed seed makes a failing trial number reproducible.
    std::mt19937 random(31);
    for (int trial = 0; trial < 2000; ++trial) {
        Inside(w).stack.Ply = 1 + trial % 60;
        const int base = Inside(w).stack.Ply * PlySlots;
        // One trial in ten may fill the whole block of PlySlots slots. A draw of 0 gives an empty
        // list with last = base - 1, for which the picker must return a negative index at once.
        const int n = static_cast<int>(random() % (trial % 10 == 0 ? PlySlots + 1 : 40));
        std::vector<int> scores(n);
        for (int& v : scores)
            v = trial % 3 == 0 ? static_cast<int>(random() % 4)
                               : static_cast<int>(random() % 30000);
        const int last = base + n - 1;

        for (int k = 0; k < n; ++k) Inside(w).stack.MoveScore[base + k] = scores[k];
        std::vector<int> expected;
        for (int k = 0; k < n; ++k) expected.push_back(w.PickBestMove(last));

        // The PickBestMove pass left -32768 in the slots, so the scores are written again before
        // the picker is built.
        for (int k = 0; k < n; ++k) Inside(w).stack.MoveScore[base + k] = scores[k];
        MovePicker picker(Inside(w).stack, last);
        std::vector<int> got;
        for (int i = picker.Next(); i >= 0; i = picker.Next()) got.push_back(i);
        ASSERT_EQ(got, expected) << trial;
        // Run to its end, the picker leaves the slots marked just as PickBestMove does.
        for (int k = 0; k < n; ++k) ASSERT_EQ(Inside(w).stack.MoveScore[base + k], -32768);

        for (int k = 0; k < n; ++k) Inside(w).stack.MoveScore[base + k] = scores[k];
        // The filter looks at the slot index and not at the score. In trial 0 it drops the indexes
        // divisible by 3: 129 * 7 = 903 is dropped, 128 * 7 = 896 is kept.
        const auto keep = [&](int i) { return (i * 7 + trial) % 3 != 0; };
        MovePicker filtered(Inside(w).stack, last);
        // Filter is applied before the first Next, so no filtered slot can have been handed out
        // already.
        filtered.Filter(keep);
        std::vector<int> kept;
        for (int i : expected)
            if (keep(i)) kept.push_back(i);
        got.clear();
        for (int i = filtered.Next(); i >= 0; i = filtered.Next()) got.push_back(i);
        ASSERT_EQ(got, kept) << trial;
    }
}

// Aging is an integer division that rounds down: 15 becomes 1 and 7 becomes 0, so small counts are
// forgotten altogether.
TEST_F(HistoryTableTest, AgingDividesThePlayingAreaAndBonusesWrapAt30Bits) {
    ResetMoveStack(Inside(w).stack);
    Inside(w).stack.HistoryTable[34][44] = 15;
    Inside(w).stack.HistoryTable[98][98] = 7;
    Inside(w).stack.HistoryTable[10][120] = 64;  // outside the aged columns
    w.AgeHistory();
    EXPECT_EQ(Inside(w).stack.HistoryTable[34][44], 1);
    EXPECT_EQ(Inside(w).stack.HistoryTable[98][98], 0);
    EXPECT_EQ(Inside(w).stack.HistoryTable[10][120], 64);

    Inside(w).stack.Ply = 3;
    Inside(w).NominalDepth = 4;  // rem 1: bonus 1
    // This is the largest value that fits in 30 bits. Adding the bonus of 1 gives 2^30, whose low
    // 30 bits are 0, so a full counter starts again from zero instead of staying at its maximum.
    Inside(w).stack.HistoryTable[34][44] = (1 << 30) - 1;
    w.CreditQuietMove(34, 44);
    EXPECT_EQ(Inside(w).stack.HistoryTable[34][44], 0);
    // The killer is filed under the current ply, here 3.
    EXPECT_EQ(Inside(w).KillerMove[3], (Move{34, 44}));
}

// The checked entries from 1 to 17 fit 2^(d-1): 2^15 = 32768 at 16 and 2^16 = 65536 at 17. Index
// 63 holds the same 65536, and index 0 gives no bonus.
TEST_F(HistoryBonusTest, DoublesUpToDepth16ThenStaysFlat) {
    EXPECT_EQ(HistoryBonus[0], 0);
    EXPECT_EQ(HistoryBonus[1], 1);
    EXPECT_EQ(HistoryBonus[16], 32768);
    EXPECT_EQ(HistoryBonus[17], 65536);
    EXPECT_EQ(HistoryBonus[63], 65536);
}

// A castling code is passed as both from and to and is not a pair of squares, so it must not be
// used to index the history table. Five plies remain here, yet the table has to stay as it was.
TEST_F(CreditQuietMoveTest, CastlingRecordsOnlyTheKiller) {
    ResetMoveStack(Inside(w).stack);
    Inside(w).stack.Ply = 3;
    Inside(w).NominalDepth = 8;
    const auto before = Inside(w).stack.HistoryTable;
    w.CreditQuietMove(CastleWhiteShort, CastleWhiteShort);
    EXPECT_EQ(Inside(w).KillerMove[3], (Move{CastleWhiteShort, CastleWhiteShort}));
    EXPECT_EQ(Inside(w).stack.HistoryTable, before);
}

TEST_F(UpdatePVTest, CopiesTheChildRowUpToTheRowLimit) {
    for (auto& row : Inside(w).PVTable) row.fill(Move{});
    // The child row is filled to its last column, so the copy can only stop because of PVRowLimit.
    for (int k = 0; k < PVColumns; ++k) Inside(w).PVTable[4][k] = Move{50 + k, 60 + k};
    Inside(w).stack.Ply = 3;
    Inside(w).PVRowLimit = 5;
    // The move goes into column 0 of row 3 and the child's moves follow, shifted by one column.
    // With limit 5 at ply 3, 5 - 3 = 2 child moves are copied and column 3 stays empty.
    w.UpdatePV(34, 44);
    EXPECT_EQ(Inside(w).PVTable[3][0], (Move{34, 44}));
    EXPECT_EQ(Inside(w).PVTable[3][1], (Move{50, 60}));
    EXPECT_EQ(Inside(w).PVTable[3][2], (Move{51, 61}));
    EXPECT_EQ(Inside(w).PVTable[3][3], Move{});
}

TEST_F(MakeOwnMoveTest, PromotionWithCaptureAndItsTakeBack) {
    // Engine pawn g7 (87) takes the rook on h8 (98) and becomes a queen.
    SetUpSearch("4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1");
    Inside(w).stack.Ply = 1;
    const auto before = PositionSnapshot::Take(w);
    MoveUndo undo;
    // The third argument is the material balance before the move and the result is the balance
    // after it. Starting from 0, the engine gains the queen and the captured rook and gives up the
    // pawn.
    const int material = w.MakeOwnMove(87, 98, 0, undo);
    EXPECT_EQ(Inside(w).pos.Board[98], OwnQueen);
    EXPECT_EQ(Inside(w).pos.Board[87], Empty);
    EXPECT_EQ(material, Inside(w).evals.PieceValue[OwnQueen] - Inside(w).evals.PieceValue[OwnPawn] +
                            Inside(w).evals.PieceValue[OppRook]);
    // ComputeHashKeys overwrites both keys in the position, so the incrementally updated ones are
    // saved first to have something to compare.
    const std::uint64_t incremental = Inside(w).pos.HashKey, incrementalPawn = Inside(w).pos.PawnHashKey;
    ComputeHashKeys(Inside(w).pos);
    EXPECT_EQ(incremental, Inside(w).pos.HashKey);
    EXPECT_EQ(incrementalPawn, Inside(w).pos.PawnHashKey);
    w.UnmakeOwnMove(undo);
    EXPECT_EQ(PositionSnapshot::Take(w), before);
}

TEST_F(MakeOppMoveTest, OpponentPromotionSubtractsItsGain) {
    // Opponent pawn b2 (32) pushes to b1 (22).
    SetUpSearch("4k3/8/8/8/8/8/1p6/4K3 w - - 0 1");
    MoveUndo undo;
    // The balance is kept from the engine's side for both movers, so the opponent's gain, queen
    // minus pawn, is taken off the 100 passed in.
    const int material = w.MakeOppMove(32, 22, 100, undo);
    EXPECT_EQ(Inside(w).pos.Board[22], OppQueen);
    EXPECT_EQ(material, 100 - (Inside(w).evals.PieceValue[OppQueen] - Inside(w).evals.PieceValue[OppPawn]));
    w.UnmakeOppMove(undo);
    EXPECT_EQ(Inside(w).pos.Board[32], OppPawn);
    EXPECT_EQ(Inside(w).pos.Board[22], Empty);
}

TEST_F(MakeCastleMoveTest, KeysFollowTheBoardAndComeBack) {
    SetUpSearch("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    const auto before = PositionSnapshot::Take(w);
    // Both codes start from the same position, because the first castling is taken back before the
    // second is made.
    for (int code : {CastleBlackShort, CastleBlackLong}) {
        MoveUndo undo;
        w.MakeCastleMove(code, undo);
        const std::uint64_t key = Inside(w).pos.HashKey;
        ComputeHashKeys(Inside(w).pos);
        EXPECT_EQ(key, Inside(w).pos.HashKey);
        // Without this check, a make that changed nothing would also pass the comparison with the
        // recomputed key.
        EXPECT_NE(key, before.key);
        w.UnmakeCastleMove(undo);
        EXPECT_EQ(PositionSnapshot::Take(w), before);
    }
}

// Random lines of generated moves, made and taken back in nested order:
// after every make the incremental keys equal the recomputed ones, and every
// take-back restores the position exactly.
TEST_F(MakeMoveTest, RandomLinesKeepKeysInStepAndRestoreExactly) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
        "8/2P3k1/8/8/8/8/1p4K1/8 w - - 0 1",
    };
    std::mt19937 random(12345);
    for (const char* fen : fens) {
        SetUpSearch(fen);
        for (int trial = 0; trial < 40; ++trial) {
            Inside(w).stack.Ply = 1;
            const auto start = PositionSnapshot::Take(w);
            // One undo record per move: each must survive until its own take-back.
            MoveUndo undo[8];
            int made = 0;
            for (; made < 8; ++made) {
                // The generators write into the block of the current ply, so raising Ply with each
                // move gives each its own list. The engine moves at odd plies, where made is even.
                Inside(w).stack.Ply = made + 1;
                const bool own = made % 2 == 0;
                own ? GenOwnMoves(Inside(w).pos, Inside(w).stack) : GenOppMoves(Inside(w).pos, Inside(w).stack);
                // A capturable king means the line has run into an illegal position, so it ends
                // before a king could be taken off the board.
                if (Inside(w).stack.OppKingCapturable || Inside(w).stack.OwnKingCapturable) break;
                const int last = own ? Inside(w).stack.OwnMoveIndex : Inside(w).stack.OppMoveIndex;
                // The index points at the last move written: at ply 1, with the block starting at
                // 128, a last index of 147 means 20 moves.
                const int count = last - Inside(w).stack.Ply * PlySlots + 1;
                // An empty list must stop here, since the random choice below would divide by
                // zero.
                if (count <= 0) break;
                const int i = Inside(w).stack.Ply * PlySlots + static_cast<int>(random() % count);
                const int material =
                    own ? w.MakeOwnMove(Inside(w).stack.MoveFrom[i], Inside(w).stack.MoveTo[i], 0, undo[made])
                        : w.MakeOppMove(Inside(w).stack.MoveFrom[i], Inside(w).stack.MoveTo[i], 0, undo[made]);
                (void)material;
                const std::uint64_t key = Inside(w).pos.HashKey, pawnKey = Inside(w).pos.PawnHashKey;
                ComputeHashKeys(Inside(w).pos);
                ASSERT_EQ(key, Inside(w).pos.HashKey) << fen;
                ASSERT_EQ(pawnKey, Inside(w).pos.PawnHashKey) << fen;
            }
            // made is now the number of moves played, whether the loop ran out or broke off. The
            // decrement comes before the body, so with 3 moves made the records 2, 1, 0 are
            // undone, newest first.
            while (made-- > 0) {
                if (made % 2 == 0) {
                    w.UnmakeOwnMove(undo[made]);
                } else {
                    w.UnmakeOppMove(undo[made]);
                }
            }
            // The snapshot includes Ply, which the loop above has raised, so it is set back before
            // comparing.
            Inside(w).stack.Ply = 1;
            // The next trial starts from this same position without a new setup, so a failed
            // restore has to end the test.
            ASSERT_EQ(PositionSnapshot::Take(w), start) << fen;
        }
    }
}

}  // namespace
}  // namespace tess
