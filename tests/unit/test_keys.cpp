// Position keys: the generator's exact words, the table layout, full and
// incremental keys.
#include <gtest/gtest.h>

#include "eval_fixture.hpp"

namespace tess {
namespace {

using KeyGeneratorTest = evaltest::EvalTest;
using ComputeHashKeysTest = evaltest::EvalTest;

// A table entry takes two consecutive words, the first as its low half and the second as its high
// half. The exact values are pinned because a change in draw order would alter every key.
TEST_F(KeyGeneratorTest, ProducesTheFixedWordsAndFillsTheTableInOrder) {
    KeyGenerator first;
    EXPECT_EQ(first.NextWord(), 60494271u);
    EXPECT_EQ(first.NextWord(), 1217451684u);

    // A fresh generator begins the same sequence; the table holds the first words.
    EXPECT_EQ(KeyLow(ZobristTable[OwnRook][21]), 60494271u);
    EXPECT_EQ(KeyHigh(ZobristTable[OwnRook][21]), 1217451684u);
    // 1,872 words were drawn; a restarted generator reaches the same next word
    // after the same number of draws.
    KeyGenerator again;
    // The count is 12 piece rows times 78 squares (21 to 98) times 2 words, which is 1,872. A pair
    // uses two words, so 936 pairs must leave a generator at the same point.
    for (int i = 0; i < 1872; ++i) again.NextWord();
    KeyGenerator pairs;
    for (int i = 0; i < 936; ++i) pairs.NextPair();
    EXPECT_EQ(pairs.NextWord(), again.NextWord());
}

TEST_F(KeyGeneratorTest, FillsOnlyPieceRowsOnSquares21To98) {
    for (int code = 0; code < 24; ++code) {
        // The piece codes form two ranges. Rows for other codes, Empty among them, must stay zero
        // so that they drop out of an XOR.
        const bool piece =
            (code >= OwnRook && code <= OwnPawn) || (code >= OppPawn && code <= OppKing);
        for (int sq = 0; sq < 128; ++sq) {
            // The filled range is continuous, so border cells between ranks, such as 29 and 30,
            // also hold numbers. Skipping them would shift every later draw.
            const bool filled = piece && sq >= 21 && sq <= 98;
            EXPECT_EQ(ZobristTable[code][sq] != 0, filled) << "code " << code << " square " << sq;
        }
    }
    // The last number drawn is the opponent king's on 98.
    KeyGenerator generator;
    std::uint64_t last = 0;
    for (int i = 0; i < 936; ++i) last = generator.NextPair();
    EXPECT_EQ(ZobristTable[OppKing][98], last);
}

// The pawns fill the same cells for either colour, so the pawn keys agree. King and queen swap
// cells, which gives the full key a different value for each colour.
TEST_F(ComputeHashKeysTest, InitialPositionKeysOfBothColours) {
    std::uint64_t pawnKeys[2] = {};
    const std::uint32_t expectedLow[2] = {384677552u, 955566337u};
    for (int colour = 1; colour <= 2; ++colour) {
        ASSERT_EQ(SetUpPosition(evaltest::StartFen), "");
        pos.EngineColor = colour;
        SetUpBoard(pos);
        ComputeHashKeys(pos);
        EXPECT_EQ(KeyLow(pos.HashKey), expectedLow[colour - 1]) << "EngineColor " << colour;
        pawnKeys[colour - 1] = pos.PawnHashKey;
    }
    EXPECT_NE(pawnKeys[0], 0u);
    EXPECT_EQ(pawnKeys[0], pawnKeys[1]);
}

TEST_F(ComputeHashKeysTest, EmptyBoardAndCastlingRightsAddNothing) {
    ASSERT_EQ(SetUpPosition("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"), "");
    const std::uint64_t withRights = pos.HashKey;
    ASSERT_EQ(SetUpPosition("4k3/8/8/8/8/8/8/R3K2R w - - 0 1"), "");
    EXPECT_EQ(pos.HashKey, withRights);

    // Border cells keep OffBoard; only the playable cells are cleared, kings included.
    for (int sq = 21; sq <= 98; ++sq)
        if (pos.Board[sq] != OffBoard) pos.Board[sq] = Empty;
    ComputeHashKeys(pos);
    EXPECT_EQ(pos.HashKey, 0u);
    EXPECT_EQ(pos.PawnHashKey, 0u);
}

TEST_F(ComputeHashKeysTest, IncrementalUpdateMatchesRecomputation) {
    ASSERT_EQ(SetUpPosition("r3k3/1p6/8/8/8/8/P7/R3K3 w - - 0 1"), "");
    // A quiet rook move, 21 to 24: the empty destination's entry is zero.
    std::uint64_t key = pos.HashKey ^ ZobristTable[OwnRook][21] ^ ZobristTable[OwnRook][24] ^
                        ZobristTable[Empty][24];
    // The cells are edited by hand after the expected key is taken, so the recomputation has to
    // agree with the XOR steps alone.
    pos.Board[24] = OwnRook;
    pos.Board[21] = Empty;
    ComputeHashKeys(pos);
    EXPECT_EQ(pos.HashKey, key);

    // A pawn capture, 31 takes an opponent pawn on 42: both keys change.
    pos.Board[42] = OppPawn;
    // The base keys must already contain the new pawn. Without this step, the XOR with its entry
    // on 42 would add the pawn instead of removing it.
    ComputeHashKeys(pos);
    key = pos.HashKey ^ ZobristTable[OwnPawn][31] ^ ZobristTable[OwnPawn][42] ^
          ZobristTable[OppPawn][42];
    // The pawn key uses the same table entries as the full key, so a capture between pawns applies
    // the same three terms to both.
    std::uint64_t pawnKey = pos.PawnHashKey ^ ZobristTable[OwnPawn][31] ^
                            ZobristTable[OwnPawn][42] ^ ZobristTable[OppPawn][42];
    pos.Board[42] = OwnPawn;
    pos.Board[31] = Empty;
    ComputeHashKeys(pos);
    EXPECT_EQ(pos.HashKey, key);
    EXPECT_EQ(pos.PawnHashKey, pawnKey);
}

TEST_F(ComputeHashKeysTest, MatchesTheSharedKeyVectors) {
    const auto cases = evaltest::ReadToolCases("keys");
    // Without this check a missing or empty vector file would let the loop pass without testing
    // anything.
    ASSERT_FALSE(cases.empty()) << "no vectors at " << evaltest::ToolCasesPath();
    for (const auto& c : cases) {
        ASSERT_EQ(SetUpPosition(c.args), "") << c.args;
        ASSERT_FALSE(c.output.empty());
        std::ostringstream got;
        // The expected line holds four decimal numbers: low and high half of the full key, then
        // low and high half of the pawn key.
        got << KeyLow(pos.HashKey) << ' ' << KeyHigh(pos.HashKey) << ' ' << KeyLow(pos.PawnHashKey)
            << ' ' << KeyHigh(pos.PawnHashKey);
        EXPECT_EQ(got.str(), c.output[0]) << c.args;
    }
}

}  // namespace
}  // namespace tess
