// The strong search's margins, depth limits and reductions: one list, read
// as compile-time constants by the search in the normal build and as
// variables in the tuning build (TESSALINE_TUNE, `make TUNE=1`), where a
// testing framework's SPSA sets them as UCI spin options.
//
// Each entry is X(name, value, min, max, step): the step is SPSA's final
// perturbation (OpenBench's c_end), about a twentieth of the range.
#pragma once

#include <span>
#include <string_view>

namespace tess::strong {

// clang-format off
#define TESSALINE_STRONG_TUNABLES(X)                                          \
    /* Aspiration windows start this wide either side of the last score, */  \
    /* from this iteration on. */                                            \
    X(AspirationDelta,          16,    4,    64,    3)                       \
    X(AspirationDepth,           4,    2,     8,    1)                       \
    /* Pruning before the moves: reverse futility, razoring, null move. */   \
    X(ReverseFutilityDepth,      8,    4,    12,    1)                       \
    X(ReverseFutilityMargin,    80,   30,   160,    8)                       \
    X(NullMoveDepth,             3,    1,     6,    1)                       \
    X(RazorMargin,             300,  100,   600,   25)                       \
    /* Pruning of late quiet moves and of losing exchanges. */               \
    X(FutilityDepth,             8,    4,    12,    1)                       \
    X(FutilityBase,            100,   30,   200,   10)                       \
    X(FutilityPerDepth,         90,   30,   180,    8)                       \
    X(LateMovePruningDepth,      8,    4,    12,    1)                       \
    X(SeeQuietDepth,             8,    4,    12,    1)                       \
    X(SeeQuietMargin,           50,   10,   120,    6)                       \
    X(SeeCaptureDepth,           6,    3,    10,    1)                       \
    X(SeeCaptureMargin,         90,   30,   180,    8)                       \
    /* Late move reductions, from ReductionDepth: the base and divisor of */ \
    /* the logarithmic table, in hundredths, and the history's share. */     \
    X(ReductionDepth,            3,    2,     5,    1)                       \
    X(ReductionBase,            75,    0,   150,    8)                       \
    X(ReductionDivisor,        225,  150,   350,   12)                       \
    X(HistoryReductionDivisor, 8192, 2048, 16384, 700)                       \
    /* Nodes without a table move search one ply shallower from here. */     \
    X(InternalReductionDepth,    4,    2,     8,    1)                       \
    X(QuiesceFutilityMargin,   150,   50,   300,   15)                       \
    /* Singular extensions: from this depth, a table move whose stored */    \
    /* lower bound is at most this many plies shallower is tested against */ \
    /* its alternatives, searched to half depth below its score less */      \
    /* SingularMarginPerDepth per ply. */                                    \
    X(SingularDepth,             7,    4,    10,    1)                       \
    X(SingularTableDepthGap,     3,    1,     5,    1)                       \
    X(SingularMarginPerDepth,    2,    1,     6,    1)
// clang-format on

#ifdef TESSALINE_TUNE
#define TESSALINE_TUNABLE_DECLARE(name, value, low, high, step) inline int name = value;
#else
#define TESSALINE_TUNABLE_DECLARE(name, value, low, high, step) constexpr int name = value;
#endif
TESSALINE_STRONG_TUNABLES(TESSALINE_TUNABLE_DECLARE)
#undef TESSALINE_TUNABLE_DECLARE

// Whether this build lets the tunables be set.
#ifdef TESSALINE_TUNE
constexpr bool TuningBuild = true;
#else
constexpr bool TuningBuild = false;
#endif

// SPSA's final learning rate (OpenBench's r_end), the same for every entry.
constexpr double TunableRateEnd = 0.002;

// An entry of the list as the front ends see it. value points at the
// variable in the tuning build, at a constant's copy in the normal one.
struct Tunable {
    const char* name;
    const int* value;
    int defaultValue;
    int min;
    int max;
    int step;
};

// Every entry, in the list's order.
std::span<const Tunable> Tunables();
// Sets the entry of that name (any case) to value clamped to its range;
// false when there is none, or this is not the tuning build. Only between
// searches.
bool SetTunable(std::string_view name, int value);

}  // namespace tess::strong
