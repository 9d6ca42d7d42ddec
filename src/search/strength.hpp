// Playing strength below the engine's full strength, by rating.
//
// A weaker level thinks less (a node budget per move that shrinks
// geometrically as the rating drops, fitted at points of the scale by
// matches against a rated opponent) and now and then plays a move that is
// not the best: it searches a few lines, and picks one of the others when
// its score is within a spread of the best line's. Both the spread and the
// chance grow as the level drops, so a weak level plays plausible second
// choices, never a move its own search sees losing much more.
#pragma once

#include <cstdint>
#include <random>

#include "board/board.hpp"
#include "search/limits.hpp"

namespace tess {

// The rating scale of the levels. At MaxLevelElo the engine plays at full
// strength.
constexpr int MinLevelElo = 800;
constexpr int MaxLevelElo = 1900;

struct StrengthLevel {
    // The rating asked for, within MinLevelElo .. MaxLevelElo.
    int elo = MaxLevelElo;
    // Nodes a move may search (0: no limit).
    std::int64_t nodes = 0;
    // Lines searched in each iteration (MultiPV).
    int lines = 1;
    // How far below the best line's score (the engine's units) a line may
    // be and still be chosen.
    int spread = 0;
    // Chance in a thousand that a line other than the best is considered.
    int chance = 0;

    bool Full() const { return nodes == 0 && lines == 1; }
};

// The level of a rating (clamped to the scale).
StrengthLevel LevelForElo(int elo);

// Limits request to the level: the node budget (the smaller of the two when
// the request has one) and at least the level's lines.
void LimitRequest(const StrengthLevel& level, SearchRequest& request);

// The line the level plays from a search's result: the best line, or now
// and then another line within the spread. random is the level's own
// generator. A result without lines gives its best move and line.
RootLine ChooseLevelLine(const StrengthLevel& level, const SearchResult& result,
                         std::mt19937& random);

}  // namespace tess
