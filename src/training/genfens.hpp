// Openings for a testing framework's data-generation workload: the program
// started as `tessaline "genfens N seed S book None|FILE [extra]" quit`
// prints N lines "info string genfens FEN" and ends.
//
// Each opening is a handful of random legal plies, from the start position
// or from a random line of the book, kept only when a short search of the
// strong engine finds it playable: a legal move to make, and a score within
// the balance window. The same seed gives the same openings on every
// machine and in every build; another seed gives others.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tess::training {

// Random plies played from the start position: GenfensStartPlies, or one
// more (so that either side may be to move) ...
constexpr int GenfensStartPlies = 8;
// ... and from a book position, where the book has given the variety.
constexpr int GenfensBookPlies = 2;
// Nodes of the search that judges an opening (an iteration ends past them).
constexpr std::int64_t GenfensNodes = 5000;
// An opening is kept when that search's score is within this many
// centipawns of even: a game from it is still a game, not a foregone loss.
constexpr int GenfensBalanceWindow = 400;
// The judging search's table.
constexpr std::size_t GenfensHashMegabytes = 4;
// Draws in a row that give nothing before the book is taken for one with
// no position in it, and judged openings in a row found unbalanced before
// the book is taken for one with no balanced position.
constexpr int GenfensBookAttempts = 10000;
constexpr int GenfensJudgedAttempts = 1000;

struct GenfensRequest {
    std::int64_t count = 0;
    std::uint64_t seed = 0;
    // The book file; empty for none (the start position).
    std::string book;
};

// Reads "genfens N seed S book None|FILE [extra]" (words after the book
// are accepted and unused); "" on success, else what is wrong.
std::string ParseGenfens(const std::string& command, GenfensRequest& request);

// Makes request.count openings, handing each to emit as a FEN; "" on
// success, else what is wrong (an unreadable book, or one without a
// position). A book is read as one position a line: FEN or EPD (the first
// four fields, then the clocks when two numbers follow, else "0 1"); lines
// that are not a position are passed over.
std::string Genfens(const GenfensRequest& request,
                    const std::function<void(const std::string&)>& emit);

}  // namespace tess::training
