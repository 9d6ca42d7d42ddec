// The strong search's board: bitboards by colour and by piece type beside a
// mailbox, the game's state (side to move, castling rights, en passant,
// clocks) and the Zobrist key, with making and unmaking of moves.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "board/position.hpp"
#include "strong/attacks.hpp"
#include "strong/bitboard.hpp"
#include "strong/keys.hpp"
#include "strong/move.hpp"

namespace tess::strong {

// The standard start position.
inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The halfmove clock at which the fifty-move rule is reached.
constexpr int FiftyMoveLimit = 100;

// What MakeMove changes and UnmakeMove cannot work out: the state before
// the move.
struct Undo {
    Key key = 0;
    Piece captured = NoPiece;
    std::uint8_t castling = 0;
    Square enPassant = NoSquare;
    int halfmoveClock = 0;
};

class Board {
  public:
    // The start position.
    Board();

    // Sets up the position of a FEN (placement, side to move, then
    // optionally castling, en passant, halfmove clock and move number).
    // Returns "" on success, else what is wrong; the board is then
    // unchanged. The castling field may be the usual one or X-FEN (K, Q, k,
    // q name the outermost rook of that wing, a file letter A-H / a-h any
    // other rook), or Shredder-FEN (file letters only, "HAha"), so that any
    // Chess960 or Double Chess960 position can be given. Refused: bad field
    // syntax, one wing named twice, not exactly one king per side, more
    // than 16 pieces of a side, a pawn on the first or last rank, the side
    // not to move in check. Dropped without complaint (as a GUI may send
    // them): a castling right whose king is off its back rank or whose rook
    // is not there, an en-passant square that no pawn can just have passed.
    std::string FromFen(const std::string& fen);
    // The position as FEN, all six fields. Castling rights are written in
    // the usual letters where they are those of standard chess, else as
    // X-FEN (a file letter for a rook that is not the outermost one of its
    // wing), or with Shredder on request as file letters for every right;
    // both read back to the same rights.
    enum class CastlingNotation { XFen, Shredder };
    std::string ToFen(CastlingNotation notation = CastlingNotation::XFen) const;

    Color SideToMove() const { return side_; }
    // The piece on s, or NoPiece.
    Piece PieceOn(Square s) const { return mailbox_[s]; }
    // The squares of colour c's pieces / of the pieces of type t of both
    // colours / of colour c's pieces of type t.
    Bitboard Pieces(Color c) const { return byColor_[c]; }
    Bitboard Pieces(PieceType t) const { return byType_[t]; }
    Bitboard Pieces(Color c, PieceType t) const { return byColor_[c] & byType_[t]; }
    Bitboard Occupied() const { return byColor_[White] | byColor_[Black]; }
    // The square of colour c's king.
    Square KingSquare(Color c) const { return Lsb(Pieces(c, King)); }
    // The CastlingRight flags still held.
    std::uint8_t Castling() const { return castling_; }
    // For a right held: the square of its rook; the squares that must be
    // empty to castle (those the king and the rook cross or land on, but
    // for the two of them); the squares the king crosses or lands on, its
    // own excepted, which must not be attacked.
    Square CastlingRook(CastlingRight r) const { return castlingRook_[CastlingIndex(r)]; }
    Bitboard CastlingEmptySquares(CastlingRight r) const {
        return castlingEmpty_[CastlingIndex(r)];
    }
    Bitboard CastlingKingPath(CastlingRight r) const { return castlingKingPath_[CastlingIndex(r)]; }
    // Whether a right is held that standard chess does not have (its king
    // off the e-file or its rook off the corner): castling moves must then
    // be written in the Chess960 form to be read back unambiguously.
    bool HasChess960Castling() const;
    // The square a pawn has just passed with a double step, else NoSquare.
    Square EnPassant() const { return enPassant_; }
    int HalfmoveClock() const { return halfmoveClock_; }
    int FullmoveNumber() const { return fullmoveNumber_; }
    Key HashKey() const { return key_; }

    // The pieces of either colour that attack s with the given occupancy.
    Bitboard AttackersTo(Square s, Bitboard occupied) const;
    // Whether a piece of colour by attacks s.
    bool IsSquareAttacked(Square s, Color by) const;
    // The opponent pieces giving check to the side to move.
    Bitboard Checkers() const {
        return AttackersTo(KingSquare(side_), Occupied()) & Pieces(~side_);
    }
    // Whether the side to move is in check.
    bool InCheck() const { return IsSquareAttacked(KingSquare(side_), ~side_); }
    // Whether m, a legal move of the side to move, puts the other king in
    // check (directly, by a discovered line, by the rook of a castling, by
    // the piece a promotion makes or through the square an en-passant
    // capture empties), found without making the move.
    bool GivesCheck(Move m) const;

    // Plays m, a legal move of the side to move, filling undo.
    void MakeMove(Move m, Undo& undo);
    // Takes back m, the last move made, with the undo MakeMove filled.
    void UnmakeMove(Move m, const Undo& undo);
    // Passes the move to the other side (the side to move must not be in
    // check): the en-passant square lapses, the halfmove clock counts on.
    void MakeNullMove(Undo& undo);
    void UnmakeNullMove(const Undo& undo);

    // Whether two boards hold the same position, state and clocks.
    bool operator==(const Board&) const = default;

    // The key of the position worked out from nothing (MakeMove updates it
    // step by step).
    Key KeyFromScratch() const;

    // Whether the halfmove clock has reached the fifty-move rule's limit (a
    // mate given by the move that reaches it still counts: the caller's
    // test).
    bool FiftyMoveRuleReached() const { return halfmoveClock_ >= FiftyMoveLimit; }
    // Whether neither side has the material to mate: kings alone with at
    // most one minor piece, or with bishops only, all on one square colour.
    bool InsufficientMaterial() const;
    // How often this position occurred before: earlier holds the keys of
    // the game's earlier positions in order, the last one the position just
    // before this. Only positions since the last capture or pawn move with
    // the same side to move are compared.
    int RepetitionCount(std::span<const Key> earlier) const;

  private:
    // MakeMove and UnmakeMove for a move of colour Us.
    template <Color Us>
    void Make(Move m, Undo& undo);
    template <Color Us>
    void Unmake(Move m, const Undo& undo);

    // An empty board, White to move, no rights, clocks at their start.
    void Clear();
    // Grants colour c the right to castle with its rook on rook, on the
    // back rank beside c's king.
    void AddCastlingRight(Color c, Square rook);
    // Piece changes on the bitboards and the mailbox (the key is the
    // caller's): p placed on an empty s; the piece on s removed; the piece
    // on from moved to an empty to.
    void PutPiece(Piece p, Square s);
    void RemovePiece(Square s);
    void MovePiece(Square from, Square to);
    // The en-passant part of the key: the file's key when the side to move
    // has a pawn that attacks the en-passant square, else 0.
    Key EnPassantKey() const;

    std::array<Bitboard, ColorCount> byColor_{};
    std::array<Bitboard, PieceTypeCount> byType_{};
    std::array<Piece, SquareCount> mailbox_{};
    Color side_ = White;
    std::uint8_t castling_ = 0;
    // Fixed for the game when the FEN is read (by CastlingIndex): each
    // right's rook square, squares to be empty and king's path.
    std::array<Square, CastlingRightCount> castlingRook_{};
    std::array<Bitboard, CastlingRightCount> castlingEmpty_{};
    std::array<Bitboard, CastlingRightCount> castlingKingPath_{};
    // The rights kept by a move from or to each square: a king or rook
    // leaving its start square, or a rook taken there, loses its rights.
    std::array<std::uint8_t, SquareCount> castlingKept_{};
    Square enPassant_ = NoSquare;
    int halfmoveClock_ = 0;
    int fullmoveNumber_ = 1;
    Key key_ = 0;
};

// The classic board's position as a strong Board. pos must be a position
// the classic FEN reader accepts (as every legal game position is);
// otherwise the start position is returned.
Board FromPosition(const Position& pos);

}  // namespace tess::strong
