// Games of the strong search against itself, for the evaluation's training
// data: an opening from the book's games with a few random moves after it,
// then moves searched to a small node count, ended by the rules or
// adjudicated once the result is plain. Each game's positions worth
// learning from are kept with the search's score and the game's result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "strong/move.hpp"
#include "strong/position.hpp"
#include "strong/search.hpp"
#include "training/records.hpp"

namespace tess::strong {

// A small random number generator whose sequence is the same on every
// platform (SplitMix64).
class SplitMix {
  public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // A number in [0, bound), bound > 0.
    std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

  private:
    std::uint64_t state_;
};

// The seed of game index of a run seeded with seed: games of one run are
// independent of each other and of the order they are played in.
std::uint64_t GameSeed(std::uint64_t seed, std::uint64_t index);

// The book's games as move lists from the start position: a book file holds
// one move pair per line ("e2e4 e7e5", castling also as "O-O" / "O-O-O"),
// and "!" starts the next game. A line is read up to its first move that is
// not legal there; empty games are dropped.
std::vector<std::vector<Move>> ReadBookGames(std::string_view text);

struct SelfPlaySettings {
    // Nodes a move: no iteration starts once this many are searched, and a
    // search is cut at HardNodeFactor times as many.
    std::int64_t nodes = 5000;
    // Random moves played after the book's moves.
    int randomPlies = 4;
    // A game still going at this many plies (of the searched part) is a draw.
    int maxPlies = 400;
    // A side is adjudicated the winner once the score (White's view) has
    // been at least winScore for it on winPlies plies in a row (mates count).
    int winScore = 1000;
    int winPlies = 4;
    // A draw is adjudicated from ply drawFromPly of the searched part, once
    // the score has stayed within drawScore of 0 for drawPlies plies in a row.
    int drawFromPly = 80;
    int drawScore = 10;
    int drawPlies = 12;
};

constexpr std::int64_t HardNodeFactor = 8;

// Searches board (one thread) until an iteration ends past nodes, or cuts
// the search at HardNodeFactor times as many; earlier are the keys of the
// game's positions before it. Returns the move to play (none when there is
// no legal move) and its score for the side to move.
struct NodeSearchResult {
    Move best;
    int score = 0;
};
NodeSearchResult SearchToNodes(Searcher& searcher, const Board& board,
                               const std::vector<Key>& earlier, std::int64_t nodes);

// A position kept for training: its FEN and the search's score in
// centipawns from White's view.
struct TrainingPosition {
    std::string fen;
    int score = 0;
};

struct SelfPlayGame {
    // The result from White's view: 1, 0.5 or 0.
    double result = 0.5;
    // Plies played: the opening's and the searched ones.
    int openingPlies = 0;
    int searchedPlies = 0;
    // How it ended: "mate", "stalemate", "repetition", "fifty moves",
    // "material", "adjudicated win", "adjudicated draw", "move limit".
    std::string ending;
    // The searched positions worth learning from: not in check, the best
    // move neither a capture nor a promotion, the score no mate.
    std::vector<TrainingPosition> positions;
    // The first searched position and every searched ply: its best move
    // (played unless the game ended there), its score, and whether it is
    // left out of the positions above. The binary form keeps these.
    Board start;
    std::vector<training::RecordedPly> plies;
};

// Plays one game with searcher (one thread; its table and statistics are
// cleared first, so the game depends on nothing but its seed). The opening
// is a random prefix of a random one of bookGames (none when empty) and
// settings.randomPlies random moves, drawn again when it leaves no legal
// move.
SelfPlayGame PlaySelfPlayGame(Searcher& searcher, const std::vector<std::vector<Move>>& bookGames,
                              const SelfPlaySettings& settings, std::uint64_t gameSeed);

// A game's positions as lines of training data: "FEN | score | result",
// score in centipawns and result 1.0, 0.5 or 0.0, both from White's view.
std::string TrainingLines(const SelfPlayGame& game);

}  // namespace tess::strong
