// The positions of a game as text signatures, oldest first: for take-back
// and for the game's repetitions.
#pragma once

#include <array>

#include "board/movetext.hpp"
#include "board/position.hpp"

namespace tess {

constexpr int MaxSignatures = 500;
// Earlier positions a repetition is looked for among.
constexpr int RepetitionWindow = 31;

class GameHistory {
  public:
    // Stores the signature of pos (the oldest drops out beyond 500).
    void Append(const Position& pos);
    // Forgets the newest count entries (never below none).
    void DropNewest(int count);
    // True when pos equals one of the 31 entries below the newest. The
    // newest is the position before the engine's move; no single engine
    // move can bring it back, so it is not compared.
    bool Repeats(const Position& pos) const;
    // Entries 1..Count(), oldest first.
    int Count() const { return count_; }
    const char* Entry(int i) const { return entries_[i].data(); }
    void Clear() { count_ = 0; }

  private:
    // Entries 1..500 hold the stored signatures (501 is scratch).
    std::array<std::array<char, SignatureSize>, MaxSignatures + 2> entries_{};
    int count_ = 0;
};

}  // namespace tess
