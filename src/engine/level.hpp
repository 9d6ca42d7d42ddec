// The engine's playing levels by rating, from the weakest to full strength.
//
// Up to ClassicTopElo a level is the classic search's (search/strength.hpp):
// its ratings were fitted by matches and stay as they are; at ClassicTopElo
// itself the classic search plays unhindered. Above it the strong search
// plays, held back the way a player of that rating falls short of a strong
// engine rather than by blunders: it thinks a number of nodes a move that
// grows with the rating, keeps a few lines, and plays one of the lines whose
// score is within a margin of the best, chosen at random with a weight that
// falls as the score does. The margin narrows and the lines thin out as the
// rating rises. At TopLevelElo, the rating the strong search's full strength
// measured, nothing is held back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/request.hpp"
#include "search/strength.hpp"

namespace tess {

// The classic search's top level, and the top of the whole scale: full
// strength, on Stockfish 15.1's UCI_Elo scale at 10 seconds and 0.1 a move
// (see the README's calibration table).
constexpr int ClassicTopElo = MaxLevelElo;
constexpr int TopLevelElo = 2450;

// The search a level plays: the one chosen (full strength), or the one of
// its rating.
enum class LevelSearch { Chosen, Classic, Strong };

// How the strong search is held back.
struct StrongLevel {
    // Nodes a move may search (0: no limit).
    std::int64_t nodes = 0;
    // Lines searched in each iteration (MultiPV).
    int lines = 1;
    // How far below the best line's score (centipawns) a line may be and
    // still be played.
    int margin = 0;
    // The weight of a line within the margin is exp(-(best - score) / T),
    // T in centipawns: a line a T below the best is played e times less
    // often than it.
    int temperature = 1;

    bool operator==(const StrongLevel&) const = default;
};

struct PlayingLevel {
    // The rating asked for, within MinLevelElo .. TopLevelElo.
    int elo = TopLevelElo;
    LevelSearch search = LevelSearch::Chosen;
    // The classic search's level (search == Classic).
    StrengthLevel classic;
    // The strong search's (search == Strong).
    StrongLevel strong;

    // Full strength: the search chosen plays unhindered.
    bool Full() const { return search == LevelSearch::Chosen; }
    // The level sets no limits of its own, so it may think on the
    // opponent's time: full strength, or the classic search's top.
    bool Unlimited() const {
        return Full() || (search == LevelSearch::Classic && classic.Full());
    }
};

// The level of a rating (clamped to MinLevelElo .. TopLevelElo).
PlayingLevel LevelOfRating(int elo);

// The line of lines (an iteration's, best first) a strong level plays: its
// index. The best line when there is one line, when the best line is a
// mate for either side, or when no other line is within the margin; lines
// towards a mate for either side are never chosen instead. random is the
// level's own generator.
std::size_t ChooseStrongLine(const StrongLevel& level, const std::vector<EngineLine>& lines,
                             std::mt19937& random);

}  // namespace tess
