// Start-up protocol lines: colour, clock and mode.
#include "driver/handshake.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.hpp"
#include "driver/game.hpp"
#include "driver/input.hpp"
#include "driver/linereader.hpp"
#include "search/limits.hpp"

namespace tess {

namespace {

// "level" fields start at the seventh character ("level" and one separator).
constexpr int LevelFieldStart = 6;
// Moves per control when the moves field cannot be read.
constexpr int DefaultLevelMoves = 100;
// An incremental clock ("level 0 m inc") is spread over this many moves.
constexpr int IncrementalLevelMoves = 120;
constexpr int SecondsPerMinute = 60;
// Longer allotments give one second back as a safety margin.
constexpr int MarginAbove = 5;
// Clock fields are clamped to this magnitude so the arithmetic stays exact.
constexpr long FieldLimit = 1000000;

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Reads a decimal integer at text[pos] (leading blanks skipped, a sign
// accepted); false when pos is beyond the line or no digit follows.
bool ReadField(const char* text, int length, int pos, int& value) {
    if (pos < 0 || pos >= length) return false;
    char* end = nullptr;
    long number = std::strtol(text + pos, &end, 10);
    if (end == text + pos) return false;
    if (number > FieldLimit) number = FieldLimit;
    if (number < -FieldLimit) number = -FieldLimit;
    value = static_cast<int>(number);
    return true;
}

// Start of the field after the one at pos: if text[pos] is not a space, go
// on to the next space; then one character past it. -1 when the line ends
// first. Fields are found by single spaces only.
int NextField(const char* text, int length, int pos) {
    if (pos < 0 || pos >= length) return -1;
    if (text[pos] != ' ') {
        while (pos < length && text[pos] != ' ') ++pos;
    }
    if (pos >= length) return -1;
    return pos + 1;
}

}  // namespace

void ApplyLevelLine(const char* line) {
    const int length = static_cast<int>(std::strlen(line));
    int moves = DefaultLevelMoves;
    ReadField(line, length, LevelFieldStart, moves);
    const int minutesField = NextField(line, length, LevelFieldStart);
    int minutes = 0;
    const bool haveMinutes = ReadField(line, length, minutesField, minutes);
    if (moves == 0) {
        moves = IncrementalLevelMoves;
        // A missing increment keeps the one set before.
        ReadField(line, length, NextField(line, length, minutesField), Increment);
    } else {
        std::printf("hmmm. standard clock? ok..\n");
    }
    // Without a minutes field the time per move stays as it was.
    if (!haveMinutes) return;
    TimePerMove = (minutes * SecondsPerMinute) / moves;
    if (TimePerMove > MarginAbove) TimePerMove -= 1;
}

void RunHandshake() {
    EngineColor = 2;
    char line[LineChars + 1];
    for (;;) {
        // The peer went away before the game started: leave quietly.
        if (!ReadInputLine(line)) EndProgram();
        if (StartsWith(line, "level")) ApplyLevelLine(line);
        if (StartsWith(line, "quit")) EndProgram();
        if (StartsWith(line, "easy")) HardMode = 0;
        if (StartsWith(line, "hard")) HardMode = 1;
        if (StartsWith(line, "time")) return;
        if (std::strcmp(line, "white") == 0) {
            EngineColor = 2;
        } else if (std::strcmp(line, "black") == 0) {
            EngineColor = 1;
        } else if (std::strcmp(line, "go") == 0) {
            EngineColor = EngineColor == 1 ? 2 : 1;
            return;
        }
    }
}

}  // namespace tess
