// The console line reader and the start-up handshake with its clock fields.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board/board.hpp"
#include "driver/game.hpp"
#include "driver/input.hpp"
#include "driver/linereader.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "test_control.hpp"

namespace tess {
namespace {

// Standard input replaced by a pipe holding text; the write end stays open
// when more is to be written.
class PipeInput {
  public:
    // The text goes into the pipe before the game reads any of it, so it must fit in the pipe's
    // buffer or the write would block. With the writer closed, the game meets the end of input
    // after the text; with it left open, a read past the text waits.
    PipeInput(ConsoleGame& game, const std::string& text, bool closeWriter = true)
        : game_(game) {
        EXPECT_EQ(pipe(fds_), 0);
        Write(text);
        if (closeWriter) CloseWriter();
        game_.ResetLineReader(fds_[0]);
    }
    // Points the game's reader back at descriptor 0, so that it does not keep the number of a
    // closed descriptor, which the next pipe could be given again.
    ~PipeInput() {
        CloseWriter();
        close(fds_[0]);
        game_.ResetLineReader(0);
    }
    void Write(const std::string& text) {
        EXPECT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Setting -1 makes a second call do nothing: the destructor calls this again after the writer
    // has been closed, when the number may already belong to another descriptor.
    void CloseWriter() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }

  private:
    ConsoleGame& game_;
    int fds_[2] = {-1, -1};
};

class LineReader : public testcontrol::GameFixture {
  protected:
    // Reads until ReadInputLine reports the end, so the writer must be closed first or the last
    // read would wait. Each string is built from a zero-terminated buffer and stops at the first
    // zero byte.
    std::vector<std::string> ReadAllLines() {
        std::vector<std::string> lines;
        char line[LineChars + 1];
        while (ReadInputLine(line)) lines.emplace_back(line);
        return lines;
    }
};

TEST_F(LineReader, SplitsLinesCutsLongOnesAndReportsTheEnd) {
    const std::string longLine(200, 'x');
    // The zero byte is added on its own because a literal taken as const char* ends at it. The
    // line read back shows the four bytes before it, without "tail".
    std::string binary = "\x01\xff\x7f\x80";
    binary.push_back('\0');
    binary += "tail";
    // Nine lines: the empty one counts, and "last" counts although no newline ends it. The 62 and
    // 63 characters before "\r\n" must come back whole, so the carriage return is neither kept nor
    // allowed to push out a character.
    PipeInput input(*this, "e2e4\r\nundo\n\n" + longLine + "\nnext\n" + binary + "\n" +
                    std::string(62, 'y') + "\r\n" + std::string(63, 'z') + "\r\n" + "last");
    const std::vector<std::string> lines = ReadAllLines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "e2e4");
    EXPECT_EQ(lines[1], "undo");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], std::string(LineChars, 'x'));
    EXPECT_EQ(lines[4], "next") << "the tail of a long line is never a line of its own";
    EXPECT_EQ(lines[5], "\x01\xff\x7f\x80");
    EXPECT_EQ(lines[6], std::string(62, 'y'));
    EXPECT_EQ(lines[7], std::string(63, 'z'));
    EXPECT_EQ(lines[8], "last");
    char line[LineChars + 1];
    EXPECT_FALSE(ReadInputLine(line)) << "the end stays the end";
    // At the end of input the answer is true although no line is left: a read then returns at
    // once.
    EXPECT_TRUE(InputLineBuffered());
}

TEST_F(LineReader, KnowsWhenACompleteLineIsBuffered) {
    PipeInput input(*this, "one\ntwo\nthr", false);
    EXPECT_FALSE(InputLineBuffered()) << "nothing read from the descriptor yet";
    char line[LineChars + 1];
    ASSERT_TRUE(ReadInputLine(line));
    EXPECT_STREQ(line, "one");
    EXPECT_TRUE(InputLineBuffered());
    ASSERT_TRUE(ReadInputLine(line));
    EXPECT_STREQ(line, "two");
    EXPECT_FALSE(InputLineBuffered()) << "only part of a line is buffered";
    // Written before the read, which would otherwise wait for the newline; "thr" from the buffer
    // and "ee" from the pipe make one line.
    input.Write("ee\n");
    ASSERT_TRUE(ReadInputLine(line));
    EXPECT_STREQ(line, "three");
}

class HandshakeTest : public testcontrol::GameFixture {
  protected:
    void SetUp() override { ResetConsoleState(); }
    void TearDown() override { SetUp(); }
};

struct LevelCase {
    const char* line;
    int timePerMove;
    int increment;
    bool standardClockMessage;
};

TEST_F(HandshakeTest, LevelLinesSetTheClock) {
    // With a plain move count the time per move is the whole seconds divided by the moves, less
    // one in the rows where that is 7 or more: 300 / 40 = 7 gives 6, and 330 / 40 = 8 gives 7.
    // Quotients of 2 and below stand: 90 / 40 = 2 stays 2. A move count of 0 brings no message.
    const LevelCase cases[] = {
        {"level 40 5 0", 6, 0, true},
        {"level 0 2 12", 1, 12, false},
        {"level 60 30", 29, 0, true},
        {"level 40 1", 1, 0, true},
        {"level 1 5", 299, 0, true},
        // Minutes may carry seconds: 5:30 is 330 s, 0:30 is 30 s (under a
        // whole second a move).
        {"level 40 5:30", 7, 0, true},
        {"level 40 0:30 0", 0, 0, true},
        {"level 40 1:30", 2, 0, true},
        {"level 20 10:00", 29, 0, true},
        {"level 0 0:30 1", 0, 1, false},
        {"level 0 4:00 2", 2, 2, false},
        // Not a seconds field: one digit, three digits, 60 and above, a sign.
        {"level 1 0:5", 0, 0, true},
        {"level 1 0:300", 0, 0, true},
        {"level 1 2:60", 119, 0, true},
        {"level 1 -1:30", -60, 0, true},
        // Doubled spaces shift the fields: the minutes come from "40 5".
        {"level  40 5", 59, 0, true},
        {"level 0 0 0", 0, 0, false},
        {"level 99999999999 99999999999", 59, 0, true},
    };
    for (const LevelCase& c : cases) {
        SetUp();
        testing::internal::CaptureStdout();
        ApplyLevelLine(c.line);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Clock.TimePerMove, c.timePerMove) << c.line;
        EXPECT_EQ(Clock.Increment, c.increment) << c.line;
        EXPECT_EQ(out, c.standardClockMessage ? "hmmm. standard clock? ok..\n" : "") << c.line;
    }
}

TEST_F(HandshakeTest, MissingLevelFieldsKeepTheirValues) {
    Clock.TimePerMove = 7;
    Clock.Increment = 3;
    // There is no reset between these lines: each must leave both values alone for the next to
    // find 7 and 3.
    const char* lines[] = {"level", "level ", "level 40", "level 40 ", "level 0", "level 0 x"};
    for (const char* line : lines) {
        testing::internal::CaptureStdout();
        ApplyLevelLine(line);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Clock.TimePerMove, 7) << line;
        EXPECT_EQ(Clock.Increment, 3) << line;
    }
    ApplyLevelLine("level 0 2");
    EXPECT_EQ(Clock.TimePerMove, 1);
    EXPECT_EQ(Clock.Increment, 3) << "no increment field";
}

struct ColourCase {
    const char* lines;
    int engineColor;
};

TEST_F(HandshakeTest, ColourCommandsDecideTheEnginesSide) {
    // "go" gives the engine the colour named last, White (1) if none was; "time" gives it the
    // other one, so "black" then "time" makes it White. "go " with a trailing space does not end
    // the handshake, while "timeout" passes for "time".
    const ColourCase cases[] = {
        {"white\ngo\n", 1},       {"black\ngo\n", 2},         {"go\n", 1},
        {"time 30000\n", 2},      {"white\ntime 30000\n", 2}, {"black\ntime 300\n", 1},
        {"whitey\ngo\n", 1},      {"go \nblack\ngo\n", 2},    {"timeout\n", 2},
        {"xboard\nnew\ngo\n", 1}, {"black\nwhite\ngo\n", 1},
    };
    for (const ColourCase& c : cases) {
        // The extra move line arrives in the pipe with the rest; reading it afterwards shows that
        // the handshake took no line beyond its own last.
        PipeInput input(*this, std::string(c.lines) + "e2e4\n");
        RunHandshake();
        EXPECT_EQ(GamePosition.EngineColor, c.engineColor) << c.lines;
        char line[LineChars + 1];
        ASSERT_TRUE(ReadInputLine(line));
        EXPECT_STREQ(line, "e2e4") << "the handshake stops at its last line: " << c.lines;
    }
}

TEST_F(HandshakeTest, ModeAndLevelLinesDuringTheHandshake) {
    PipeInput input(*this, "easy\nlevel 0 2 12\nhard now\neasy\ngo\n");
    RunHandshake();
    EXPECT_EQ(HardMode, 0);
    EXPECT_EQ(Clock.TimePerMove, 1);
    EXPECT_EQ(Clock.Increment, 12);
}

// Compared byte for byte, spaces and line breaks included. In the xboard protocol colors=1 and
// time=1 ask the front end for the colour and time lines from which the handshake takes the
// engine's side, and done=1 closes the list.
constexpr const char* FeatureReply =
    "feature myname=\"Tessaline 0.90\" reuse=0 sigint=0 sigterm=0 ping=0 setboard=0 "
    "usermove=0 playother=0 san=0 draw=0 analyze=0 colors=1 time=1 name=0 ics=0 pause=0 "
    "nps=0 memory=0 smp=0 variants=\"normal\"\n"
    "feature done=1\n";

TEST_F(HandshakeTest, ProtocolVersionTwoIsAnsweredWithTheFeatures) {
    struct Case {
        const char* lines;
        bool answered;
    };
    // Versions 2 and 3 are answered, and a doubled space before the number does no harm here. A
    // missing, negative or non-numeric version, or one joined to the word, counts as no request.
    const Case cases[] = {
        {"xboard\nprotover 2\n", true}, {"xboard\nprotover 3\n", true}, {"protover  2\n", true},
        {"xboard\nnew\n", false},  // version 1: nothing but the start-up
        {"protover 1\n", false},        {"protover\n", false},          {"protover x\n", false},
        {"protover2\n", false},         {"protover -2\n", false},
    };
    for (const Case& c : cases) {
        SetUp();
        PipeInput input(*this, std::string(c.lines) + "time 6000\n");
        testing::internal::CaptureStdout();
        RunHandshake();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.answered ? FeatureReply : "") << c.lines;
        EXPECT_EQ(GamePosition.EngineColor, 2) << c.lines;
    }
}

TEST_F(HandshakeTest, TheFrontEndsAnswersToTheFeaturesAreIgnored) {
    // What xboard sends a version-2 engine that is to play White.
    PipeInput input(*this, 
        "xboard\nprotover 2\naccepted myname\naccepted reuse\nrejected nps\naccepted done\n"
        "new\nlevel 40 1 0\npost\nhard\neasy\ncomputer\nblack\ntime 6000\notim 6000\n"
        "white\ngo\n");
    testing::internal::CaptureStdout();
    RunHandshake();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string(FeatureReply) + "hmmm. standard clock? ok..\n");
    EXPECT_EQ(GamePosition.EngineColor, 1)
        << "\"black\", then \"time\" ends the start-up, as in version 1";
    EXPECT_EQ(Clock.TimePerMove, 1);
    EXPECT_EQ(HardMode, 0);
}

TEST_F(HandshakeTest, FixedTimeAndDepthLines) {
    struct Case {
        const char* lines;
        int timePerMove;
        bool keepTimeBank;
        int depthLimit;
    };
    // "st" sets the time per move as given and stops the bank; a later "level" turns the bank on
    // again, with 300 / 40 = 7, less one, giving 6. "sd" is capped at 49, the limit that also
    // holds without one.
    const Case cases[] = {
        {"st 10\n", 10, false, 49},
        {"level 0 2 12\nst 3\n", 3, false, 49},
        {"st 3\nlevel 40 5\n", 6, true, 49},  // the last clock line holds
        {"sd 6\n", 0, true, 6},               // six full-width plies
        {"sd 1\n", 0, true, 1},
        {"sd 200\n", 0, true, 49},
        // Not these lines: handled as before, that is, ignored.
        {"st 0\nst -4\nst x\nst\nstx 5\nsd 0\nsd -1\nsd\nsdx 3\n", 0, true, 49},
    };
    for (const Case& c : cases) {
        SetUp();
        PipeInput input(*this, std::string(c.lines) + "go\n");
        testing::internal::CaptureStdout();
        RunHandshake();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Clock.TimePerMove, c.timePerMove) << c.lines;
        EXPECT_EQ(Clock.KeepTimeBank, c.keepTimeBank) << c.lines;
        EXPECT_EQ(DepthLimit, c.depthLimit) << c.lines;
        EXPECT_EQ(GamePosition.EngineColor, 1) << c.lines;
    }
    SetUp();
}

TEST_F(HandshakeTest, QuitAndEndOfInputEndQuietly) {
    for (const char* lines : {"white\nquit\ngo\n", "quitting\n", "white\nlevel 40 5\n", ""}) {
        // The handshake runs in a child process, which must end with status 0 and leave standard
        // error empty; the message after RunHandshake would break the "^$" match. "quitting" shows
        // that "quit" matches as a prefix, and the last two inputs run out before a "go" or
        // "time".
        EXPECT_EXIT(testcontrol::RunAsProgram([&] {
                        PipeInput input(*this, lines);
                        RunHandshake();
                        std::fprintf(stderr, "handshake returned");
                    }),
                    ::testing::ExitedWithCode(0), "^$")
            << lines;
    }
}

}  // namespace
}  // namespace tess
