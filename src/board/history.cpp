// The game's positions as text signatures.
#include "board/history.hpp"

#include <algorithm>
#include <cstring>

namespace tess {

void GameHistory::Append(const Position& pos) {
    ++count_;
    PositionSignature(pos, entries_[count_].data());
    // The 501st signature is already in the scratch slot; moving entries 2..501 down one makes it
    // entry 500.
    if (count_ > MaxSignatures) {
        // Drop the oldest signature.
        for (int i = 1; i <= MaxSignatures; ++i) entries_[i] = entries_[i + 1];
        count_ = MaxSignatures;
    }
}

void GameHistory::DropNewest(int count) { count_ = std::max(0, count_ - count); }

bool GameHistory::Repeats(const Position& pos) const {
    char current[SignatureSize];
    PositionSignature(pos, current);
    // With count_ at 40 this compares entries 39 down to 9, 31 in all; slot 0 is never filled, so
    // a short history stops at 1.
    for (int i = count_ - 1; i >= count_ - RepetitionWindow && i >= 1; --i) {
        if (std::strcmp(current, entries_[i].data()) == 0) return true;
    }
    return false;
}

}  // namespace tess
