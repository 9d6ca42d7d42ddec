// A pair of evaluation values, one for the middlegame and one for the
// endgame; the evaluation adds them up separately and blends the two sums
// by the game phase at the end.
#pragma once

namespace tess::strong {

struct Score {
    int mg = 0;
    int eg = 0;

    constexpr Score& operator+=(Score o) {
        mg += o.mg;
        eg += o.eg;
        return *this;
    }
    constexpr Score& operator-=(Score o) {
        mg -= o.mg;
        eg -= o.eg;
        return *this;
    }
    constexpr bool operator==(const Score&) const = default;
};

// The score worth mg in the middlegame and eg in the endgame.
constexpr Score S(int mg, int eg) { return Score{mg, eg}; }

constexpr int MgOf(Score s) { return s.mg; }
constexpr int EgOf(Score s) { return s.eg; }

constexpr Score operator+(Score a, Score b) { return {a.mg + b.mg, a.eg + b.eg}; }
constexpr Score operator-(Score a, Score b) { return {a.mg - b.mg, a.eg - b.eg}; }
constexpr Score operator-(Score a) { return {-a.mg, -a.eg}; }
constexpr Score operator*(Score a, int k) { return {a.mg * k, a.eg * k}; }
constexpr Score operator*(int k, Score a) { return a * k; }

}  // namespace tess::strong
