// The engine-relative board, piece codes, piece lists and castling.
//
// The board is always seen from the engine's side. It is an array of 144
// cells; the playing cell of rank r (0-7, counted from the engine's back rank)
// and file f (0-7, counted from the engine's left) is 10*(r+2) + (f+1), so the
// 64 playing cells are 21-28, 31-38, ..., 91-98. One rank towards the
// opponent adds 10, one file to the right adds 1. Two frame rows below and
// above and a frame column on each side hold OffBoard, so a single step of a
// knight, king or pawn from a playing cell always lands inside the array.
// When the engine plays Black the board is turned: each square's cell is 119
// minus its cell for White. Cells 129 and 131 hold Empty so that the engine
// castling codes (which double as cell indices) read as empty destinations.
#pragma once

#include <array>
#include <cstdint>

namespace tess {

using Square = int;

// Piece codes. Engine pieces carry OwnFlag (8), opponent pieces OppFlag (16).
// The two sides list their kinds in different orders; tables are indexed by
// the code itself, so no conversion between the orders exists.
enum PieceCode : int {
    Empty = 0,
    OwnRook = 9,
    OwnKnight = 10,
    OwnBishop = 11,
    OwnQueen = 12,
    OwnKing = 13,
    OwnPawn = 14,
    OppPawn = 17,
    OppRook = 18,
    OppKnight = 19,
    OppBishop = 20,
    OppQueen = 21,
    OppKing = 22,
    OffBoard = 128,
};
constexpr int OwnFlag = 8;
constexpr int OppFlag = 16;

// Castling codes: a castling move carries its code in both fields. Engine
// codes are above 128 (any move whose from exceeds 128 is engine castling).
enum CastlingCode : int {
    OppCastleBlackShort = 1,  // engine White: e8g8, king 95->97, rook 98->96
    OppCastleBlackLong = 2,   // engine White: e8c8, king 95->93, rook 91->94
    OppCastleWhiteShort = 3,  // engine Black: e1g1, king 94->92, rook 91->93
    OppCastleWhiteLong = 4,   // engine Black: e1c1, king 94->96, rook 98->95
    CastleWhiteShort = 129,   // engine White: e1g1, king 25->27, rook 28->26
    CastleWhiteLong = 130,    // engine White: e1c1, king 25->23, rook 21->24
    CastleBlackShort = 131,   // engine Black: e8g8, king 24->22, rook 21->23
    CastleBlackLong = 132,    // engine Black: e8c8, king 24->26, rook 28->25
};

constexpr bool IsOppCastling(int code) {
    return code >= OppCastleBlackShort && code <= OppCastleWhiteLong;
}
constexpr bool IsEngineCastling(int code) {
    return code >= CastleWhiteShort && code <= CastleBlackLong;
}

// One castling move, engine-relative: where king and rook start and land, in
// which games it occurs (the EngineColor under which the code is used), and
// whether it is the king-side one.
struct Castling {
    int kingFrom, kingTo, rookFrom, rookTo;
    int engineColor;
    bool kingSide;
};

// The castling table: every castling code's cells; all zero for a value that
// is no castling code. Making, testing, parsing and printing castling all
// read this one table.
constexpr Castling CastlingOf(int code) {
    switch (code) {
    case OppCastleBlackShort: return {95, 97, 98, 96, 1, true};
    case OppCastleBlackLong: return {95, 93, 91, 94, 1, false};
    case OppCastleWhiteShort: return {94, 92, 91, 93, 2, true};
    case OppCastleWhiteLong: return {94, 96, 98, 95, 2, false};
    case CastleWhiteShort: return {25, 27, 28, 26, 1, true};
    case CastleWhiteLong: return {25, 23, 21, 24, 1, false};
    case CastleBlackShort: return {24, 22, 21, 23, 2, true};
    case CastleBlackLong: return {24, 26, 28, 25, 2, false};
    default: return {0, 0, 0, 0, 0, false};
    }
}

// An opponent castling code (1-4) plus this is the engine's code of the same
// colour and wing (129-132): the book stores castling in the user's forms,
// which read as the opponent's codes.
constexpr int EngineCastlingLift = CastleWhiteShort - OppCastleBlackShort;

// The engine's castling code on one wing when it plays color (1 White).
constexpr int EngineCastling(int color, bool kingSide) {
    if (color == 1) return kingSide ? CastleWhiteShort : CastleWhiteLong;
    return kingSide ? CastleBlackShort : CastleBlackLong;
}

// A move: two playing squares, a castling code in both fields, or from 0 for
// "no move".
struct Move {
    int from = 0;
    int to = 0;
    friend bool operator==(const Move&, const Move&) = default;
};

constexpr int BoardCells = 144;
// The playing area runs from the engine's a-file corner to the opponent's
// h-file corner; the frame cells between ranks (29, 30, ..., 89, 90) lie
// inside this range and hold OffBoard.
constexpr int FirstPlayingCell = 21;
constexpr int LastPlayingCell = 98;
// True for the 64 cells of the playing area: columns 1-8 of rows 2-9.
constexpr bool IsPlayingCell(int cell) {
    return cell >= FirstPlayingCell && cell <= LastPlayingCell && cell % 10 >= 1 && cell % 10 <= 8;
}
// An engine pawn arriving above this cell (on the opponent's back rank)
// becomes a queen; an opponent pawn arriving below the other (on the
// engine's back rank) promotes.
constexpr int OwnPromotionAbove = 90;
constexpr int OppPromotionBelow = 29;
constexpr int PieceListSize = 17;  // 16 squares and the -1 terminator

constexpr bool IsOwn(int code) { return (code & OwnFlag) != 0; }
constexpr bool IsOpp(int code) { return (code & OppFlag) != 0; }

}  // namespace tess
