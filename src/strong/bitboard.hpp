// Bitboards of the strong search's board: colours, piece types, squares and
// the bit operations on sets of squares.
#pragma once

#include <bit>
#include <cstdint>

namespace tess::strong {

// A set of squares, one bit per square: bit 0 is a1, bit 7 h1, bit 56 a8,
// bit 63 h8 (square = 8 * rank + file, both counted from 0). Shifting left
// by 8 moves every square one rank up, towards Black's side.
using Bitboard = std::uint64_t;

// A square index 0 (a1) .. 63 (h8), or NoSquare.
using Square = int;

// Names of the squares, a1 = 0 rank by rank.
// clang-format off
enum SquareName : Square {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
    NoSquare
};
// clang-format on

constexpr int SquareCount = 64;
constexpr int FileCount = 8;
constexpr int RankCount = 8;

enum Color : std::uint8_t { White, Black };
constexpr int ColorCount = 2;

// The other colour.
constexpr Color operator~(Color c) { return static_cast<Color>(c ^ Black); }

enum PieceType : std::uint8_t { Pawn, Knight, Bishop, Rook, Queen, King, NoPieceType };
constexpr int PieceTypeCount = 6;

// A coloured piece: the colour in bit 3, the type in bits 0-2. NoPiece marks
// an empty square.
enum Piece : std::uint8_t {
    WhitePawn = 0,
    WhiteKnight,
    WhiteBishop,
    WhiteRook,
    WhiteQueen,
    WhiteKing,
    BlackPawn = 8,
    BlackKnight,
    BlackBishop,
    BlackRook,
    BlackQueen,
    BlackKing,
    NoPiece = 15
};
constexpr int PieceIndexCount = 16;

// The piece of colour c and type t.
constexpr Piece MakePiece(Color c, PieceType t) { return static_cast<Piece>((c << 3) | t); }
// The type of a piece (not NoPiece).
constexpr PieceType TypeOf(Piece p) { return static_cast<PieceType>(p & 7); }
// The colour of a piece (not NoPiece).
constexpr Color ColorOf(Piece p) { return static_cast<Color>(p >> 3); }

// The file 0 (a) .. 7 (h) of a square.
constexpr int FileOf(Square s) { return s & 7; }
// The rank 0 (first) .. 7 (eighth) of a square.
constexpr int RankOf(Square s) { return s >> 3; }
// The square on a file and rank.
constexpr Square SquareAt(int file, int rank) { return rank * 8 + file; }
// The same square seen from Black's side: rank r becomes rank 7 - r.
constexpr Square Flip(Square s) { return s ^ A8; }
// The rank of a square counted from colour c's side (0 = c's first rank).
constexpr int RelativeRank(Color c, Square s) { return c == White ? RankOf(s) : 7 - RankOf(s); }

constexpr Bitboard FileABits = 0x0101010101010101ULL;
constexpr Bitboard FileHBits = FileABits << 7;
constexpr Bitboard Rank1Bits = 0xFFULL;
constexpr Bitboard Rank8Bits = Rank1Bits << 56;
// The 32 light squares (h1 is light, a1 dark).
constexpr Bitboard LightSquares = 0x55AA55AA55AA55AAULL;

// The set holding only square s.
constexpr Bitboard BitOf(Square s) { return Bitboard{1} << s; }
// All squares of a file.
constexpr Bitboard FileBits(int file) { return FileABits << file; }
// All squares of a rank.
constexpr Bitboard RankBits(int rank) { return Rank1Bits << (8 * rank); }
// Rank r counted from colour c's side.
constexpr Bitboard RelativeRankBits(Color c, int r) { return RankBits(c == White ? r : 7 - r); }

// Whether square s is in b.
constexpr bool Contains(Bitboard b, Square s) { return (b >> s) & 1; }
// The number of squares in b.
constexpr int PopCount(Bitboard b) { return std::popcount(b); }
// Whether b holds two or more squares.
constexpr bool MoreThanOne(Bitboard b) { return (b & (b - 1)) != 0; }
// The lowest square in b, which must not be empty.
constexpr Square Lsb(Bitboard b) { return std::countr_zero(b); }
// Removes the lowest square from b (not empty) and returns it.
constexpr Square PopLsb(Bitboard& b) {
    const Square s = Lsb(b);
    b &= b - 1;
    return s;
}

// Compass steps on the square index; a step off the board is not an index.
enum Direction : int {
    North = 8,
    South = -8,
    East = 1,
    West = -1,
    NorthEast = 9,
    NorthWest = 7,
    SouthEast = -7,
    SouthWest = -9
};

// The forward step of colour c's pawns.
constexpr Direction PawnPush(Color c) { return c == White ? North : South; }

// Every square of b moved one step in direction D; squares leaving the board
// (also round the side) are dropped.
template <Direction D>
constexpr Bitboard Shift(Bitboard b) {
    if constexpr (D == North) {
        return b << 8;
    } else if constexpr (D == South) {
        return b >> 8;
    } else if constexpr (D == East) {
        return (b & ~FileHBits) << 1;
    } else if constexpr (D == West) {
        return (b & ~FileABits) >> 1;
    } else if constexpr (D == NorthEast) {
        return (b & ~FileHBits) << 9;
    } else if constexpr (D == NorthWest) {
        return (b & ~FileABits) << 7;
    } else if constexpr (D == SouthEast) {
        return (b & ~FileHBits) >> 7;
    } else {
        static_assert(D == SouthWest);
        return (b & ~FileABits) >> 9;
    }
}

}  // namespace tess::strong
