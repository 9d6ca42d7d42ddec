// Zobrist keys of the strong search's board. A position's key is the XOR of
// one number per piece on its square, one per castling-rights set (which
// rook a right uses is fixed for a whole game, so the set alone tells
// positions apart, in Chess960 as in standard chess), one for
// the en-passant file when a capture there is possible, and one when Black
// is to move.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "strong/bitboard.hpp"

namespace tess::strong {

using Key = std::uint64_t;

// The castling rights as four flags.
enum CastlingRight : std::uint8_t {
    WhiteShort = 1,
    WhiteLong = 2,
    BlackShort = 4,
    BlackLong = 8,
};
constexpr int CastlingSetCount = 16;
constexpr int CastlingRightCount = 4;
constexpr std::uint8_t AllCastling = WhiteShort | WhiteLong | BlackShort | BlackLong;

// The right of colour c on the short (king's) or long (queen's) wing.
constexpr CastlingRight CastlingRightOf(Color c, bool shortSide) {
    return static_cast<CastlingRight>((shortSide ? WhiteShort : WhiteLong) << (c == White ? 0 : 2));
}
// Both rights of colour c.
constexpr std::uint8_t CastlingRightsOf(Color c) {
    return CastlingRightOf(c, true) | CastlingRightOf(c, false);
}
// The place 0 .. 3 of one right among the four (the order of the flags).
constexpr int CastlingIndex(CastlingRight r) { return std::countr_zero(static_cast<unsigned>(r)); }

namespace keys_detail {

// Seed of the key numbers; fixed so that keys are equal on every run and in
// every build.
constexpr std::uint64_t KeySeed = 0x7E55A11E5EED0001ULL;

// The n-th number of the splitmix64 sequence from seed.
constexpr std::uint64_t SplitMix(std::uint64_t seed, std::uint64_t n) {
    std::uint64_t z = seed + (n + 1) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Where each group of keys starts in the sequence.
constexpr int PieceSquareFirst = 0;
constexpr int CastlingFirst = PieceIndexCount * SquareCount;
constexpr int EnPassantFirst = CastlingFirst + CastlingSetCount;
constexpr int SideFirst = EnPassantFirst + FileCount;

}  // namespace keys_detail

// The key of each piece (by its index, gaps included) on each square.
inline constexpr auto PieceSquareKeys = [] {
    std::array<std::array<Key, SquareCount>, PieceIndexCount> k{};
    for (int p = 0; p < PieceIndexCount; ++p)
        for (int s = 0; s < SquareCount; ++s)
            k[p][s] = keys_detail::SplitMix(keys_detail::KeySeed,
                                            keys_detail::PieceSquareFirst + p * SquareCount + s);
    return k;
}();

// The key of each set of castling rights (the empty set has key 0).
inline constexpr auto CastlingKeys = [] {
    std::array<Key, CastlingSetCount> k{};
    for (int c = 1; c < CastlingSetCount; ++c)
        k[c] = keys_detail::SplitMix(keys_detail::KeySeed, keys_detail::CastlingFirst + c);
    return k;
}();

// The key of an en-passant square's file.
inline constexpr auto EnPassantKeys = [] {
    std::array<Key, FileCount> k{};
    for (int f = 0; f < FileCount; ++f)
        k[f] = keys_detail::SplitMix(keys_detail::KeySeed, keys_detail::EnPassantFirst + f);
    return k;
}();

// Present in the key when Black is to move.
inline constexpr Key BlackToMoveKey =
    keys_detail::SplitMix(keys_detail::KeySeed, keys_detail::SideFirst);

}  // namespace tess::strong
