#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "search/state.hpp"

namespace tess {
namespace {

TEST(SetUpBoard, PlacesBothColoursWithKingAndQueenTurned) {
    struct Case {
        int color, own24, own25, opp94, opp95;
    };
    for (Case c : {Case{1, OwnQueen, OwnKing, OppQueen, OppKing},
                   Case{2, OwnKing, OwnQueen, OppKing, OppQueen}}) {
        Pos.EngineColor = c.color;
        SetUpBoard(Pos);
        EXPECT_EQ(Pos.Board[24], c.own24);
        EXPECT_EQ(Pos.Board[25], c.own25);
        EXPECT_EQ(Pos.Board[94], c.opp94);
        EXPECT_EQ(Pos.Board[95], c.opp95);
        EXPECT_EQ(Pos.Board[21], OwnRook);
        EXPECT_EQ(Pos.Board[97], OppKnight);
        EXPECT_EQ(Pos.Board[129], Empty);
        EXPECT_EQ(Pos.Board[131], Empty);
        EXPECT_EQ(Pos.Board[130], OffBoard);
        EXPECT_EQ(Pos.Board[132], OffBoard);
        EXPECT_EQ(Pos.Board[20], OffBoard);
        EXPECT_EQ(Pos.Board[99], OffBoard);
        EXPECT_EQ(Pos.Board[55], Empty);
    }
    Pos.EngineColor = 1;
}

TEST(BuildPieceLists, OrdersEngineDescendingAndOpponentAscending) {
    Pos.EngineColor = 1;
    SetUpBoard(Pos);
    BuildPieceLists(Pos);
    const int own[16] = {38, 37, 36, 35, 34, 33, 32, 31, 28, 27, 26, 25, 24, 23, 22, 21};
    const int opp[16] = {81, 82, 83, 84, 85, 86, 87, 88, 91, 92, 93, 94, 95, 96, 97, 98};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Pos.OwnPieceList[i], own[i]);
        EXPECT_EQ(Pos.OppPieceList[i], opp[i]);
    }
    EXPECT_EQ(Pos.OwnPieceList[16], -1);
    EXPECT_EQ(Pos.OppPieceList[16], -1);
    EXPECT_EQ(Pos.OwnListEnd, 16);
    EXPECT_EQ(Pos.OppListEnd, 16);
    EXPECT_EQ(Pos.OwnKingSquare, 25);
    EXPECT_EQ(Pos.OppKingSquare, 95);
}

TEST(MoveListEntry, KingSquareFollowsAndMissingSquareChangesNothing) {
    Pos.EngineColor = 1;
    SetUpBoard(Pos);
    BuildPieceLists(Pos);
    MoveOwnListEntry(Pos, 25, 36);
    EXPECT_EQ(Pos.OwnKingSquare, 36);
    EXPECT_EQ(Pos.OwnPieceList[11], 36);
    const auto before = Pos.OppPieceList;
    const int king = Pos.OppKingSquare;
    MoveOppListEntry(Pos, 55, 66);  // not listed: stops at the terminator
    EXPECT_EQ(Pos.OppPieceList, before);
    EXPECT_EQ(Pos.OppKingSquare, king);
}

TEST(EngineCastle, MakeAndUnmakeRestoreBoardListAndKing) {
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
        testing::SetUp(c.fen);
        const auto board = Pos.Board;
        std::multiset<int> list(Pos.OwnPieceList.begin(),
                                Pos.OwnPieceList.begin() + Pos.OwnListEnd);
        const int king = Pos.OwnKingSquare;
        MakeEngineCastle(Pos, c.code);
        EXPECT_EQ(Pos.Board[c.king], OwnKing) << c.code;
        EXPECT_EQ(Pos.Board[c.rook], OwnRook) << c.code;
        EXPECT_EQ(Pos.OwnKingSquare, c.king) << c.code;
        UnmakeEngineCastle(Pos, c.code);
        EXPECT_EQ(Pos.Board, board) << c.code;
        EXPECT_EQ(Pos.OwnKingSquare, king) << c.code;
        std::multiset<int> after(Pos.OwnPieceList.begin(),
                                 Pos.OwnPieceList.begin() + Pos.OwnListEnd);
        EXPECT_EQ(after, list) << c.code;
    }
    const auto board = Pos.Board;
    MakeEngineCastle(Pos, 3);  // not an engine code
    EXPECT_EQ(Pos.Board, board);
}

TEST(Fen, RejectsMalformedAndImpossiblePositions) {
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
    for (const char* fen : bad) EXPECT_NE(SetUpFromFen(Pos, fen), "") << fen;
}

TEST(Fen, LaysOutTheBoardFromTheMoversSide) {
    testing::SetUp("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    EXPECT_EQ(Pos.EngineColor, 2);
    EXPECT_EQ(Pos.Board[119 - 25], OppKing);  // e1 seen from Black
    EXPECT_EQ(Pos.Board[119 - 35], OppPawn);
    EXPECT_EQ(Pos.Board[119 - 95], OwnKing);
    EXPECT_EQ(Pos.EngineMayCastle, 0);
    testing::SetUp("r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1");
    EXPECT_EQ(Pos.EngineMayCastle, 1);
    testing::SetUp("r3k2r/8/8/8/8/8/8/R3K2R w k - 0 1");
    EXPECT_EQ(Pos.EngineMayCastle, 0);
    testing::SetUp("r3k2r/8/8/8/8/8/8/R3K2R b k");
    EXPECT_EQ(Pos.EngineMayCastle, 1);
}

}  // namespace
}  // namespace tess
