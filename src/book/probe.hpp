// Choosing a book move at random among the records of the current position.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.hpp"
#include "board/position.hpp"

namespace tess {

constexpr int MaxBookCandidates = 65536;
// A position recorded fewer times than this is a miss.
constexpr int MinBookMatches = 3;
// The random generator is seeded with the calendar time modulo this.
constexpr unsigned BookSeedModulus = 32761;

inline namespace book_state {
// 2 at start, lowered by each miss; 0 switches the book off.
inline int BookLife = 2;
// Moves recorded for the probed position, in file order.
inline std::array<Move, MaxBookCandidates> BookCandidates{};
inline int BookCandidateCount = 0;
// State of the book's pseudo-random generator.
inline std::uint32_t BookRandomState = 1;
}  // namespace book_state

// 1 and move set to a book move picked at random among the records of the
// position (each record counts once), or 0 with move unchanged.
int ProbeBook(Position& pos, Move& move);
// ProbeBook with the generator seeded by seed instead of the clock.
int ProbeBookSeeded(Position& pos, unsigned seed, Move& move);

// The book's generator: the portable C library one, yielding 0 to 32767.
void SeedBookRandom(unsigned seed);
int NextBookRandom();

// BookLife back to 2, no candidates.
void ResetBookState();

}  // namespace tess
