// Move text, position signatures, the repetition window and the history's
// shift at 500 entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.hpp"
#include "board/history.hpp"
#include "board/movetext.hpp"
#include "board/position.hpp"

namespace tess {
namespace {

struct MoveTextCase {
    int color;
    int from;
    int to;
    const char* text;
};

// For colour 1 the tens digit less one is the rank and the units digit is the file, so 35 is e2.
// Colour 2 sees the board turned round: 84 becomes 119 - 84 = 35, again e2. Equal from and to
// values of 1 to 4 or 129 to 132 are castling codes, whose text does not depend on the colour. A
// from cell of 0 gives a question mark.
TEST(MoveToText, ConvertsByColourAndCastlingCode) {
    Position pos;
    const MoveTextCase cases[] = {
        {1, 35, 55, "e2e4"},   {2, 84, 64, "e2e4"},   {2, 35, 55, "d7d5"},   {1, 21, 98, "a1h8"},
        {2, 21, 98, "h8a1"},   {1, 0, 55, "?"},       {2, 0, 0, "?"},        {1, 1, 1, "e8g8"},
        {1, 2, 2, "e8c8"},     {2, 3, 3, "e1g1"},     {1, 3, 3, "e1g1"},     {2, 4, 4, "e1c1"},
        {1, 129, 129, "e1g1"}, {2, 129, 129, "e1g1"}, {1, 130, 130, "e1c1"}, {1, 131, 131, "e8g8"},
        {2, 131, 131, "e8g8"}, {2, 132, 132, "e8c8"},
    };
    for (const MoveTextCase& c : cases) {
        pos.EngineColor = c.color;
        EXPECT_STREQ(MoveToText(pos, c.from, c.to).c_str(), c.text)
            << "colour " << c.color << " move " << c.from << "-" << c.to;
    }
}

class SignatureTest : public ::testing::Test {
  protected:
    // An empty board with the two kings and one rook on a chosen cell, so
    // each cell gives a different signature.
    void PlaceRookBoard(int rookCell) {
        // Everything starts as border, then the 64 playable cells are opened. The rook is written
        // last, so rookCell must not be 21 or 98 or it would replace a king.
        pos.Board.fill(OffBoard);
        for (int rank = 20; rank <= 90; rank += 10) {
            for (int file = 1; file <= 8; ++file) pos.Board[rank + file] = Empty;
        }
        pos.Board[21] = OwnKing;
        pos.Board[98] = OppKing;
        pos.Board[rookCell] = OwnRook;
    }

    std::string Signature() const {
        char text[SignatureSize];
        PositionSignature(pos, text);
        // The return value copies the text up to its terminator, so it outlives the local buffer.
        return text;
    }

    Position pos;
    GameHistory history;
};

TEST_F(SignatureTest, InitialPositionForBothColours) {
    pos.EngineColor = 1;
    SetUpBoard(pos);
    // After the percent sign comes the first occupied cell, then a letter for each piece with the
    // distance to the next piece between letters. From 28 to 31 is 3, and from 38 to 81 is 43.
    EXPECT_EQ(Signature(), "%21I1J1K1L1M1K1J1I3N1N1N1N1N1N1N1N43Q1Q1Q1Q1Q1Q1Q1Q3R1S1T1U1V1T1S1R");
    pos.EngineColor = 2;
    SetUpBoard(pos);
    EXPECT_EQ(Signature(), "%21I1J1K1M1L1K1J1I3N1N1N1N1N1N1N1N43Q1Q1Q1Q1Q1Q1Q1Q3R1S1T1V1U1T1S1R");
}

TEST_F(SignatureTest, TwoDigitDistancesAndPromotedPieces) {
    PlaceRookBoard(55);
    pos.Board[97] = OppQueen;
    // King on 21, rook 34 further on 55, queen 42 further on 97, king 1 further on 98.
    EXPECT_EQ(Signature(), "%21M34I42U1V");
}

TEST_F(SignatureTest, OldestEntryDroppedAfterFiveHundred) {
    PlaceRookBoard(31);
    history.Append(pos);
    PlaceRookBoard(32);
    history.Append(pos);
    const std::string second = Signature();
    PlaceRookBoard(33);
    // These 499 appends bring the total to 501, one more than fits, so the former second entry
    // moves down to number 1.
    for (int i = 3; i <= 501; ++i) history.Append(pos);
    EXPECT_EQ(history.Count(), MaxSignatures);
    EXPECT_EQ(std::string(history.Entry(1)), second);
    EXPECT_EQ(std::string(history.Entry(MaxSignatures)), Signature());
    EXPECT_STREQ(history.Entry(0), "");
}

TEST_F(SignatureTest, RepetitionLooksThirtyOneEntriesBelowTheNewest) {
    // Entry 1 holds the position looked for; entries above it differ.
    PlaceRookBoard(44);
    history.Append(pos);
    PlaceRookBoard(45);
    for (int i = 0; i < RepetitionWindow; ++i) history.Append(pos);
    // With 32 entries the window reaches down to 32 - 31 = 1. One more append moves its lower end
    // to entry 2, out of reach of the match.
    ASSERT_EQ(history.Count(), 32);
    PlaceRookBoard(44);
    EXPECT_TRUE(history.Repeats(pos)) << "31 below the newest";

    PlaceRookBoard(45);
    history.Append(pos);
    PlaceRookBoard(44);
    EXPECT_FALSE(history.Repeats(pos)) << "32 below the newest";
}

// A position that has just been appended would otherwise match itself and count as a repetition.
// Once another entry lies above it, the same position is found.
TEST_F(SignatureTest, NewestEntryIsNeverCompared) {
    PlaceRookBoard(44);
    history.Append(pos);
    EXPECT_FALSE(history.Repeats(pos));
    PlaceRookBoard(45);
    history.Append(pos);
    PlaceRookBoard(44);
    EXPECT_TRUE(history.Repeats(pos));
}

TEST_F(SignatureTest, DroppingTheNewestStopsAtAnEmptyHistory) {
    PlaceRookBoard(44);
    history.Append(pos);
    PlaceRookBoard(45);
    history.Append(pos);
    history.Append(pos);
    history.DropNewest(2);
    ASSERT_EQ(history.Count(), 1);
    PlaceRookBoard(44);
    EXPECT_FALSE(history.Repeats(pos)) << "the one entry left is the newest";
    // Dropping more entries than exist must stop at zero; a negative count would make the next
    // append miss entry 1.
    history.DropNewest(5);
    EXPECT_EQ(history.Count(), 0);
    history.Append(pos);
    EXPECT_EQ(std::string(history.Entry(1)), Signature());
}

}  // namespace
}  // namespace tess
