#include <gtest/gtest.h>

#include "board_fixture.hpp"

namespace tess {
namespace {

TEST(SetUpBoard, PlacesBothColoursWithKingAndQueenTurned) {
    struct Case {
        int color, own24, own25, opp94, opp95;
    };
    for (Case c : {Case{1, OwnQueen, OwnKing, OppQueen, OppKing},
                   Case{2, OwnKing, OwnQueen, OppKing, OppQueen}}) {
        EngineColor = c.color;
        SetUpBoard();
        EXPECT_EQ(Board[24], c.own24);
        EXPECT_EQ(Board[25], c.own25);
        EXPECT_EQ(Board[94], c.opp94);
        EXPECT_EQ(Board[95], c.opp95);
        EXPECT_EQ(Board[21], OwnRook);
        EXPECT_EQ(Board[97], OppKnight);
        EXPECT_EQ(Board[129], Empty);
        EXPECT_EQ(Board[131], Empty);
        EXPECT_EQ(Board[130], OffBoard);
        EXPECT_EQ(Board[132], OffBoard);
        EXPECT_EQ(Board[20], OffBoard);
        EXPECT_EQ(Board[99], OffBoard);
        EXPECT_EQ(Board[55], Empty);
    }
    EngineColor = 1;
}

TEST(BuildPieceLists, OrdersEngineDescendingAndOpponentAscending) {
    EngineColor = 1;
    SetUpBoard();
    BuildPieceLists();
    const int own[16] = {38, 37, 36, 35, 34, 33, 32, 31, 28, 27, 26, 25, 24, 23, 22, 21};
    const int opp[16] = {81, 82, 83, 84, 85, 86, 87, 88, 91, 92, 93, 94, 95, 96, 97, 98};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(OwnPieceList[i], own[i]);
        EXPECT_EQ(OppPieceList[i], opp[i]);
    }
    EXPECT_EQ(OwnPieceList[16], -1);
    EXPECT_EQ(OppPieceList[16], -1);
    EXPECT_EQ(OwnListEnd, 16);
    EXPECT_EQ(OppListEnd, 16);
    EXPECT_EQ(OwnKingSquare, 25);
    EXPECT_EQ(OppKingSquare, 95);
}

TEST(MoveListEntry, KingSquareFollowsAndMissingSquareChangesNothing) {
    EngineColor = 1;
    SetUpBoard();
    BuildPieceLists();
    MoveOwnListEntry(25, 36);
    EXPECT_EQ(OwnKingSquare, 36);
    EXPECT_EQ(OwnPieceList[11], 36);
    const auto before = OppPieceList;
    const int king = OppKingSquare;
    MoveOppListEntry(55, 66);  // not listed: stops at the terminator
    EXPECT_EQ(OppPieceList, before);
    EXPECT_EQ(OppKingSquare, king);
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
        const auto board = Board;
        std::multiset<int> list(OwnPieceList.begin(), OwnPieceList.begin() + OwnListEnd);
        const int king = OwnKingSquare;
        MakeEngineCastle(c.code);
        EXPECT_EQ(Board[c.king], OwnKing) << c.code;
        EXPECT_EQ(Board[c.rook], OwnRook) << c.code;
        EXPECT_EQ(OwnKingSquare, c.king) << c.code;
        UnmakeEngineCastle(c.code);
        EXPECT_EQ(Board, board) << c.code;
        EXPECT_EQ(OwnKingSquare, king) << c.code;
        std::multiset<int> after(OwnPieceList.begin(), OwnPieceList.begin() + OwnListEnd);
        EXPECT_EQ(after, list) << c.code;
    }
    const auto board = Board;
    MakeEngineCastle(3);  // not an engine code
    EXPECT_EQ(Board, board);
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
    for (const char* fen : bad) EXPECT_NE(SetUpFromFen(fen), "") << fen;
}

TEST(Fen, LaysOutTheBoardFromTheMoversSide) {
    testing::SetUp("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    EXPECT_EQ(EngineColor, 2);
    EXPECT_EQ(Board[119 - 25], OppKing);  // e1 seen from Black
    EXPECT_EQ(Board[119 - 35], OppPawn);
    EXPECT_EQ(Board[119 - 95], OwnKing);
    EXPECT_EQ(EngineMayCastle, 0);
    testing::SetUp("r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1");
    EXPECT_EQ(EngineMayCastle, 1);
    testing::SetUp("r3k2r/8/8/8/8/8/8/R3K2R w k - 0 1");
    EXPECT_EQ(EngineMayCastle, 0);
    testing::SetUp("r3k2r/8/8/8/8/8/8/R3K2R b k");
    EXPECT_EQ(EngineMayCastle, 1);
}

}  // namespace
}  // namespace tess
