// The history of game positions as text signatures, for take-back and for
// the game's repetitions.
#pragma once

#include <array>

#include "board/movetext.hpp"

namespace tess {

constexpr int MaxSignatures = 500;
constexpr int RepetitionWindow = 31;

inline namespace history_state {
// Entries 1..500 hold the stored signatures, oldest first (501 is scratch).
inline std::array<std::array<char, SignatureSize>, MaxSignatures + 2> SignatureHistory{};
inline int SignatureCount = 0;
}  // namespace history_state

// Stores the signature of the current Board (the oldest drops out at 500).
void AppendSignature();
// 1 when the current Board equals one of the 31 entries below the newest.
int IsRepetition();

}  // namespace tess
