// Start-up protocol lines: colour, clock and mode.

#include "driver/game.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.hpp"
#include "board/version.hpp"
#include "driver/input.hpp"
#include "driver/linereader.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"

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
// The version of "protover N" and the number of "st N" / "sd N" start here.
constexpr int ProtoverFieldStart = 9;
constexpr int LimitFieldStart = 3;
// The rating of "elo N".
constexpr int EloFieldStart = 4;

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

// Seconds written after the minutes field at text[pos] as ":SS" (two digits,
// 00 to 59), or 0 when there are none or the minutes are negative.
int ReadSecondsOfMinutes(const char* text, int length, int pos) {
    while (pos >= 0 && pos < length && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos < 0 || pos >= length || text[pos] == '-') return 0;
    if (text[pos] == '+') ++pos;
    while (pos < length && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos + 2 >= length || text[pos] != ':') return 0;
    const char tens = text[pos + 1];
    const char units = text[pos + 2];
    if (tens < '0' || tens > '5' || units < '0' || units > '9') return 0;
    if (pos + 3 < length && std::isdigit(static_cast<unsigned char>(text[pos + 3]))) return 0;
    return (tens - '0') * 10 + (units - '0');
}

// The version of a "protover N" line, or 0.
int ProtocolVersion(const char* line) {
    const int length = static_cast<int>(std::strlen(line));
    int version = 0;
    if (length <= ProtoverFieldStart - 1 || line[ProtoverFieldStart - 1] != ' ') return 0;
    if (!ReadField(line, length, ProtoverFieldStart, version)) return 0;
    return version;
}

// The positive number of an "st N" or "sd N" line, or 0 when the line is
// not one of these.
int FixedLimit(const char* line, const char* command) {
    if (!StartsWith(line, command)) return 0;
    const int length = static_cast<int>(std::strlen(line));
    int value = 0;
    if (!ReadField(line, length, LimitFieldStart, value) || value < 1) return 0;
    return value;
}

// Tells a front end that asks for protocol version 2 to keep sending the
// lines this start-up and the game read: plain moves, the colour commands,
// the clock, and a fresh process for every game.
void AnswerProtover() {
    std::printf(
        "feature myname=\"%s %s\" reuse=0 sigint=0 sigterm=0 ping=0 setboard=0 "
        "usermove=0 playother=0 san=0 draw=0 analyze=0 colors=1 time=1 name=0 ics=0 pause=0 "
        "nps=0 memory=0 smp=0 variants=\"normal\"\n",
        EngineName, EngineVersion);
    std::printf("feature done=1\n");
}

}  // namespace

void ConsoleGame::ApplyLevelLine(const char* line) {
    const int length = static_cast<int>(std::strlen(line));
    int moves = DefaultLevelMoves;
    ReadField(line, length, LevelFieldStart, moves);
    const int minutesField = NextField(line, length, LevelFieldStart);
    int minutes = 0;
    const bool haveMinutes = ReadField(line, length, minutesField, minutes);
    // Minutes may carry seconds ("0:30"); the clock is kept in seconds.
    const int seconds = haveMinutes ? ReadSecondsOfMinutes(line, length, minutesField) : 0;
    Clock.KeepTimeBank = true;
    if (moves == 0) {
        moves = IncrementalLevelMoves;
        // A missing increment keeps the one set before.
        ReadField(line, length, NextField(line, length, minutesField), Clock.Increment);
    } else {
        std::printf("hmmm. standard clock? ok..\n");
    }
    // Without a minutes field the time per move stays as it was.
    if (!haveMinutes) return;
    Clock.TimePerMove = (minutes * SecondsPerMinute + seconds) / moves;
    if (Clock.TimePerMove > MarginAbove) Clock.TimePerMove -= 1;
}

void ConsoleGame::ApplyFixedMoveTime(int seconds) {
    Clock.TimePerMove = seconds;
    Clock.Increment = 0;
    Clock.TimeBank = 0;
    Clock.KeepTimeBank = false;
}

void ConsoleGame::ApplyDepthLimit(int depth) {
    // Depth counts full-width plies, as the thinking line shows them.
    DepthLimit = std::min(depth, MaxSearchDepth);
}

void ConsoleGame::ApplyStrengthLine(const char* line) {
    int elo = 0;
    if (!ReadField(line, static_cast<int>(std::strlen(line)), EloFieldStart, elo)) return;
    OptionTable& options = GameOptions();
    options.Set(*options.Find("UCI_LimitStrength"), "true");
    options.Set(*options.Find("UCI_Elo"), std::to_string(elo));
    ApplyStrength(options, GameEngine());
    // A level thinks less: not on the user's time either.
    if (!GameEngine().Level().Unlimited()) HardMode = 0;
}

void ConsoleGame::RunHandshake() {
    GamePosition.EngineColor = 2;
    char line[LineChars + 1];
    std::vector<std::string> earlier;
    for (;;) {
        // The peer went away before the game started: leave quietly.
        if (!ReadInputLine(line)) EndProgram();
        if (StartsWith(line, "protover") && ProtocolVersion(line) >= 2 && VersionTwoHandoff) {
            VersionTwoHandoff(ConsoleBytes(), earlier);
            EndProgram();
        }
        if (VersionTwoHandoff) earlier.emplace_back(line);
        if (StartsWith(line, "level")) ApplyLevelLine(line);
        if (StartsWith(line, "protover") && ProtocolVersion(line) >= 2) AnswerProtover();
        if (const int seconds = FixedLimit(line, "st ")) ApplyFixedMoveTime(seconds);
        if (const int depth = FixedLimit(line, "sd ")) ApplyDepthLimit(depth);
        if (StartsWith(line, "quit")) EndProgram();
        if (StartsWith(line, "elo ")) ApplyStrengthLine(line);
        if (std::strcmp(line, "search strong") == 0)
            GameOptions().Set(*GameOptions().Find("Search"), "Strong");
        if (std::strcmp(line, "search classic") == 0)
            GameOptions().Set(*GameOptions().Find("Search"), "Classic");
        if (StartsWith(line, "easy")) HardMode = 0;
        if (StartsWith(line, "hard")) HardMode = 1;
        if (StartsWith(line, "time")) return;
        if (std::strcmp(line, "white") == 0) {
            GamePosition.EngineColor = 2;
        } else if (std::strcmp(line, "black") == 0) {
            GamePosition.EngineColor = 1;
        } else if (std::strcmp(line, "go") == 0) {
            GamePosition.EngineColor = GamePosition.EngineColor == 1 ? 2 : 1;
            return;
        }
    }
}

}  // namespace tess
