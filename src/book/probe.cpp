// Looking the current position up in the compiled book of the engine's colour.
#include "book/probe.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "board/keys.hpp"
#include "board/movetext.hpp"
#include "book/compiler.hpp"

namespace tess {

namespace {

// Moves parsed below this are castling codes of the opponent's numbering
// (or no move); adding the lift gives the engine's codes 129-132.
constexpr int LowestSquareValue = 10;

// Multiplier and increment of the portable C library generator.
constexpr std::uint32_t RandomMultiplier = 1103515245u;
constexpr std::uint32_t RandomIncrement = 12345u;
constexpr std::uint32_t RandomShift = 16;
constexpr std::uint32_t RandomRange = 32768;

// True when the key line is a decimal number equal to key. A line without
// digits is no number and matches nothing.
bool KeyLineMatches(const char* line, long key) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(line, &end, 10);
    if (end == line || errno == ERANGE) return false;
    return value == key;
}

// The book move of a record's move line in engine numbering; a line that
// holds no move gives a candidate that no generated move equals.
Move CandidateFromLine(Position& pos, const char* line) {
    while (*line == ' ') ++line;
    Move move{};
    int from = 0;
    int to = 0;
    if (MoveTokenLength(line) != 0) ReadMoveText(pos, line, from, to);
    move.from = from < LowestSquareValue ? from + EngineCastlingLift : from;
    move.to = to < LowestSquareValue ? to + EngineCastlingLift : to;
    return move;
}

}  // namespace

int BookState::NextRandom() {
    random_ = random_ * RandomMultiplier + RandomIncrement;
    return static_cast<int>((random_ >> RandomShift) % RandomRange);
}

int BookState::Probe(Position& pos, Move& move) {
    const auto now = static_cast<unsigned long long>(std::time(nullptr));
    return ProbeSeeded(pos, static_cast<unsigned>(now % BookSeedModulus), move);
}

int BookState::ProbeSeeded(Position& pos, unsigned seed, Move& move) {
    SeedRandom(seed);
    std::FILE* book = std::fopen(Files.Compiled(pos.EngineColor).c_str(), "r");
    if (book == nullptr) {
        BookLife = 0;
        return 0;
    }
    ComputeHashKeys(pos);
    const long sought = static_cast<std::int32_t>(KeyLow(pos.HashKey));
    // Parsing the move lines must not leave a promotion choice behind.
    const int savedPromotion = pos.OppPromotionPiece;
    long long matches = 0;
    std::vector<Move> candidates;
    char keyLine[BookLineBuffer];
    char moveLine[BookLineBuffer];
    while (ReadBookLine(book, keyLine)) {
        // A key line without its move line is the cut-off end of a book.
        if (!ReadBookLine(book, moveLine)) break;
        if (!KeyLineMatches(keyLine, sought)) continue;
        ++matches;
        // Further matches still count as weight for the miss rule only.
        if (candidates.size() < static_cast<std::size_t>(MaxBookCandidates))
            candidates.push_back(CandidateFromLine(pos, moveLine));
    }
    std::fclose(book);
    pos.OppPromotionPiece = savedPromotion;
    if (matches < MinBookMatches) {
        if (BookLife > 0) --BookLife;
        return 0;
    }
    move = candidates[NextRandom() % candidates.size()];
    return 1;
}

}  // namespace tess
