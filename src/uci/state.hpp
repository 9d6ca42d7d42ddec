// What the UCI front end keeps between commands: the engine, the book, the
// options, the game, and the input with a line kept for the loop.
#pragma once

#include <string>

#include "board/bytereader.hpp"
#include "book/probe.hpp"
#include "engine/engine.hpp"
#include "search/limits.hpp"
#include "uci/game.hpp"
#include "engine/options.hpp"
#include "uci/options.hpp"

namespace tess::uci {

struct Session {
    explicit Session(ByteReader& in) : input(in) { AddEngineOptions(options, engine); }

    ByteReader& input;
    Engine engine;
    OptionTable options;
    BookState book;
    Game game;
    // A line read during a search that the loop must handle afterwards.
    std::string pending;
    bool hasPending = false;
    bool quit = false;
    // Every search stops after this many plies (tests and fuzzing).
    int depthCap = MaxSearchDepth;
};

}  // namespace tess::uci
