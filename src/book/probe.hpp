// Choosing a book move at random among the records of the current position.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.hpp"
#include "board/position.hpp"
#include "book/location.hpp"

namespace tess {

constexpr int MaxBookCandidates = 65536;
// A position recorded fewer times than this is a miss.
constexpr int MinBookMatches = 3;
// The random generator is seeded with the calendar time modulo this.
constexpr unsigned BookSeedModulus = 32761;

// The book of one game: its files, how long it lives, and its random
// generator (the portable C library one, yielding 0 to 32767).
class BookState {
  public:
    // Where the compiled books are read from.
    BookFiles Files;
    // 2 at start, lowered by each miss; 0 switches the book off.
    int BookLife = 2;

    // The book's fresh life for the next game, on the same files.
    void NewGame() {
        BookLife = BookState{}.BookLife;
        random_ = BookState{}.random_;
    }

    // 1 and move set to a book move picked at random among the records of
    // the position (each record counts once), or 0 with move unchanged.
    int Probe(Position& pos, Move& move);
    // Probe with the generator seeded by seed instead of the clock.
    int ProbeSeeded(Position& pos, unsigned seed, Move& move);

    void SeedRandom(unsigned seed) { random_ = seed; }
    int NextRandom();

  private:
    std::uint32_t random_ = 1;
};

}  // namespace tess
