// Choosing a book move at random among the records of the current position.
#pragma once

#include <array>

#include "board/board.hpp"

namespace tess {

constexpr int MaxBookCandidates = 65536;

inline namespace book_state {
// 2 at start, lowered by each miss; 0 switches the book off.
inline int BookLife = 2;
// Moves recorded for the probed position, in file order.
inline std::array<Move, MaxBookCandidates> BookCandidates{};
inline int BookCandidateCount = 0;
}  // namespace book_state

// 1 and ChosenMove set to a book move, or 0.
int ProbeBook();

}  // namespace tess
