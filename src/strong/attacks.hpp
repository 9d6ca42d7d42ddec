// Attack sets of the strong search's board: leaper tables, slider attacks
// through magic bitboards, and the lines and segments between squares.
#pragma once

#include <array>
#include <cstdint>

#include "strong/bitboard.hpp"

namespace tess::strong {

// Slots of the rook and bishop attack tables: for each square, one slot per
// subset of its relevant occupancy mask (2^bits of the mask), summed.
constexpr int RookAttackSlots = 102400;
constexpr int BishopAttackSlots = 5248;

// How one square finds a slider's attacks: the occupied squares that matter
// (mask, edges left out) multiplied by the magic number give, in their top
// bits (shift), an index into the square's block of the attack table, which
// starts at offset.
struct SliderMagic {
    Bitboard mask = 0;
    Bitboard magic = 0;
    std::uint32_t offset = 0;
    std::uint32_t shift = 0;

    // The slot of this square's block for an occupancy.
    std::uint32_t Index(Bitboard occupied) const {
        return offset + static_cast<std::uint32_t>(((occupied & mask) * magic) >> shift);
    }
};

// Every attack table, built once when the program starts and read-only
// afterwards.
struct AttackTables {
    AttackTables();

    // The squares a king / knight on a square attacks.
    std::array<Bitboard, SquareCount> king{};
    std::array<Bitboard, SquareCount> knight{};
    // The squares a pawn of a colour on a square attacks (diagonally forward).
    std::array<std::array<Bitboard, SquareCount>, ColorCount> pawn{};
    // The squares strictly between two squares on one rank, file or diagonal;
    // empty for squares not so aligned.
    std::array<std::array<Bitboard, SquareCount>, SquareCount> between{};
    // The whole rank, file or diagonal through two aligned squares, edge to
    // edge; empty for squares not aligned (and for a square with itself).
    std::array<std::array<Bitboard, SquareCount>, SquareCount> line{};
    // Per square, how its rook / bishop attacks are looked up.
    std::array<SliderMagic, SquareCount> rookMagic{};
    std::array<SliderMagic, SquareCount> bishopMagic{};
    // The rook / bishop attacks for each square and relevant occupancy.
    std::array<Bitboard, RookAttackSlots> rookAttacks{};
    std::array<Bitboard, BishopAttackSlots> bishopAttacks{};
};

// The program's attack tables.
extern const AttackTables Attacks;

// The squares a king on s attacks.
inline Bitboard KingAttacks(Square s) { return Attacks.king[s]; }
// The squares a knight on s attacks.
inline Bitboard KnightAttacks(Square s) { return Attacks.knight[s]; }
// The squares a pawn of colour c on s attacks.
inline Bitboard PawnAttacks(Color c, Square s) { return Attacks.pawn[c][s]; }
// The squares a bishop on s attacks with the given squares occupied.
inline Bitboard BishopAttacks(Square s, Bitboard occupied) {
    return Attacks.bishopAttacks[Attacks.bishopMagic[s].Index(occupied)];
}
// The squares a rook on s attacks with the given squares occupied.
inline Bitboard RookAttacks(Square s, Bitboard occupied) {
    return Attacks.rookAttacks[Attacks.rookMagic[s].Index(occupied)];
}
// The squares a queen on s attacks with the given squares occupied.
inline Bitboard QueenAttacks(Square s, Bitboard occupied) {
    return BishopAttacks(s, occupied) | RookAttacks(s, occupied);
}
// The squares strictly between a and b when aligned, else none.
inline Bitboard Between(Square a, Square b) { return Attacks.between[a][b]; }
// The full line through a and b when aligned, else none.
inline Bitboard Line(Square a, Square b) { return Attacks.line[a][b]; }

// The squares a piece of type t (not a pawn) on s attacks.
inline Bitboard PieceAttacks(PieceType t, Square s, Bitboard occupied) {
    switch (t) {
    case Knight: return KnightAttacks(s);
    case Bishop: return BishopAttacks(s, occupied);
    case Rook: return RookAttacks(s, occupied);
    case Queen: return QueenAttacks(s, occupied);
    case King: return KingAttacks(s);
    default: return 0;
    }
}

// The squares a rook (orthogonal) or bishop (diagonal) on s attacks, walking
// each ray until the edge or the first occupied square; slow, for building
// tables and checking them.
Bitboard SlidingAttacks(PieceType slider, Square s, Bitboard occupied);

}  // namespace tess::strong
