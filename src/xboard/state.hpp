// What the xboard front end keeps between commands: the engine, the book,
// the game, who plays what, the
// clock, the modes the GUI sets, and the commands read during a search that
// the loop handles after it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "board/bytereader.hpp"
#include "book/probe.hpp"
#include "engine/engine.hpp"
#include "search/limits.hpp"
#include "search/strength.hpp"
#include "xboard/clock.hpp"
#include "xboard/game.hpp"

namespace tess::xboard {

// Who the engine plays: a colour (1 White, 2 Black), or neither.
constexpr int NoColor = 0;

struct Session {
    explicit Session(ByteReader& in) : input(in) {}

    ByteReader& input;
    Engine engine;
    BookState book;
    bool useBook = true;
    // The strength the engine plays at (the "Elo" option while "Limit
    // strength" is on).
    int elo = MaxLevelElo;
    bool limitStrength = false;
    // Search threads asked for ("cores"), made when a search starts.
    int cores = 1;
    // The search chosen ("option Search=..."), taken up when a search starts.
    SearchAlgorithmKind search = SearchAlgorithmKind::Classic;
    // The strong search's evaluation and a network file asked for
    // ("option Evaluation=...", "option EvalFile=..."), taken up when a
    // search starts.
    EvaluationKind evaluation = DefaultEvaluation;
    std::string evalFile;
    bool evalFileAsked = false;
    StrengthLevel Level() const { return limitStrength ? LevelForElo(elo) : StrengthLevel{}; }

    Game game;
    // The colour the engine plays, NoColor in force mode.
    int engineColor = 2;
    // The game has ended (claimed, or a "result" came): no thinking.
    bool gameOver = false;
    bool analyzing = false;
    // Thinking on the opponent's time ("hard"), thinking lines ("post").
    bool ponder = false;
    bool post = false;
    XboardClock clock;
    // The deepest search ("sd").
    int maxDepth = MaxSearchDepth;

    // The reply the last search expects to its move (the hint and the move
    // pondered on), "" when there is none.
    std::string expectedReply;
    // The last completed iteration's score (engine units, side to move),
    // depth and nodes; what a draw offer and "." look at.
    int lastScore = 0;
    int lastDepth = 0;
    std::int64_t lastNodes = 0;
    // When the running (or last) search began, in SteadyMilliseconds.
    std::int32_t searchStart = 0;

    std::deque<std::string> pending;
    bool quit = false;
};

}  // namespace tess::xboard
