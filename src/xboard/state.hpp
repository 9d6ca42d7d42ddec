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
#include "engine/options.hpp"
#include "search/limits.hpp"
#include "engine/level.hpp"
#include "xboard/clock.hpp"
#include "xboard/game.hpp"

namespace tess::xboard {

// Who the engine plays: a colour (1 White, 2 Black), or neither.
constexpr int NoColor = 0;

struct Session {
    explicit Session(ByteReader& in) : input(in) {
        AddEngineOptions(options, engine);
        options.Set(*options.Find("Search"), options.Find("Search")->defaultValue);
    }

    ByteReader& input;
    Engine engine;
    BookState book;
    // The engine's options: those named for xboard are offered as its
    // "option" features ("Book", "Limit strength", "Elo", "Search"). A change
    // of search asked during a search is taken up when it ends.
    OptionTable options;
    // Search threads asked for ("cores"), made when a search starts.
    int cores = 1;
    // Chess960 ("variant fischerandom"): castling is the king taking its
    // rook.
    bool chess960 = false;
    // Whether the engine plays without a level's limits ("Limit strength"
    // off, or an Elo whose level sets none), and so thinks on the
    // opponent's time.
    bool FullStrength() const {
        return !options.Checked("UCI_LimitStrength") ||
               LevelOfRating(static_cast<int>(options.Number("UCI_Elo"))).Unlimited();
    }

    Game game;
    // The colour the engine plays, NoColor in force mode.
    int engineColor = 2;
    // A refused "setboard" left no position to play until a new game or a
    // good position (refusal: why).
    bool positionRefused = false;
    std::string refusal;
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
    // The last completed iteration's score (from the side to move), depth
    // and nodes; what a draw offer and "." look at.
    EngineScore lastScore;
    int lastDepth = 0;
    std::int64_t lastNodes = 0;
    // When the running (or last) search began, in SteadyMilliseconds.
    std::int32_t searchStart = 0;

    std::deque<std::string> pending;
    bool quit = false;
};

}  // namespace tess::xboard
