// What the UCI front end keeps between commands: the engine's objects
// (transposition table, search threads, book), the options, the game, and
// the input with a line kept for the loop.
#pragma once

#include <memory>
#include <random>
#include <string>

#include "book/probe.hpp"
#include "board/bytereader.hpp"
#include "search/limits.hpp"
#include "search/threads.hpp"
#include "search/ttable.hpp"
#include "search/worker.hpp"
#include "uci/game.hpp"
#include "uci/options.hpp"

namespace tess::uci {

struct Session {
    explicit Session(ByteReader& in) : input(in), threads(table) {}

    ByteReader& input;
    Options options;
    TranspositionTable table;
    // The deciding worker and the helpers (their workers on the heap).
    SearchThreads threads;
    BookState book;
    // The strength level's choices.
    std::mt19937 levelRandom{std::random_device{}()};
    Game game;
    // A line read during a search that the loop must handle afterwards.
    std::string pending;
    bool hasPending = false;
    bool quit = false;
    // Every search stops after this many plies (tests and fuzzing).
    int depthCap = LastIteration;
};

}  // namespace tess::uci
