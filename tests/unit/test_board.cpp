/*
 * Checks how a position is laid out on a numbered board, listed piece by piece, castled and taken
 * back, and read from FEN. The tests work on the fixture's shared pos: a set-up call fills the
 * board for the engine's colour, the piece lists follow from the board, and moves or castling then
 * change them. The engine's side starts on the low cells whichever colour it plays, so the same
 * piece can stand on different cells for White and Black.
 */
#include <gtest/gtest.h>

#include "board_fixture.hpp"

namespace tess {
namespace {

using SetUpBoardTest = testing::BoardTest;
using BuildPieceListsTest = testing::BoardTest;
using MoveListEntry = testing::BoardTest;
using EngineCastle = testing::BoardTest;
using Fen = testing::BoardTest;

TEST_F(SetUpBoardTest, PlacesBothColoursWithKingAndQueenTurned) {
    struct Case {
        int color, own24, own25, opp94, opp95;
    };
    // Seen from Black the files run the other way: 21 is h8, so the king on e8 comes to 24 and the
    // queen on d8 to 25, the reverse of White.
    for (Case c : {Case{1, OwnQueen, OwnKing, OppQueen, OppKing},
                   Case{2, OwnKing, OwnQueen, OppKing, OppQueen}}) {
        // The colour must be set before SetUpBoard, which places king and queen by it.
        pos.EngineColor = c.color;
        SetUpBoard(pos);
        EXPECT_EQ(pos.Board[24], c.own24);
        EXPECT_EQ(pos.Board[25], c.own25);
        EXPECT_EQ(pos.Board[94], c.opp94);
        EXPECT_EQ(pos.Board[95], c.opp95);
        EXPECT_EQ(pos.Board[21], OwnRook);
        EXPECT_EQ(pos.Board[97], OppKnight);
        // Cells 129 to 132 share their numbers with the engine's castling codes in the book tests;
        // only the short-castling ones, 129 and 131, are expected Empty.
        EXPECT_EQ(pos.Board[129], Empty);
        EXPECT_EQ(pos.Board[131], Empty);
        EXPECT_EQ(pos.Board[130], OffBoard);
        EXPECT_EQ(pos.Board[132], OffBoard);
        EXPECT_EQ(pos.Board[20], OffBoard);
        EXPECT_EQ(pos.Board[99], OffBoard);
        EXPECT_EQ(pos.Board[55], Empty);
    }
}

TEST_F(BuildPieceListsTest, OrdersEngineDescendingAndOpponentAscending) {
    pos.EngineColor = 1;
    SetUpBoard(pos);
    BuildPieceLists(pos);
    const int own[16] = {38, 37, 36, 35, 34, 33, 32, 31, 28, 27, 26, 25, 24, 23, 22, 21};
    const int opp[16] = {81, 82, 83, 84, 85, 86, 87, 88, 91, 92, 93, 94, 95, 96, 97, 98};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(pos.OwnPieceList[i], own[i]);
        EXPECT_EQ(pos.OppPieceList[i], opp[i]);
    }
    // The -1 ends the list one past the last piece, so a full side of 16 needs a 17th slot.
    EXPECT_EQ(pos.OwnPieceList[16], -1);
    EXPECT_EQ(pos.OppPieceList[16], -1);
    EXPECT_EQ(pos.OwnListEnd, 16);
    EXPECT_EQ(pos.OppListEnd, 16);
    EXPECT_EQ(pos.OwnKingSquare, 25);
    EXPECT_EQ(pos.OppKingSquare, 95);
}

TEST_F(MoveListEntry, KingSquareFollowsAndMissingSquareChangesNothing) {
    pos.EngineColor = 1;
    SetUpBoard(pos);
    BuildPieceLists(pos);
    // Cell 25 is entry 11: eight pawns fill 0 to 7, then 28, 27 and 26 fill 8 to 10.
    MoveOwnListEntry(pos, 25, 36);
    EXPECT_EQ(pos.OwnKingSquare, 36);
    EXPECT_EQ(pos.OwnPieceList[11], 36);
    const auto before = pos.OppPieceList;
    const int king = pos.OppKingSquare;
    MoveOppListEntry(pos, 55, 66);  // not listed: stops at the terminator
    EXPECT_EQ(pos.OppPieceList, before);
    EXPECT_EQ(pos.OppKingSquare, king);
}

TEST_F(EngineCastle, MakeAndUnmakeRestoreBoardListAndKing) {
    // king and rook are the cells after castling, from the engine's side: Black's short castling
    // takes the king from 24 to 22 and the rook from 21 to 23.
    struct Case {
        const char* fen;
        int code, king, rook;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", CastleWhiteShort, 27, 26},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", CastleWhiteLong, 23, 24},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", CastleBlackShort, 22, 23},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", CastleBlackLong, 26, 25},
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen);
        const auto board = pos.Board;
        // A multiset compares the listed squares without their order, but still notices a lost or
        // doubled entry.
        std::multiset<int> list(pos.OwnPieceList.begin(),
                                pos.OwnPieceList.begin() + pos.OwnListEnd);
        const int king = pos.OwnKingSquare;
        MakeEngineCastle(pos, c.code);
        EXPECT_EQ(pos.Board[c.king], OwnKing) << c.code;
        EXPECT_EQ(pos.Board[c.rook], OwnRook) << c.code;
        EXPECT_EQ(pos.OwnKingSquare, c.king) << c.code;
        UnmakeEngineCastle(pos, c.code);
        EXPECT_EQ(pos.Board, board) << c.code;
        EXPECT_EQ(pos.OwnKingSquare, king) << c.code;
        std::multiset<int> after(pos.OwnPieceList.begin(),
                                 pos.OwnPieceList.begin() + pos.OwnListEnd);
        EXPECT_EQ(after, list) << c.code;
    }
    // The position left here is the last case, already unmade.
    const auto board = pos.Board;
    MakeEngineCastle(pos, 3);  // not an engine code
    EXPECT_EQ(pos.Board, board);
}

TEST_F(Fen, RejectsMalformedAndImpossiblePositions) {
    // Besides syntax errors, the list holds impossible positions: no black king, two white kings,
    // a pawn on the last rank, nine white pawns, and a rook on e2 attacking the king on e8 with
    // White to move.
    const char* bad[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
        "rnbqqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w KQkq - 0 1",
        "rnbqkbnp/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQxq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e5 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 7",
    };
    // An empty string means success, so any text counts as a refusal.
    for (const char* fen : bad) EXPECT_NE(SetUpFromFen(pos, fen), "") << fen;
}

TEST_F(Fen, LaysOutTheBoardFromTheMoversSide) {
    SetUpFen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    EXPECT_EQ(pos.EngineColor, 2);
    EXPECT_EQ(pos.Board[119 - 25], OppKing);  // e1 seen from Black
    EXPECT_EQ(pos.Board[119 - 35], OppPawn);
    // 119 minus a White-side cell turns the board half round: e8 is 95 for White and 24 for Black.
    EXPECT_EQ(pos.Board[119 - 95], OwnKing);
    EXPECT_EQ(pos.EngineMayCastle, 0);
    // One right of the side to move is enough to set the flag; the opponent's k alone, as in the
    // next position, leaves it 0.
    SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1");
    EXPECT_EQ(pos.EngineMayCastle, 1);
    SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w k - 0 1");
    EXPECT_EQ(pos.EngineMayCastle, 0);
    SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R b k");
    EXPECT_EQ(pos.EngineMayCastle, 1);
}

}  // namespace
}  // namespace tess
