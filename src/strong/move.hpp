// The strong search's 16-bit move and its text.
#pragma once

#include <cstdint>
#include <string>

#include "strong/bitboard.hpp"

namespace tess::strong {

// What kind of move a Move is, in its top four bits. Bit 2 marks a capture,
// bit 3 a promotion; the two low bits of a promotion give its piece
// (knight, bishop, rook, queen).
enum MoveFlag : std::uint16_t {
    QuietFlag = 0,
    DoublePushFlag = 1,
    ShortCastleFlag = 2,
    LongCastleFlag = 3,
    CaptureFlag = 4,
    EnPassantFlag = 5,
    PromotionFlag = 8,
    PromotionCaptureFlag = 12,
};

// The files the king and the rook end on after castling, by wing: the same
// in standard chess and in Chess960.
constexpr int ShortCastleKingFile = 6, ShortCastleRookFile = 5;
constexpr int LongCastleKingFile = 2, LongCastleRookFile = 3;

// A move in 16 bits: from square in bits 0-5, to square in bits 6-11, the
// MoveFlag in bits 12-15. Castling is written as the king taking its own
// rook (from the king's square to the castling rook's), so that one form
// carries standard and Chess960 castling alike, even where the king starts
// on its destination; the flag gives the wing. The value 0 (a1 to a1) is no
// move.
class Move {
  public:
    constexpr Move() = default;
    constexpr Move(Square from, Square to, std::uint16_t flag)
        : bits_(static_cast<std::uint16_t>(from | (to << 6) | (flag << 12))) {}
    // A promotion to piece type t (Knight .. Queen), capturing or not.
    static constexpr Move Promotion(Square from, Square to, PieceType t, bool capture) {
        const std::uint16_t base = capture ? PromotionCaptureFlag : PromotionFlag;
        return Move(from, to, static_cast<std::uint16_t>(base | (t - Knight)));
    }
    // Castling of the king on king with the rook on rook (same rank); the
    // rook's side of the king gives the wing.
    static constexpr Move Castling(Square king, Square rook) {
        return Move(king, rook, rook > king ? ShortCastleFlag : LongCastleFlag);
    }

    // The parts of the move: squares, flag, and what the flag says.
    constexpr Square From() const { return bits_ & 63; }
    constexpr Square To() const { return (bits_ >> 6) & 63; }
    constexpr std::uint16_t Flag() const { return bits_ >> 12; }
    constexpr bool IsCapture() const { return (Flag() & CaptureFlag) != 0; }
    constexpr bool IsPromotion() const { return (Flag() & PromotionFlag) != 0; }
    constexpr bool IsCastling() const {
        return Flag() == ShortCastleFlag || Flag() == LongCastleFlag;
    }
    // The square the moving piece ends on: To(), except for castling, where
    // it is the king's destination (the g- or c-file of its rank).
    constexpr Square Destination() const {
        if (!IsCastling()) return To();
        const int file = Flag() == ShortCastleFlag ? ShortCastleKingFile : LongCastleKingFile;
        return SquareAt(file, RankOf(From()));
    }
    // Where the rook of a castling move ends (only for castling).
    constexpr Square CastlingRookDestination() const {
        const int file = Flag() == ShortCastleFlag ? ShortCastleRookFile : LongCastleRookFile;
        return SquareAt(file, RankOf(From()));
    }
    // The piece type a promotion makes (only for promotions).
    constexpr PieceType PromotionType() const {
        return static_cast<PieceType>(Knight + (Flag() & 3));
    }
    constexpr std::uint16_t Bits() const { return bits_; }
    // The move whose Bits are bits.
    static constexpr Move FromBits(std::uint16_t bits) {
        Move m;
        m.bits_ = bits;
        return m;
    }
    constexpr bool operator==(const Move&) const = default;
    explicit constexpr operator bool() const { return bits_ != 0; }

  private:
    std::uint16_t bits_ = 0;
};

// Moves in the long algebraic form of the UCI protocol: "e2e4", "e7e8q";
// "0000" for no move. Castling is written as the king's move to its
// destination ("e1g1") in the standard form, as the king taking its own rook
// ("e1h1") in the Chess960 form. Where the king does not move (a Chess960
// king already on its destination) the standard form would name no move,
// and the Chess960 form is written in both.
std::string MoveText(Move m, bool chess960 = false);

// Castling as algebraic notation writes it, "O-O" or "O-O-O" (xboard's form
// for Chess960 castling); m must be a castling move.
std::string CastlingText(Move m);

// The text "a1" .. "h8" of a square.
std::string SquareText(Square s);

}  // namespace tess::strong
