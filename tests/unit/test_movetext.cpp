// Move text, position signatures, the repetition window and the history's
// shift at 500 entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.hpp"
#include "board/movetext.hpp"
#include "driver/history.hpp"
#include "search/state.hpp"

namespace tess {
namespace {

struct MoveTextCase {
    int color;
    int from;
    int to;
    const char* text;
};

TEST(MoveToText, ConvertsByColourAndCastlingCode) {
    const MoveTextCase cases[] = {
        {1, 35, 55, "e2e4"},   {2, 84, 64, "e2e4"},   {2, 35, 55, "d7d5"},   {1, 21, 98, "a1h8"},
        {2, 21, 98, "h8a1"},   {1, 0, 55, "?"},       {2, 0, 0, "?"},        {1, 1, 1, "e8g8"},
        {1, 2, 2, "e8c8"},     {2, 3, 3, "e1g1"},     {1, 3, 3, "e1g1"},     {2, 4, 4, "e1c1"},
        {1, 129, 129, "e1g1"}, {2, 129, 129, "e1g1"}, {1, 130, 130, "e1c1"}, {1, 131, 131, "e8g8"},
        {2, 131, 131, "e8g8"}, {2, 132, 132, "e8c8"},
    };
    for (const MoveTextCase& c : cases) {
        Pos.EngineColor = c.color;
        EXPECT_STREQ(MoveToText(Pos, c.from, c.to).c_str(), c.text)
            << "colour " << c.color << " move " << c.from << "-" << c.to;
    }
    Pos.EngineColor = 1;
}

class SignatureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Pos = Position{};
        SignatureCount = 0;
        for (auto& entry : SignatureHistory) entry.fill('\0');
    }
    void TearDown() override { Pos = Position{}; }

    // An empty board with the two kings and one rook on a chosen cell, so
    // each cell gives a different signature.
    static void PlaceRookBoard(int rookCell) {
        Pos.Board.fill(OffBoard);
        for (int rank = 20; rank <= 90; rank += 10) {
            for (int file = 1; file <= 8; ++file) Pos.Board[rank + file] = Empty;
        }
        Pos.Board[21] = OwnKing;
        Pos.Board[98] = OppKing;
        Pos.Board[rookCell] = OwnRook;
    }

    static std::string Signature() {
        char text[SignatureSize];
        PositionSignature(Pos, text);
        return text;
    }
};

TEST_F(SignatureTest, InitialPositionForBothColours) {
    Pos.EngineColor = 1;
    SetUpBoard(Pos);
    EXPECT_EQ(Signature(), "%21I1J1K1L1M1K1J1I3N1N1N1N1N1N1N1N43Q1Q1Q1Q1Q1Q1Q1Q3R1S1T1U1V1T1S1R");
    Pos.EngineColor = 2;
    SetUpBoard(Pos);
    EXPECT_EQ(Signature(), "%21I1J1K1M1L1K1J1I3N1N1N1N1N1N1N1N43Q1Q1Q1Q1Q1Q1Q1Q3R1S1T1V1U1T1S1R");
}

TEST_F(SignatureTest, TwoDigitDistancesAndPromotedPieces) {
    PlaceRookBoard(55);
    Pos.Board[97] = OppQueen;
    EXPECT_EQ(Signature(), "%21M34I42U1V");
}

TEST_F(SignatureTest, OldestEntryDroppedAfterFiveHundred) {
    PlaceRookBoard(31);
    AppendSignature();
    PlaceRookBoard(32);
    AppendSignature();
    const std::string second = Signature();
    PlaceRookBoard(33);
    for (int i = 3; i <= 501; ++i) AppendSignature();
    EXPECT_EQ(SignatureCount, MaxSignatures);
    EXPECT_EQ(std::string(SignatureHistory[1].data()), second);
    EXPECT_EQ(std::string(SignatureHistory[MaxSignatures].data()), Signature());
    EXPECT_STREQ(SignatureHistory[0].data(), "");
}

TEST_F(SignatureTest, RepetitionLooksThirtyOneEntriesBelowTheNewest) {
    // Entry 1 holds the position looked for; entries above it differ.
    PlaceRookBoard(44);
    AppendSignature();
    PlaceRookBoard(45);
    for (int i = 0; i < RepetitionWindow; ++i) AppendSignature();
    ASSERT_EQ(SignatureCount, 32);
    PlaceRookBoard(44);
    EXPECT_EQ(IsRepetition(), 1) << "31 below the newest";

    PlaceRookBoard(45);
    AppendSignature();
    PlaceRookBoard(44);
    EXPECT_EQ(IsRepetition(), 0) << "32 below the newest";
}

TEST_F(SignatureTest, NewestEntryIsNeverCompared) {
    PlaceRookBoard(44);
    AppendSignature();
    EXPECT_EQ(IsRepetition(), 0);
    PlaceRookBoard(45);
    AppendSignature();
    PlaceRookBoard(44);
    EXPECT_EQ(IsRepetition(), 1);
}

}  // namespace
}  // namespace tess
