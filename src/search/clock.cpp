// The running search's contact with the clock and with standard input.
#include "search/clock.hpp"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "driver/game.hpp"
#include "driver/handshake.hpp"
#include "driver/input.hpp"
#include "driver/linereader.hpp"
#include "driver/notation.hpp"
#include "driver/predict.hpp"
#include "driver/record.hpp"
#include "search/state.hpp"
#include "search/think.hpp"

namespace tess {

namespace {

// Time is only counted once more than this has passed since the mark.
constexpr std::int32_t CountAfterMilliseconds = 100;
// TimeCheckCounter steps by this; the clock is read when it wraps to 0.
constexpr std::uint8_t TimeCheckStep = 16;
constexpr double SecondsPerMillisecond = 0.001;
constexpr std::int32_t MillisecondsPerSecond = 1000;

// The instant the program started; the clock counts from here.
const std::chrono::steady_clock::time_point ProgramStart = std::chrono::steady_clock::now();
// A clock installed by the tests, or nullptr for the real one.
ClockFunction ClockOverride = nullptr;

// Own search: counts elapsed time on one call in sixteen and asks the search
// to stop once the move's time (with the bank) is used up.
void CheckTime() {
    if (TimeCheckCounter == 0) {
        const std::int32_t now = ClockMilliseconds();
        if (now < SearchClockMark) {
            SearchClockMark = now;  // a clock running backwards counts nothing
        } else if (now - SearchClockMark > CountAfterMilliseconds) {
            ElapsedSeconds += (now - SearchClockMark) * SecondsPerMillisecond;
            SearchClockMark = now;
            if (ElapsedSeconds > TimePerMove + TimeBank) SearchState = SearchStop;
        }
    }
    TimeCheckCounter = static_cast<std::uint8_t>(TimeCheckCounter + TimeCheckStep);
}

// Reads lines until one gives a legal move (true) or is a take-back command
// (false). The end of input leaves the game like "quit".
bool ReadPonderLine() {
    char line[LineChars + 1];
    for (;;) {
        if (!ReadInputLine(line)) WriteGameRecord();
        if (line[0] == '\0' && PredictedReply.from != 0) {
            std::snprintf(line, sizeof line, "%s",
                          MoveToText(PredictedReply.from, PredictedReply.to));
            std::printf("You're playing %s? Ok..\n", line);
        }
        if (IsTakeBackCommand(line)) return false;
        ParseMoveText(line, UserMove.from, UserMove.to);
        if (IsUserMoveLegal()) return true;
        if (UserMove.from != 0) std::printf("Tess says: Illegal!!\n");
    }
}

// Search on the user's time: takes the user's line as soon as one is waiting.
void CheckInput() {
    if (InputWaiting() == 0 || SearchState != SearchRunning) return;
    if (!ReadPonderLine()) {
        SearchState = SearchTakeBack;
        return;
    }
    // The game loop has raised EngineMoveCount by one for this search.
    const int pairCount = EngineMoveCount - 1;
    StoreUserMoveText(pairCount, MoveToText(UserMove.from, UserMove.to));
    if (UserMove == PredictedReply && OppPromotionPiece == OppQueen) {
        // Ponder hit: the running search becomes the engine's real search.
        // The user's reply to the last engine move the game allows ends it.
        if (pairCount >= MaxEngineMoves) EndProgram();
        Pondering = 0;
        EngineMoveCount += 1;
        const std::int32_t now = ClockMilliseconds();
        if ((now - SearchClockMark) / MillisecondsPerSecond > TimePerMove && HardMode == 1) {
            SearchState = SearchStop;  // the move's time is already spent
        }
        SearchClockMark = now;
        NodeCount = 0;
        std::printf("0 0 0 0 ?\n");
        ElapsedSeconds = 0;
        PredictedReply = PVTable[1][1];
        return;
    }
    SearchState = SearchStop;  // another move: the game loop plays UserMove
}

}  // namespace

void CheckTimeAndInput() {
    if (Pondering == 0) {
        CheckTime();
    } else {
        CheckInput();
    }
}

int InputWaiting() {
    if (Pondering == 0) return 0;
    // "easy": no thinking ahead, the user's line is read at once.
    if (HardMode == 0) return 1;
    if (InputLineBuffered()) return 1;
    pollfd request{};
    request.fd = LineReaderFd();
    request.events = POLLIN;
    const int ready = poll(&request, 1, 0);
    // A failing query counts as waiting input: the line is then read.
    if (ready < 0) return 1;
    return ready > 0 && (request.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

std::int32_t ClockMilliseconds() {
    if (ClockOverride != nullptr) return ClockOverride();
    const auto since = std::chrono::steady_clock::now() - ProgramStart;
    return static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SetClockFunction(ClockFunction clock) {
    ClockOverride = clock;
}

}  // namespace tess
