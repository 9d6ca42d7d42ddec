// The tuned weights as the tuner numbers them, and the counting of their
// uses.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "strong/eval.hpp"
#include "strong/weights.hpp"

namespace tess::strong {

namespace {

// A group points at the weights' own storage instead of copying them. Count depends on this, as it
// recognises a weight by its address.
template <std::size_t N>
constexpr WeightGroup Group(const char* name, const std::array<Score, N>& values) {
    return {name, values.data(), static_cast<int>(N)};
}

// A lone weight is a group of one. The reference must be to a lasting object, since its address is
// kept.
constexpr WeightGroup Group(const char* name, const Score& value) { return {name, &value, 1}; }

// The rows of four lie one after another, so the whole half table is reached from its first row as
// 32 values.
constexpr WeightGroup Group(const char* name, const HalfTable& half) {
    return {name, half[0].data(), RankCount * 4};
}

// In the order weights.hpp writes them.
const std::array<WeightGroup, 44> Groups = {
    Group("PieceValue", PieceValue),
    Group("PawnHalf", PawnHalf),
    Group("KnightHalf", KnightHalf),
    Group("BishopHalf", BishopHalf),
    Group("RookHalf", RookHalf),
    Group("QueenHalf", QueenHalf),
    Group("KingHalf", KingHalf),
    Group("KnightMobility", KnightMobility),
    Group("BishopMobility", BishopMobility),
    Group("RookMobility", RookMobility),
    Group("QueenMobility", QueenMobility),
    Group("PassedPawn", PassedPawn),
    Group("PassedSafeAdvance", PassedSafeAdvance),
    Group("PassedBlocked", PassedBlocked),
    Group("PassedFreePath", PassedFreePath),
    Group("IsolatedPawn", IsolatedPawn),
    Group("DoubledPawn", DoubledPawn),
    Group("BackwardPawn", BackwardPawn),
    Group("PhalanxPawn", PhalanxPawn),
    Group("SupportedPawn", SupportedPawn),
    Group("KingDanger", KingDanger),
    Group("ShieldPawn", ShieldPawn),
    Group("ShieldMissing", ShieldMissing),
    Group("KingPawnDistance", KingPawnDistance),
    Group("StormFree", StormFree),
    Group("StormBlocked", StormBlocked),
    Group("BishopPair", BishopPair),
    Group("BishopPawnSameColor", BishopPawnSameColor),
    Group("KnightOutpost", KnightOutpost),
    Group("BishopOutpost", BishopOutpost),
    Group("MinorBehindPawn", MinorBehindPawn),
    Group("RookOpenFile", RookOpenFile),
    Group("RookHalfOpenFile", RookHalfOpenFile),
    Group("RookOnSeventh", RookOnSeventh),
    Group("QueenOpenFile", QueenOpenFile),
    Group("QueenHalfOpenFile", QueenHalfOpenFile),
    Group("ThreatByPawn", ThreatByPawn),
    Group("ThreatByMinor", ThreatByMinor),
    Group("ThreatByRook", ThreatByRook),
    Group("Hanging", Hanging),
    Group("ThreatByKing", ThreatByKing),
    Group("ThreatByPawnPush", ThreatByPawnPush),
    Group("Space", Space),
    Group("Tempo", Tempo),
};

// The first placement group (the pawn's); the others follow by piece type.
constexpr int FirstPlacementGroup = 1;

// Gives each group the number of its first weight by a running total. The pawn placements start
// right after the piece values, and the knight's 32 numbers later.
struct Numbering {
    std::array<int, Groups.size()> first{};
    int total = 0;
    Numbering() {
        for (std::size_t g = 0; g < Groups.size(); ++g) {
            first[g] = total;
            total += Groups[g].count;
        }
    }
};

// Built on the first call and kept for the rest of the program.
const Numbering& Numbers() {
    static const Numbering numbers;
    return numbers;
}

}  // namespace

std::span<const WeightGroup> TunedWeightGroups() { return Groups; }

int TunedWeightCount() { return Numbers().total; }

void EvalTrace::Count(const Score* weight, int count) {
    // std::less orders pointers into different arrays consistently, which the plain < operator
    // does not promise.
    const std::less<const Score*> before;
    for (std::size_t g = 0; g < Groups.size(); ++g) {
        const WeightGroup& group = Groups[g];
        // The range is half-open: the address just past a group's last value does not belong to
        // it.
        if (!before(weight, group.values) && before(weight, group.values + group.count)) {
            uses[static_cast<std::size_t>(Numbers().first[g] + (weight - group.values))] += count;
            return;
        }
    }
    std::fprintf(stderr, "evaluation trace: a weight that is not tuned was counted\n");
    std::abort();
}

void EvalTrace::CountPlacement(PieceType t, Square square, int count) {
    const int file = FileOf(square);
    // Files mirror about the centre, so e to h fold onto d to a. Both b2 and g2 give 1 * 4 + 1 =
    // 5.
    const int half = RankOf(square) * 4 + std::min(file, FileCount - 1 - file);
    // Adding t picks the group, so the placement groups must stay in piece type order, with the
    // pawn as type 0.
    uses[static_cast<std::size_t>(Numbers().first[FirstPlacementGroup + t] + half)] += count;
}

}  // namespace tess::strong
