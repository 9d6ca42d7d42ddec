// Move text and the history of game positions as text signatures.
#pragma once

#include <array>

namespace tess {

constexpr int SignatureSize = 80;
constexpr int MaxSignatures = 500;
constexpr int RepetitionWindow = 31;

inline namespace notation_state {
// Entries 1..500 hold the stored signatures, oldest first (501 is scratch).
inline std::array<std::array<char, SignatureSize>, MaxSignatures + 2> SignatureHistory{};
inline int SignatureCount = 0;
}  // namespace notation_state

// Text of a move for the current EngineColor ("e2e4", "?" for from 0); a
// static buffer that the next call overwrites.
const char* MoveToText(int from, int to);
// Writes the signature of the current Board into out (80 characters).
void PositionSignature(char* out);
void AppendSignature();
// 1 when the current Board equals one of the 31 entries below the newest.
int IsRepetition();

}  // namespace tess
