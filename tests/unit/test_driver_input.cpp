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
#include "test_control.hpp"

namespace tess {
namespace {

// Follows a typed line from text to board: the text becomes a from/to pair, the pair is looked up
// in the opponent's move list, and the move is then played on the position. The board is seen from
// the engine's side, so the same text gives different cells for each GamePosition.EngineColor. The
// move list is a snapshot and has to be rebuilt after the board changes. The tests work on shared
// globals such as GamePosition, UserMove and HardMode, so the console state is reset before and
// after each test.
class InputTest : public testcontrol::GameFixture {
  protected:
    void SetUp() override { ResetConsoleState(); }
    void TearDown() override { ResetConsoleState(); }

    // Makes the list hold just these castling codes, each stored as a pair with from equal to to.
    // Counting from 0 drops the previous case's entries.
    void ListCastling(std::vector<int> codes) {
        GamePosition.OppMoveCount = 0;
        for (int code : codes)
            GamePosition.OppMoveList[GamePosition.OppMoveCount++] = Move{code, code};
    }

    // A board with only the playing cells empty.
    void ClearPlayingCells() {
        GamePosition.Board.fill(OffBoard);
        for (int rank = 20; rank <= 90; rank += 10) {
            for (int file = 1; file <= 8; ++file) GamePosition.Board[rank + file] = Empty;
        }
        // Both indices lie outside the playing cells 21 to 98 and equal two of the engine's
        // castling codes. With 129 Empty here, CastlingMovesKingAndRook can check that it stays
        // so.
        GamePosition.Board[129] = Empty;
        GamePosition.Board[131] = Empty;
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
    // With the engine White a cell is 10 * (rank + 1) + file, so e2 is 30 + 5 = 35. With the
    // engine Black both axes turn, 10 * (10 - rank) + 9 - file, so e2 is 80 + 4 = 84. Either way
    // the user's pawns move towards lower numbers and promote on 21 to 28.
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
        GamePosition.EngineColor = c.color;
        ListCastling(c.listedCastling);
        GamePosition.OppPromotionPiece = OppBishop;  // every coordinate parse resets it
        // Starting at -1 shows that both outputs are written even for unusable text: "e2" and the
        // empty line must give 0, 0.
        int from = -1;
        int to = -1;
        ParseMoveText(c.line, from, to);
        EXPECT_EQ(from, c.from) << "\"" << c.line << "\" colour " << c.color;
        EXPECT_EQ(to, c.to) << "\"" << c.line << "\" colour " << c.color;
        if (c.from != c.to) {
            EXPECT_EQ(GamePosition.OppPromotionPiece, c.promotion) << "\"" << c.line << "\"";
        }
    }
}

TEST_F(InputTest, HelpPrintsTheFiveTextsAndGivesNoMove) {
    GamePosition.OppMoveList[0] = Move{0, 0};  // even a (0, 0) entry never accepts it
    GamePosition.OppMoveCount = 1;
    // Capture has to start before the parse, because the help text is printed while the line is
    // being parsed.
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
    GamePosition.EngineColor = 1;
    SetUpBoard(GamePosition);
    BuildOppMoveList(GamePosition, GameMoveStack());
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
    // Getting through the loop is part of the check, since an obeyed "exit" would end the test
    // program. HardMode must stay 1 even after "easy", and nothing may be printed even for "help".
    for (const char* word : {"exit", "quit", "help", "easy", "hard", "  easy"}) {
        int from = -1;
        int to = -1;
        ReadMoveText(GamePosition, word, from, to);
        EXPECT_EQ(HardMode, 1) << word;
        Move move{};
        EXPECT_FALSE(ParseBookMove(GamePosition, word, move)) << word;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    int from = 0;
    int to = 0;
    ReadMoveText(GamePosition, "O-O", from, to);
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
    GamePosition.EngineColor = 1;
    SetUpBoard(GamePosition);
    BuildOppMoveList(GamePosition, GameMoveStack());
    EXPECT_EQ(GamePosition.OppMoveCount, 20);
    ParseMoveText("e7e5", UserMove.from, UserMove.to);
    EXPECT_EQ(IsUserMoveLegal(), 1);
    ApplyUserMove(GamePosition, UserMove.from, UserMove.to);
    // Legality is judged by the list, so it is rebuilt once the pawn has moved. UserMove still
    // holds 85 to 65, and the new list has no move from the empty cell 85.
    BuildOppMoveList(GamePosition, GameMoveStack());
    EXPECT_EQ(IsUserMoveLegal(), 0) << "the pawn has left e7";
    ParseMoveText("e5e4", UserMove.from, UserMove.to);
    EXPECT_EQ(IsUserMoveLegal(), 1);
    ParseMoveText("e5e3", UserMove.from, UserMove.to);
    EXPECT_EQ(IsUserMoveLegal(), 0);
}

TEST_F(InputTest, CastlingEntriesNeedOnlyHomeSquaresAndEmptyCells) {
    GamePosition.EngineColor = 1;
    SetUpBoard(GamePosition);
    BuildOppMoveList(GamePosition, GameMoveStack());
    EXPECT_EQ(GamePosition.OppMoveCount, 20) << "no castling with pieces in between";
    for (int cell : {92, 93, 94, 96, 97}) GamePosition.Board[cell] = Empty;
    // An engine rook attacking the king's path changes nothing.
    GamePosition.Board[86] = Empty;
    // The rook on 36 (f2) looks up the f-file through the emptied 86 to 96 (f8), which the king
    // crosses on its way from 95 to 97. The entry must be listed all the same.
    GamePosition.Board[36] = OwnRook;
    BuildOppMoveList(GamePosition, GameMoveStack());
    ASSERT_GE(GamePosition.OppMoveCount, 2);
    EXPECT_EQ(GamePosition.OppMoveList[GamePosition.OppMoveCount - 2], (Move{1, 1}));
    EXPECT_EQ(GamePosition.OppMoveList[GamePosition.OppMoveCount - 1], (Move{2, 2}));

    GamePosition.EngineColor = 2;
    SetUpBoard(GamePosition);
    for (int cell : {92, 93, 95, 96, 97}) GamePosition.Board[cell] = Empty;
    BuildOppMoveList(GamePosition, GameMoveStack());
    ASSERT_GE(GamePosition.OppMoveCount, 2);
    // Castling entries stand at the end of the list, and the wing of the rook on 98 comes before
    // that of the rook on 91. That gives 1, 2 with the engine White but 4, 3 with the engine
    // Black.
    EXPECT_EQ(GamePosition.OppMoveList[GamePosition.OppMoveCount - 2], (Move{4, 4}));
    EXPECT_EQ(GamePosition.OppMoveList[GamePosition.OppMoveCount - 1], (Move{3, 3}));
    GamePosition.Board[91] = Empty;  // no rook, no castling on that wing
    BuildOppMoveList(GamePosition, GameMoveStack());
    EXPECT_EQ(GamePosition.OppMoveList[GamePosition.OppMoveCount - 1], (Move{4, 4}));
}

TEST_F(InputTest, UserPromotionUsesTheParsedLetter) {
    GamePosition.EngineColor = 1;
    ClearPlayingCells();
    GamePosition.Board[35] = OppPawn;
    GamePosition.Board[26] = OwnBishop;
    // The parse must come first: ApplyUserMove is given only the squares, and the promotion piece
    // reaches it through GamePosition.OppPromotionPiece. Going from 35 to 26, the pawn captures
    // the bishop and promotes in one move.
    ParseMoveText("e2f1n", UserMove.from, UserMove.to);
    ApplyUserMove(GamePosition, UserMove.from, UserMove.to);
    EXPECT_EQ(GamePosition.Board[26], OppKnight);
    EXPECT_EQ(GamePosition.Board[35], Empty);

    GamePosition.Board[33] = OppPawn;
    // There is no letter this time, so the parser has to replace the knight left over from the
    // previous line with a queen.
    ParseMoveText("c2c1", UserMove.from, UserMove.to);
    ApplyUserMove(GamePosition, UserMove.from, UserMove.to);
    EXPECT_EQ(GamePosition.Board[23], OppQueen);
}

TEST_F(InputTest, BookReplayPromotesEnginePawnsToQueens) {
    ClearPlayingCells();
    GamePosition.Board[84] = OwnPawn;
    // The same function also plays engine pieces. Engine pawns move towards higher numbers, so 84
    // to 94 reaches the last rank without any parsed letter being involved.
    ApplyUserMove(GamePosition, 84, 94);
    EXPECT_EQ(GamePosition.Board[94], OwnQueen);
    EXPECT_EQ(GamePosition.Board[84], Empty);
}

struct CastlingCase {
    int code;
    int kingFrom, rookFrom, kingTo, rookTo;
};

TEST_F(InputTest, CastlingMovesKingAndRook) {
    // Codes 1 and 2 are king side and queen side with the engine White, 3 and 4 the same with the
    // engine Black. EngineColor is not set between cases, so the code alone must pick the cells.
    const CastlingCase opp[] = {
        {1, 95, 98, 97, 96}, {2, 95, 91, 93, 94}, {3, 94, 91, 92, 93}, {4, 94, 98, 96, 95}};
    for (const CastlingCase& c : opp) {
        ClearPlayingCells();
        GamePosition.Board[c.kingFrom] = OppKing;
        GamePosition.Board[c.rookFrom] = OppRook;
        ApplyUserMove(GamePosition, c.code, c.code);
        EXPECT_EQ(GamePosition.Board[c.kingFrom], Empty) << c.code;
        EXPECT_EQ(GamePosition.Board[c.rookFrom], Empty) << c.code;
        EXPECT_EQ(GamePosition.Board[c.kingTo], OppKing) << c.code;
        EXPECT_EQ(GamePosition.Board[c.rookTo], OppRook) << c.code;
        EXPECT_EQ(GamePosition.Board[129], Empty);
    }
    // These are the user's codes plus 128, on cells 70 lower. Code 1 moves the king 95 to 97 and
    // the rook 98 to 96; code 129 moves them 25 to 27 and 28 to 26.
    const CastlingCase own[] = {
        {129, 25, 28, 27, 26}, {130, 25, 21, 23, 24}, {131, 24, 21, 22, 23}, {132, 24, 28, 26, 25}};
    for (const CastlingCase& c : own) {
        ClearPlayingCells();
        GamePosition.EngineMayCastle = 1;
        GamePosition.Board[c.kingFrom] = OwnKing;
        GamePosition.Board[c.rookFrom] = OwnRook;
        ApplyUserMove(GamePosition, c.code, c.code);
        EXPECT_EQ(GamePosition.Board[c.kingFrom], Empty) << c.code;
        EXPECT_EQ(GamePosition.Board[c.rookFrom], Empty) << c.code;
        EXPECT_EQ(GamePosition.Board[c.kingTo], OwnKing) << c.code;
        EXPECT_EQ(GamePosition.Board[c.rookTo], OwnRook) << c.code;
        EXPECT_EQ(GamePosition.EngineMayCastle, 0) << c.code;
    }
}

TEST_F(InputTest, UserMoveTextGoesToTheSlotOfItsPair) {
    for (auto& entry : UserMoveHistory) entry.fill('\0');
    GamePosition.EngineColor = 1;
    StoreUserMoveText(3, "e7e5");
    EXPECT_STREQ(UserMoveHistory[3].data(), "e7e5");
    GamePosition.EngineColor = 2;
    StoreUserMoveText(3, "d2d4");
    EXPECT_STREQ(UserMoveHistory[4].data(), "d2d4");
    StoreUserMoveText(MaxEngineMoves + 1, "a2a3");  // past the table: dropped
    // The engine is still Black, which puts a text one slot above its number, as 3 went to slot 4.
    // So -1 would land in slot 0, and finding that slot empty shows the number itself is refused.
    StoreUserMoveText(-1, "a2a3");
    EXPECT_STREQ(UserMoveHistory[0].data(), "");
    for (auto& entry : UserMoveHistory) entry.fill('\0');
}

}  // namespace
}  // namespace tess
