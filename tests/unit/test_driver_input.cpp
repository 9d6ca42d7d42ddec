// Parsing the user's lines, the opponent's move list with its castling
// entries, and playing the user's move on the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "book/compiler.hpp"
#include "driver/game.hpp"
#include "driver/input.hpp"
#include "search/state.hpp"

namespace tess {
namespace {

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetConsoleState(); }
    void TearDown() override { ResetConsoleState(); }

    static void ListCastling(std::vector<int> codes) {
        Pos.OppMoveCount = 0;
        for (int code : codes) Pos.OppMoveList[Pos.OppMoveCount++] = Move{code, code};
    }

    // A board with only the playing cells empty.
    static void ClearPlayingCells() {
        Pos.Board.fill(OffBoard);
        for (int rank = 20; rank <= 90; rank += 10) {
            for (int file = 1; file <= 8; ++file) Pos.Board[rank + file] = Empty;
        }
        Pos.Board[129] = Empty;
        Pos.Board[131] = Empty;
    }
};

struct ParseCase {
    int color;
    std::vector<int> listedCastling;
    const char* line;
    int from;
    int to;
    int promotion;
};

TEST_F(InputTest, ParsesMovesCastlingAndPromotionLetters) {
    const ParseCase cases[] = {
        // Coordinates, engine White (the user plays Black).
        {1, {}, "e2e4", 35, 55, OppQueen},
        {1, {}, "  e2e4", 35, 55, OppQueen},
        {1, {}, "e2e4q", 35, 55, OppQueen},
        {1, {}, "e2e4 ", 35, 55, OppQueen},
        {1, {}, "e2e1n", 35, 25, OppKnight},
        {1, {}, "a2a1N", 31, 21, OppKnight},
        {1, {}, "b2b1R", 32, 22, OppRook},
        {1, {}, "c2c1b", 33, 23, OppBishop},
        {1, {}, "d2d1Q", 34, 24, OppQueen},
        {1, {}, "d2d1x", 34, 24, OppQueen},
        // Coordinates, engine Black: the squares are turned.
        {2, {}, "e2e4", 84, 64, OppQueen},
        {2, {}, "e7e5", 34, 54, OppQueen},
        {2, {}, "e7e8", 34, 24, OppQueen},
        {2, {}, "h7h8r", 31, 21, OppRook},
        // Castling forms, engine White.
        {1, {}, "O-O", 1, 1, OppQueen},
        {1, {}, "o-o", 1, 1, OppQueen},
        {1, {}, "OO", 1, 1, OppQueen},
        {1, {}, "oo", 1, 1, OppQueen},
        {1, {}, "O-O+", 1, 1, OppQueen},
        {1, {}, "O-O-O", 2, 2, OppQueen},
        {1, {}, "o-o-o", 2, 2, OppQueen},
        {1, {}, "OOO", 2, 2, OppQueen},
        {1, {}, "ooo", 2, 2, OppQueen},
        // Castling forms, engine Black.
        {2, {}, "O-O", 3, 3, OppQueen},
        {2, {}, "oo", 3, 3, OppQueen},
        {2, {}, "O-O-O", 4, 4, OppQueen},
        {2, {}, "ooo", 4, 4, OppQueen},
        // The king's two-square move means castling only while it is listed.
        {1, {1, 2}, "e8g8", 1, 1, OppQueen},
        {1, {1, 2}, "e8c8", 2, 2, OppQueen},
        {1, {}, "e8g8", 95, 97, OppQueen},
        {1, {2}, "e8g8", 95, 97, OppQueen},
        {1, {1}, "e8c8", 95, 93, OppQueen},
        {2, {3, 4}, "e1g1", 3, 3, OppQueen},
        {2, {3, 4}, "e1c1", 4, 4, OppQueen},
        {2, {}, "e1g1", 94, 92, OppQueen},
        {2, {3}, "e1c1", 94, 96, OppQueen},
        // Too short to name two squares.
        {1, {}, "e2", 0, 0, OppQueen},
        {1, {}, "", 0, 0, OppQueen},
    };
    for (const ParseCase& c : cases) {
        Pos.EngineColor = c.color;
        ListCastling(c.listedCastling);
        Pos.OppPromotionPiece = OppBishop;  // every coordinate parse resets it
        int from = -1;
        int to = -1;
        ParseMoveText(c.line, from, to);
        EXPECT_EQ(from, c.from) << "\"" << c.line << "\" colour " << c.color;
        EXPECT_EQ(to, c.to) << "\"" << c.line << "\" colour " << c.color;
        if (c.from != c.to) {
            EXPECT_EQ(Pos.OppPromotionPiece, c.promotion) << "\"" << c.line << "\"";
        }
    }
}

TEST_F(InputTest, HelpPrintsTheFiveTextsAndGivesNoMove) {
    Pos.OppMoveList[0] = Move{0, 0};  // even a (0, 0) entry never accepts it
    Pos.OppMoveCount = 1;
    testing::internal::CaptureStdout();
    ParseMoveText(" help me", UserMove.from, UserMove.to);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "\nEnter moves in algebraic notation, e.g e2e4\n"
              "For kingside castling, enter O-O\n"
              "For queenside castling, enter O-O-O\n\n"
              "To quit game, enter exit. Tessaline will then write the\n"
              "current game into a file, \"chess.txt\", then exit\n");
    EXPECT_EQ(UserMove, (Move{0, 0}));
    EXPECT_EQ(IsUserMoveLegal(), 0);
}

TEST_F(InputTest, EasyAndHardSwitchModeAndGiveNoLegalMove) {
    Pos.EngineColor = 1;
    SetUpBoard(Pos);
    BuildOppMoveList(Pos, Stack);
    ParseMoveText("easy", UserMove.from, UserMove.to);
    EXPECT_EQ(HardMode, 0);
    EXPECT_EQ(IsUserMoveLegal(), 0);
    ParseMoveText("hard", UserMove.from, UserMove.to);
    EXPECT_EQ(HardMode, 1);
    EXPECT_EQ(IsUserMoveLegal(), 0);
}

TEST_F(InputTest, MoveTextAloneObeysNoCommandWords) {
    // Book lines are read as moves only: a command word there has no effect
    // and is no book move.
    testing::internal::CaptureStdout();
    for (const char* word : {"exit", "quit", "help", "easy", "hard", "  easy"}) {
        int from = -1;
        int to = -1;
        ReadMoveText(Pos, word, from, to);
        EXPECT_EQ(HardMode, 1) << word;
        Move move{};
        EXPECT_FALSE(ParseBookMove(Pos, word, move)) << word;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    int from = 0;
    int to = 0;
    ReadMoveText(Pos, "O-O", from, to);
    EXPECT_EQ(from, 1);
}

TEST_F(InputTest, TakeBackCommandsAreExactWholeLines) {
    for (const char* line : {"undo", "UNDO", "remove", "REMOVE"}) {
        EXPECT_TRUE(IsTakeBackCommand(line)) << line;
    }
    for (const char* line : {"undo ", " undo", "Undo", "undoo", "removed", "", "und"}) {
        EXPECT_FALSE(IsTakeBackCommand(line)) << "\"" << line << "\"";
    }
}

TEST_F(InputTest, OnlyListedMovesOfTheCurrentPositionAreLegal) {
    Pos.EngineColor = 1;
    SetUpBoard(Pos);
    BuildOppMoveList(Pos, Stack);
    EXPECT_EQ(Pos.OppMoveCount, 20);
    ParseMoveText("e7e5", UserMove.from, UserMove.to);
    EXPECT_EQ(IsUserMoveLegal(), 1);
    ApplyUserMove(Pos, UserMove.from, UserMove.to);
    BuildOppMoveList(Pos, Stack);
    EXPECT_EQ(IsUserMoveLegal(), 0) << "the pawn has left e7";
    ParseMoveText("e5e4", UserMove.from, UserMove.to);
    EXPECT_EQ(IsUserMoveLegal(), 1);
    ParseMoveText("e5e3", UserMove.from, UserMove.to);
    EXPECT_EQ(IsUserMoveLegal(), 0);
}

TEST_F(InputTest, CastlingEntriesNeedOnlyHomeSquaresAndEmptyCells) {
    Pos.EngineColor = 1;
    SetUpBoard(Pos);
    BuildOppMoveList(Pos, Stack);
    EXPECT_EQ(Pos.OppMoveCount, 20) << "no castling with pieces in between";
    for (int cell : {92, 93, 94, 96, 97}) Pos.Board[cell] = Empty;
    // An engine rook attacking the king's path changes nothing.
    Pos.Board[86] = Empty;
    Pos.Board[36] = OwnRook;
    BuildOppMoveList(Pos, Stack);
    ASSERT_GE(Pos.OppMoveCount, 2);
    EXPECT_EQ(Pos.OppMoveList[Pos.OppMoveCount - 2], (Move{1, 1}));
    EXPECT_EQ(Pos.OppMoveList[Pos.OppMoveCount - 1], (Move{2, 2}));

    Pos.EngineColor = 2;
    SetUpBoard(Pos);
    for (int cell : {92, 93, 95, 96, 97}) Pos.Board[cell] = Empty;
    BuildOppMoveList(Pos, Stack);
    ASSERT_GE(Pos.OppMoveCount, 2);
    EXPECT_EQ(Pos.OppMoveList[Pos.OppMoveCount - 2], (Move{4, 4}));
    EXPECT_EQ(Pos.OppMoveList[Pos.OppMoveCount - 1], (Move{3, 3}));
    Pos.Board[91] = Empty;  // no rook, no castling on that wing
    BuildOppMoveList(Pos, Stack);
    EXPECT_EQ(Pos.OppMoveList[Pos.OppMoveCount - 1], (Move{4, 4}));
}

TEST_F(InputTest, UserPromotionUsesTheParsedLetter) {
    Pos.EngineColor = 1;
    ClearPlayingCells();
    Pos.Board[35] = OppPawn;
    Pos.Board[26] = OwnBishop;
    ParseMoveText("e2f1n", UserMove.from, UserMove.to);
    ApplyUserMove(Pos, UserMove.from, UserMove.to);
    EXPECT_EQ(Pos.Board[26], OppKnight);
    EXPECT_EQ(Pos.Board[35], Empty);

    Pos.Board[33] = OppPawn;
    ParseMoveText("c2c1", UserMove.from, UserMove.to);
    ApplyUserMove(Pos, UserMove.from, UserMove.to);
    EXPECT_EQ(Pos.Board[23], OppQueen);
}

TEST_F(InputTest, BookReplayPromotesEnginePawnsToQueens) {
    ClearPlayingCells();
    Pos.Board[84] = OwnPawn;
    ApplyUserMove(Pos, 84, 94);
    EXPECT_EQ(Pos.Board[94], OwnQueen);
    EXPECT_EQ(Pos.Board[84], Empty);
}

struct CastlingCase {
    int code;
    int kingFrom, rookFrom, kingTo, rookTo;
};

TEST_F(InputTest, CastlingMovesKingAndRook) {
    const CastlingCase opp[] = {
        {1, 95, 98, 97, 96}, {2, 95, 91, 93, 94}, {3, 94, 91, 92, 93}, {4, 94, 98, 96, 95}};
    for (const CastlingCase& c : opp) {
        ClearPlayingCells();
        Pos.Board[c.kingFrom] = OppKing;
        Pos.Board[c.rookFrom] = OppRook;
        ApplyUserMove(Pos, c.code, c.code);
        EXPECT_EQ(Pos.Board[c.kingFrom], Empty) << c.code;
        EXPECT_EQ(Pos.Board[c.rookFrom], Empty) << c.code;
        EXPECT_EQ(Pos.Board[c.kingTo], OppKing) << c.code;
        EXPECT_EQ(Pos.Board[c.rookTo], OppRook) << c.code;
        EXPECT_EQ(Pos.Board[129], Empty);
    }
    const CastlingCase own[] = {
        {129, 25, 28, 27, 26}, {130, 25, 21, 23, 24}, {131, 24, 21, 22, 23}, {132, 24, 28, 26, 25}};
    for (const CastlingCase& c : own) {
        ClearPlayingCells();
        Pos.EngineMayCastle = 1;
        Pos.Board[c.kingFrom] = OwnKing;
        Pos.Board[c.rookFrom] = OwnRook;
        ApplyUserMove(Pos, c.code, c.code);
        EXPECT_EQ(Pos.Board[c.kingFrom], Empty) << c.code;
        EXPECT_EQ(Pos.Board[c.rookFrom], Empty) << c.code;
        EXPECT_EQ(Pos.Board[c.kingTo], OwnKing) << c.code;
        EXPECT_EQ(Pos.Board[c.rookTo], OwnRook) << c.code;
        EXPECT_EQ(Pos.EngineMayCastle, 0) << c.code;
    }
}

TEST_F(InputTest, UserMoveTextGoesToTheSlotOfItsPair) {
    for (auto& entry : UserMoveHistory) entry.fill('\0');
    Pos.EngineColor = 1;
    StoreUserMoveText(3, "e7e5");
    EXPECT_STREQ(UserMoveHistory[3].data(), "e7e5");
    Pos.EngineColor = 2;
    StoreUserMoveText(3, "d2d4");
    EXPECT_STREQ(UserMoveHistory[4].data(), "d2d4");
    StoreUserMoveText(MaxEngineMoves + 1, "a2a3");  // past the table: dropped
    StoreUserMoveText(-1, "a2a3");
    EXPECT_STREQ(UserMoveHistory[0].data(), "");
    for (auto& entry : UserMoveHistory) entry.fill('\0');
}

}  // namespace
}  // namespace tess
