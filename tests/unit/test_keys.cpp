// Position keys: the generator's exact words, the table layout, full and
// incremental keys.
#include <gtest/gtest.h>

#include "eval_fixture.hpp"
#include "search/state.hpp"

namespace tess {
namespace {

using evaltest::SetUpPosition;

TEST(KeyGenerator, ProducesTheFixedWordsAndFillsTheTableInOrder) {
    KeyGenerator first;
    EXPECT_EQ(first.NextWord(), 60494271u);
    EXPECT_EQ(first.NextWord(), 1217451684u);

    // A fresh generator begins the same sequence; the table holds the first words.
    EXPECT_EQ(KeyLow(ZobristTable[OwnRook][21]), 60494271u);
    EXPECT_EQ(KeyHigh(ZobristTable[OwnRook][21]), 1217451684u);
    // 1,872 words were drawn; a restarted generator reaches the same next word
    // after the same number of draws.
    KeyGenerator again;
    for (int i = 0; i < 1872; ++i) again.NextWord();
    KeyGenerator pairs;
    for (int i = 0; i < 936; ++i) pairs.NextPair();
    EXPECT_EQ(pairs.NextWord(), again.NextWord());
}

TEST(KeyGenerator, FillsOnlyPieceRowsOnSquares21To98) {
    for (int code = 0; code < 24; ++code) {
        const bool piece =
            (code >= OwnRook && code <= OwnPawn) || (code >= OppPawn && code <= OppKing);
        for (int sq = 0; sq < 128; ++sq) {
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

TEST(ComputeHashKeys, InitialPositionKeysOfBothColours) {
    std::uint64_t pawnKeys[2] = {};
    const std::uint32_t expectedLow[2] = {384677552u, 955566337u};
    for (int colour = 1; colour <= 2; ++colour) {
        ASSERT_EQ(SetUpPosition(evaltest::StartFen), "");
        Pos.EngineColor = colour;
        SetUpBoard(Pos);
        ComputeHashKeys(Pos);
        EXPECT_EQ(KeyLow(Pos.HashKey), expectedLow[colour - 1]) << "EngineColor " << colour;
        pawnKeys[colour - 1] = Pos.PawnHashKey;
    }
    EXPECT_NE(pawnKeys[0], 0u);
    EXPECT_EQ(pawnKeys[0], pawnKeys[1]);
}

TEST(ComputeHashKeys, EmptyBoardAndCastlingRightsAddNothing) {
    ASSERT_EQ(SetUpPosition("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"), "");
    const std::uint64_t withRights = Pos.HashKey;
    ASSERT_EQ(SetUpPosition("4k3/8/8/8/8/8/8/R3K2R w - - 0 1"), "");
    EXPECT_EQ(Pos.HashKey, withRights);

    for (int sq = 21; sq <= 98; ++sq)
        if (Pos.Board[sq] != OffBoard) Pos.Board[sq] = Empty;
    ComputeHashKeys(Pos);
    EXPECT_EQ(Pos.HashKey, 0u);
    EXPECT_EQ(Pos.PawnHashKey, 0u);
}

TEST(ComputeHashKeys, IncrementalUpdateMatchesRecomputation) {
    ASSERT_EQ(SetUpPosition("r3k3/1p6/8/8/8/8/P7/R3K3 w - - 0 1"), "");
    // A quiet rook move, 21 to 24: the empty destination's entry is zero.
    std::uint64_t key = Pos.HashKey ^ ZobristTable[OwnRook][21] ^ ZobristTable[OwnRook][24] ^
                        ZobristTable[Empty][24];
    Pos.Board[24] = OwnRook;
    Pos.Board[21] = Empty;
    ComputeHashKeys(Pos);
    EXPECT_EQ(Pos.HashKey, key);

    // A pawn capture, 31 takes an opponent pawn on 42: both keys change.
    Pos.Board[42] = OppPawn;
    ComputeHashKeys(Pos);
    key = Pos.HashKey ^ ZobristTable[OwnPawn][31] ^ ZobristTable[OwnPawn][42] ^
          ZobristTable[OppPawn][42];
    std::uint64_t pawnKey = Pos.PawnHashKey ^ ZobristTable[OwnPawn][31] ^
                            ZobristTable[OwnPawn][42] ^ ZobristTable[OppPawn][42];
    Pos.Board[42] = OwnPawn;
    Pos.Board[31] = Empty;
    ComputeHashKeys(Pos);
    EXPECT_EQ(Pos.HashKey, key);
    EXPECT_EQ(Pos.PawnHashKey, pawnKey);
}

TEST(ComputeHashKeys, MatchesTheSharedKeyVectors) {
    const auto cases = evaltest::ReadToolCases("keys");
    ASSERT_FALSE(cases.empty()) << "no vectors at " << evaltest::ToolCasesPath();
    for (const auto& c : cases) {
        ASSERT_EQ(SetUpPosition(c.args), "") << c.args;
        ASSERT_FALSE(c.output.empty());
        std::ostringstream got;
        got << KeyLow(Pos.HashKey) << ' ' << KeyHigh(Pos.HashKey) << ' ' << KeyLow(Pos.PawnHashKey)
            << ' ' << KeyHigh(Pos.PawnHashKey);
        EXPECT_EQ(got.str(), c.output[0]) << c.args;
    }
}

}  // namespace
}  // namespace tess
