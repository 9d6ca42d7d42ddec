// Time checks of the engine's own search under a clock the test controls,
// and the reading of the user's lines while the engine thinks on the user's
// time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "driver/game.hpp"
#include "driver/input.hpp"
#include "driver/linereader.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/worker.hpp"
#include "engine_access.hpp"
#include "test_control.hpp"
#include "worker_access.hpp"

namespace tess {
namespace {

// Drives the worker's Poll by hand against a millisecond clock held in this variable, so time
// limits can be checked on exact numbers without running a search. Poll adds elapsed time to Clock
// and may stop the search; while pondering it also reads the user's lines and acts on them.
// ClockTest installs the clock and a request, and PonderInputTest adds a position, a predicted
// reply and a pipe that stands in for the keyboard. Tests in which the program ends run in a child
// process.
std::int32_t FakeNow = 0;
std::int32_t FakeClock() { return FakeNow; }

class ClockTest : public testcontrol::GameFixture {
  protected:
    // The game engine's deciding worker.
    Worker& W() { return EngineTestAccess::MainWorker(GameEngine()); }
    void SetUp() override {
        ResetConsoleState();
        SetTestClock(FakeClock);
        FakeNow = 0;
        request_ = GameRequest(SearchMode::Move);
        W().UseRequest(&request_);
    }
    void TearDown() override {
        // request_ belongs to the fixture and is destroyed with it, while the worker belongs to
        // the game engine, so the pointer is withdrawn here.
        W().UseRequest(nullptr);
        ResetConsoleState();
        SetTestClock(nullptr);
    }
    SearchRequest request_;
    // Calls the check until the counter is back at 0 (the next call reads
    // the clock).
    void RunChecksWithoutReading() {
        do {
            W().Poll();
        } while (Clock.TimeCheckCounter != 0);
    }
};

TEST(Clock, RealClockCountsFromProgramStart) {
    const std::int32_t first = SteadyMilliseconds();
    EXPECT_GE(first, 0);
    EXPECT_GE(SteadyMilliseconds(), first);
}

TEST_F(ClockTest, ClockIsReadOnOneCheckInSixteen) {
    FakeNow = 500;
    W().Poll();
    EXPECT_DOUBLE_EQ(Clock.ElapsedSeconds, 0.5);
    EXPECT_EQ(Clock.TimeCheckCounter, 16);
    FakeNow = 900;
    // The clock already shows 900, but these fifteen checks must not notice. The sixteenth reads
    // it and adds the missing 400 ms, which makes 0.9 s.
    for (int i = 0; i < 15; ++i) W().Poll();
    EXPECT_DOUBLE_EQ(Clock.ElapsedSeconds, 0.5) << "fifteen checks without reading";
    EXPECT_EQ(Clock.TimeCheckCounter, 0);
    W().Poll();
    EXPECT_DOUBLE_EQ(Clock.ElapsedSeconds, 0.9);
    EXPECT_EQ(Clock.SearchClockMark, 900);
}

TEST_F(ClockTest, NothingIsCountedUpToOneHundredMilliseconds) {
    // An interval of exactly 100 ms is not counted, and the mark stays at 1000 so that the time is
    // not lost. One millisecond later the whole 101 ms is added and the mark moves.
    Clock.SearchClockMark = 1000;
    FakeNow = 1100;
    W().Poll();
    EXPECT_EQ(Clock.ElapsedSeconds, 0.0);
    EXPECT_EQ(Clock.SearchClockMark, 1000) << "the interval is counted later";
    RunChecksWithoutReading();
    FakeNow = 1101;
    W().Poll();
    EXPECT_NEAR(Clock.ElapsedSeconds, 0.101, 1e-9);
    EXPECT_EQ(Clock.SearchClockMark, 1101);
}

TEST_F(ClockTest, ClockRunningBackwardsMovesTheMark) {
    // The difference would be -2000 ms. It is not subtracted; only the mark follows the clock
    // back, so later intervals are measured from 3000.
    Clock.SearchClockMark = 5000;
    FakeNow = 3000;
    W().Poll();
    EXPECT_EQ(Clock.SearchClockMark, 3000);
    EXPECT_EQ(Clock.ElapsedSeconds, 0.0);
}

TEST_F(ClockTest, StopsOnceTheMovesTimeAndTheBankAreUsed) {
    Clock.TimePerMove = 1;
    Clock.TimeBank = 0.5;
    FakeNow = 1500;
    W().Poll();
    EXPECT_EQ(Inside(W()).SearchState, SearchRunning) << "1.5 s is not above 1 + 0.5";
    RunChecksWithoutReading();
    // Another 200 ms brings the total to 1.7 s, above the limit of 1.5. The step has to exceed 100
    // ms or it would not be counted.
    FakeNow = 1700;
    W().Poll();
    EXPECT_EQ(Inside(W()).SearchState, SearchStop);

    // A negative bank shortens the move.
    SetUp();
    Clock.TimePerMove = 2;
    Clock.TimeBank = -1.9;
    // The limit is 2 - 1.9 = 0.1 s, and 150 ms is both long enough to be counted and above that
    // limit.
    FakeNow = 150;
    W().Poll();
    EXPECT_EQ(Inside(W()).SearchState, SearchStop);
}

TEST_F(ClockTest, InputWaitingOnlyWhilePondering) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ResetLineReader(fds[0]);
    Inside(W()).Pondering = 0;
    EXPECT_EQ(InputWaiting(), 0);
    Inside(W()).Pondering = 1;
    EXPECT_EQ(InputWaiting(), 0) << "empty pipe";
    HardMode = 0;
    EXPECT_NE(InputWaiting(), 0) << "easy: the line is read at once";
    HardMode = 1;
    ASSERT_EQ(write(fds[1], "a\nb\n", 4), 4);
    EXPECT_NE(InputWaiting(), 0);
    char line[LineChars + 1];
    ASSERT_TRUE(ReadInputLine(line));
    // The pipe is drained into the reader's buffer; "b" waits there.
    EXPECT_NE(InputWaiting(), 0);
    ASSERT_TRUE(ReadInputLine(line));
    EXPECT_EQ(InputWaiting(), 0);
    // With the writing end closed, an empty pipe means end of input, so a read returns at once
    // instead of blocking.
    close(fds[1]);
    EXPECT_NE(InputWaiting(), 0) << "the end of input must be met by the reader";
    close(fds[0]);
    ResetLineReader(0);
}

// The search on the user's time, engine White after 1. e2e4, the user's
// reply e7e5 predicted.
class PonderInputTest : public ClockTest {
  protected:
    void SetUp() override {
        ClockTest::SetUp();
        GamePosition.EngineColor = 1;
        SetUpBoard(GamePosition);
        // This plays the engine's own e2e4. The reply list is built afterwards, so it belongs to
        // the position the user will answer.
        ApplyUserMove(GamePosition, 35, 55);
        BuildOppMoveList(GamePosition, GameMoveStack());
        request_.mode = SearchMode::Ponder;
        Inside(W()).Pondering = 1;
        EngineMoveCount = 2;  // raised by one for the search on the user's time
        PredictedReply = Move{85, 65};
        // The node count and the elapsed time start at non-zero values, so a ponder hit can be
        // seen to clear them.
        Inside(W()).NodeCount = 1234;
        Clock.TimePerMove = 2;
        Clock.ElapsedSeconds = 7;
    }
    void TearDown() override {
        if (fds_[1] >= 0) close(fds_[1]);
        if (fds_[0] >= 0) close(fds_[0]);
        ResetLineReader(0);
        ClockTest::TearDown();
    }
    void Input(const std::string& text) {
        ASSERT_EQ(pipe(fds_), 0);
        ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // Closing the writing end lets a read past the last line meet end of input instead of
        // waiting for ever. The -1 keeps TearDown from closing the descriptor twice.
        close(fds_[1]);
        fds_[1] = -1;
        ResetLineReader(fds_[0]);
    }
    std::string Check() {
        testing::internal::CaptureStdout();
        W().Poll();
        return testing::internal::GetCapturedStdout();
    }
    int fds_[2] = {-1, -1};
};

TEST_F(PonderInputTest, EmptyLinePlaysThePredictionAsAPonderHit) {
    Input("\nnext\n");
    FakeNow = 2999;  // two whole seconds: not more than TimePerMove
    EXPECT_EQ(Check(), "You're playing e7e5? Ok..\n0 0 0 0 ?\n");
    EXPECT_EQ(Inside(W()).Pondering, 0);
    EXPECT_EQ(EngineMoveCount, 3);
    EXPECT_EQ(Inside(W()).SearchState, SearchRunning);
    EXPECT_EQ(Clock.SearchClockMark, 2999);
    EXPECT_EQ(Inside(W()).NodeCount, 0);
    EXPECT_EQ(Clock.ElapsedSeconds, 0.0);
    EXPECT_EQ(UserMove, (Move{85, 65}));
    EXPECT_EQ(PredictedReply, (Move{85, 65}));
    EXPECT_STREQ(UserMoveHistory[1].data(), "e7e5") << "pair of the count before the raise";
    char line[LineChars + 1];
    ASSERT_TRUE(ReadInputLine(line));
    EXPECT_STREQ(line, "next") << "exactly one line was read";
}

TEST_F(PonderInputTest, LatePonderHitStopsAtOnceOnlyInHardMode) {
    Input("e7e5\n");
    // Three whole seconds exceed TimePerMove = 2, so in hard mode the move's time is already used
    // up when the hit arrives. In easy mode below, even 30 seconds leave the search running.
    FakeNow = 3000;
    EXPECT_EQ(Check(), "0 0 0 0 ?\n");
    EXPECT_EQ(Inside(W()).SearchState, SearchStop);
    EXPECT_EQ(Inside(W()).Pondering, 0);

    TearDown();
    SetUp();
    Input("e7e5\n");
    HardMode = 0;
    FakeNow = 30000;
    EXPECT_EQ(Check(), "0 0 0 0 ?\n");
    EXPECT_EQ(Inside(W()).SearchState, SearchRunning);
}

TEST_F(PonderInputTest, OtherLegalMoveStopsTheSearch) {
    // One check reads on through the refused move and the help request until g8f6, a legal move
    // other than the prediction, settles the matter.
    Input("a7a2\nhelp\ng8f6\n");
    const std::string out = Check();
    // Only the illegal move is answered; "help" prints its text and no message.
    EXPECT_EQ(out.rfind("Tess says: Illegal!!\n\nEnter moves", 0), 0u) << out;
    // The first "Illegal" begins at index 11, so searching from 12 finds only a second one.
    EXPECT_EQ(out.find("Illegal", 12), std::string::npos) << out;
    EXPECT_EQ(Inside(W()).SearchState, SearchStop);
    EXPECT_EQ(Inside(W()).Pondering, 1);
    EXPECT_EQ(EngineMoveCount, 2);
    EXPECT_EQ(UserMove, (Move{97, 76}));
    EXPECT_STREQ(UserMoveHistory[1].data(), "g8f6");
}

TEST_F(PonderInputTest, UnderPromotionOfThePredictionIsNoHit) {
    // The squares match the prediction, but the trailing letter asks for a knight, and that alone
    // makes it a different move.
    Input("e7e5n\n");
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Inside(W()).SearchState, SearchStop);
    EXPECT_EQ(Inside(W()).Pondering, 1);
}

TEST_F(PonderInputTest, TakeBackCommandsOnlyAsWholeLines) {
    Input("undo\n");
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Inside(W()).SearchState, SearchStop);
    EXPECT_EQ(TakeBackPending, 1);

    TearDown();
    SetUp();
    Input("undo \nREMOVE\n");
    EXPECT_EQ(Check(), "Tess says: Illegal!!\n");
    EXPECT_EQ(Inside(W()).SearchState, SearchStop);
    EXPECT_EQ(TakeBackPending, 1);
}

TEST_F(PonderInputTest, NoInputNoReading) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ResetLineReader(fds[0]);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Inside(W()).SearchState, SearchRunning);
    EXPECT_EQ(Inside(W()).Pondering, 1);
    // A stopped search reads nothing either.
    ASSERT_EQ(write(fds[1], "e7e5\n", 5), 5);
    Inside(W()).SearchState = SearchStop;
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Inside(W()).Pondering, 1);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(PonderInputTest, EndOfInputWritesTheRecord) {
    char pattern[] = "/tmp/tess-clock-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    char* old = getcwd(nullptr, 0);
    // The directory is changed before the child process starts, so the child inherits it and
    // writes chess.txt there. Its memory is separate, so the file is what this process can inspect
    // afterwards.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_EXIT(testcontrol::RunAsProgram([&] {
                    Input("");
                    PonderCountRaise = 1;
                    std::snprintf(EngineMoveHistory[1].data(), MoveTextSize, "e2e4");
                    W().Poll();
                }),
                ::testing::ExitedWithCode(0), "");
    struct stat info;
    EXPECT_EQ(stat("chess.txt", &info), 0);
    EXPECT_EQ(chdir(old), 0);
    std::free(old);
    std::system(("rm -rf " + dir).c_str());
}

TEST_F(PonderInputTest, PonderHitAfterTheLastAllowedMoveEndsTheGame) {
    char pattern[] = "/tmp/tess-clock-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_EXIT(testcontrol::RunAsProgram([&] {
                    Input("e7e5\n");
                    // This count includes the raise for pondering, so the hit falls on the last
                    // allowed move. The exit code is 0 as at end of input; the absent file tells
                    // the two endings apart.
                    EngineMoveCount = MaxEngineMoves + 1;
                    W().Poll();
                }),
                ::testing::ExitedWithCode(0), "");
    struct stat info;
    EXPECT_NE(stat("chess.txt", &info), 0) << "no record at the move limit";
    EXPECT_EQ(chdir(old), 0);
    std::free(old);
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
}  // namespace tess
