// Book compiler and probe: record format, replay, weighting, misses, and
// files that anyone may have edited.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "board/board.hpp"
#include "board/fen.hpp"
#include "board/keys.hpp"
#include "board/movetext.hpp"
#include "board/position.hpp"
#include "book/compiler.hpp"
#include "book/probe.hpp"

namespace tess {
namespace {

// Low key half of the initial position, engine White and engine Black.
constexpr long InitialKeyWhite = 384677552;
constexpr long InitialKeyBlack = 955566337;

// Each test runs in a fresh directory of its own, since the book file
// names are fixed; the previous working directory is restored afterwards.
class BookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tess-book-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        UseColour(1);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    void UseColour(int colour) {
        pos.EngineColor = colour;
        SetUpBoard(pos);
    }
    void Write(const char* name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    std::string Read(const char* name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Low key half (signed) of a position given as FEN; leaves the
    // engine's colour as the FEN's side to move.
    long FenKey(const std::string& fen) {
        EXPECT_EQ(SetUpFromFen(pos, fen), "") << fen;
        ComputeHashKeys(pos);
        return static_cast<std::int32_t>(KeyLow(pos.HashKey));
    }
    // Compiles text as "book.txt" for colour and returns the compiled book.
    std::string Compile(const std::string& source, int colour) {
        std::filesystem::remove("book.w");
        std::filesystem::remove("book.b");
        Write("book.txt", source);
        UseColour(colour);
        CompileBook(BookFiles{}, pos.EngineColor);
        return Read(colour == 1 ? "book.w" : "book.b");
    }
    std::string Record(long key, const std::string& move) {
        return std::to_string(key) + "\n" + move + "\n";
    }

    Position pos;
    BookState book;
    // The move handed back by the last probe.
    Move bookMove{};
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

// Positions of 1.e4 e5 2.Nf3 Nc6 3.Bc4 Bc5 4.O-O Nf6 5.d3 O-O 6.c3, each just
// before the move that the book records for the side named.
const char* const AfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
const char* const AfterE4E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
const char* const WhiteCastled =
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 w kq - 6 5";
const char* const WhiteCastledThenD3 =
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 b kq - 0 5";
const char* const BothCastled =
    "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - - 1 6";
const char* const BothCastledThenC3 =
    "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 b - - 0 6";
const char* const CastlingGame = "e2e4 e7e5\ng1f3 b8c6\nf1c4 f8c5\nO-O g8f6\nd2d3 O-O\nc2c3 d7d6\n";

TEST_F(BookTest, OneLineBookHoldsTheKeyAndMoveOfEachColour) {
    EXPECT_EQ(Compile("e2e4 e7e5\n", 1), Record(InitialKeyWhite, "e2e4"));
    const long afterE4 = FenKey(AfterE4);
    EXPECT_EQ(Compile("e2e4 e7e5\n", 2), Record(afterE4, "e7e5"));
    // The Black book keeps the rest of the line as read.
    EXPECT_EQ(Compile("e2e4    e7e5  \r\n", 2), Record(afterE4, "e7e5  \r"));
}

TEST_F(BookTest, BangLineRestartsFromTheInitialPosition) {
    const long afterE4E5 = FenKey(AfterE4E5);
    EXPECT_EQ(Compile("e2e4 e7e5\n!\ne2e4 e7e5\n", 1),
              Record(InitialKeyWhite, "e2e4") + Record(InitialKeyWhite, "e2e4"));
    EXPECT_EQ(Compile("e2e4 e7e5\n! next game\nd2d4 d7d5\n", 1),
              Record(InitialKeyWhite, "e2e4") + Record(InitialKeyWhite, "d2d4"));
    // Without the "!" the second line continues the first game.
    EXPECT_EQ(Compile("e2e4 e7e5\ng1f3 b8c6\n", 1),
              Record(InitialKeyWhite, "e2e4") + Record(afterE4E5, "g1f3"));
}

TEST_F(BookTest, CastlingIsStoredAsWrittenAndReplayedForBothSides) {
    const long whiteCastled = FenKey(WhiteCastled);
    // The replay must have put the engine's king on 27 and its rook on 26.
    EXPECT_EQ(pos.Board[27], OwnKing);
    EXPECT_EQ(pos.Board[26], OwnRook);
    EXPECT_EQ(pos.Board[25], Empty);
    EXPECT_EQ(pos.Board[28], Empty);
    const long bothCastled = FenKey(BothCastled);
    const long whiteCastledThenD3 = FenKey(WhiteCastledThenD3);
    const long bothCastledThenC3 = FenKey(BothCastledThenC3);

    const std::string white = Compile(CastlingGame, 1);
    EXPECT_NE(white.find("\nO-O\n" + Record(whiteCastled, "d2d3") + Record(bothCastled, "c2c3")),
              std::string::npos)
        << white;
    const std::string black = Compile(CastlingGame, 2);
    EXPECT_NE(black.find(Record(whiteCastledThenD3, "O-O") + Record(bothCastledThenC3, "d7d6")),
              std::string::npos)
        << black;
}

TEST_F(BookTest, CompilingLeavesTheInitialPositionAndKeepsAnExistingBook) {
    for (int colour : {1, 2}) {
        UseColour(colour);
        const auto initial = pos.Board;
        Compile(CastlingGame, colour);
        EXPECT_EQ(pos.Board, initial) << "colour " << colour;
    }
    Write("book.w", "1\nd2d4\n");
    Write("book.txt", "e2e4 e7e5\n");
    UseColour(1);
    CompileBook(BookFiles{}, pos.EngineColor);
    EXPECT_EQ(Read("book.w"), "1\nd2d4\n");
    // No source: no compiled book.
    std::filesystem::remove("book.txt");
    std::filesystem::remove("book.b");
    UseColour(2);
    CompileBook(BookFiles{}, pos.EngineColor);
    EXPECT_FALSE(std::filesystem::exists("book.b"));
}

// A line that holds no move pair of the accepted forms writes no record and
// leaves the replay alone: the valid line behind it still starts from the
// initial position. Nothing of it is obeyed as a command.
TEST_F(BookTest, LinesWithoutTwoMovesAreSkippedAsData) {
    const std::string huge(5000, 'x');
    const std::string spaces(5000, ' ');
    const std::string bad[] = {
        "",
        "e2e4",
        "e2e4 ",
        " e2e4 e7e5",
        "e2e4\te7e5",
        "e2e4 e7e5 g1f3",
        "zzzz zzzz",
        "a9a1 e7e5",
        "e2e4 a1a9",
        "i2i4 e7e5",
        "e2e2 e7e5",
        "e2e4x e7e5",
        "O-O-O-O e7e5",
        "exit e7e5",
        "quit",
        "help",
        "easy",
        "hard e7e5",
        "e2e4 exit",
        "e2e4 " + spaces + "e7e5",
        huge,
    };
    testing::internal::CaptureStdout();
    for (const std::string& line : bad) {
        for (int colour : {1, 2}) {
            const long key = colour == 1 ? InitialKeyWhite : FenKey(AfterE4);
            const std::string reply = colour == 1 ? "e2e4" : "e7e5";
            EXPECT_EQ(Compile(line + "\ne2e4 e7e5\n", colour), Record(key, reply))
                << "line \"" << line.substr(0, 40) << "\" colour " << colour;
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists("chess.txt"));
}

TEST_F(BookTest, HostileSourcesNeverBreakTheCompiler) {
    std::mt19937 random(7);
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(random() & 0xff);
    std::string longPair = "e2e4 e7e5" + std::string(5000, ' ') + "\n";
    std::string manyCastles;
    for (int i = 0; i < 50; ++i) manyCastles += "O-O O-O\nO-O-O O-O-O\ne1e2 e8e7\n";
    for (const std::string& source : {bytes, longPair, manyCastles, std::string()}) {
        for (int colour : {1, 2}) {
            UseColour(colour);
            const auto initial = pos.Board;
            Compile(source, colour);
            EXPECT_EQ(pos.Board, initial);
            book.ProbeSeeded(pos, 1, bookMove);  // whatever came out, probing it is safe
        }
    }
    // A line longer than the limit keeps its first characters.
    EXPECT_EQ(Compile(longPair, 1), Record(InitialKeyWhite, "e2e4"));
}

TEST_F(BookTest, ProbePicksByWeight) {
    // Two games start with e2e4, one with d2d4.
    Compile("e2e4 e7e5\n!\ne2e4 c7c5\n!\nd2d4 d7d5\n", 1);
    int e4 = 0;
    int d4 = 0;
    constexpr int Probes = 6000;
    for (unsigned seed = 0; seed < Probes; ++seed) {
        ASSERT_EQ(book.ProbeSeeded(pos, seed * 5, bookMove), 1);
        if (bookMove == Move{35, 55}) ++e4;
        if (bookMove == Move{34, 54}) ++d4;
    }
    EXPECT_EQ(e4 + d4, Probes);
    EXPECT_NEAR(static_cast<double>(e4) / Probes, 2.0 / 3.0, 0.03);
    EXPECT_EQ(book.BookLife, 2);
    // The clock-seeded probe answers from the same records.
    ASSERT_EQ(book.Probe(pos, bookMove), 1);
    EXPECT_TRUE(bookMove == (Move{35, 55}) || bookMove == (Move{34, 54}));
}

TEST_F(BookTest, FewerThanThreeRecordsIsAMissAndTwoMissesEndTheBook) {
    Write("book.w", Record(InitialKeyWhite, "e2e4") + Record(InitialKeyWhite, "d2d4") +
                        Record(1, "c2c4") + Record(1, "c2c4") + Record(1, "c2c4"));
    bookMove = Move{1, 2};
    EXPECT_EQ(book.ProbeSeeded(pos, 3, bookMove), 0);
    EXPECT_EQ(book.BookLife, 1);
    EXPECT_EQ(book.ProbeSeeded(pos, 3, bookMove), 0);
    EXPECT_EQ(book.BookLife, 0);
    EXPECT_EQ(bookMove, (Move{1, 2}));
    // A missing compiled book switches the book off at once.
    std::filesystem::remove("book.w");
    book = BookState{};
    EXPECT_EQ(book.Probe(pos, bookMove), 0);
    EXPECT_EQ(book.BookLife, 0);
    EXPECT_EQ(bookMove, (Move{1, 2}));
}

TEST_F(BookTest, CastlingRecordsGiveTheEngineCodes) {
    struct Case {
        int colour;
        long key;
        const char* move;
        Move expected;
    } cases[] = {
        {1, InitialKeyWhite, "O-O", {129, 129}},
        {1, InitialKeyWhite, "O-O-O", {130, 130}},
        {2, InitialKeyBlack, "O-O", {131, 131}},
        {2, InitialKeyBlack, "O-O-O", {132, 132}},
    };
    for (const Case& c : cases) {
        UseColour(c.colour);
        const std::string record = Record(c.key, c.move);
        Write(c.colour == 1 ? "book.w" : "book.b", record + record + record);
        ASSERT_EQ(book.ProbeSeeded(pos, 0, bookMove), 1) << c.move;
        EXPECT_EQ(bookMove, c.expected) << c.move << " colour " << c.colour;
    }
}

TEST_F(BookTest, HostileCompiledBooksAreReadSafely) {
    const std::string key = std::to_string(InitialKeyWhite);
    const std::string d4 = Record(InitialKeyWhite, "d2d4");
    const std::string longMove = key + "\nd2d4" + std::string(5000, ' ') + "\n";
    std::mt19937 random(11);
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(random() & 0xff);
    struct Case {
        std::string book;
        int result;
    } cases[] = {
        // Key lines that are no number match nothing, not even a key of 0.
        {"garbage\ne2e4\n\ne2e4\n-\ne2e4\n" + d4 + d4 + d4, 1},
        // Long lines are cut without putting the records out of step.
        {longMove + longMove + std::string(5000, '7') + "\ne2e4\n" + longMove, 1},
        // Move lines are data: "quit" is a candidate that matches no move.
        {Record(InitialKeyWhite, "quit") + Record(InitialKeyWhite, "exit") + d4, 1},
        // A book cut short inside its third record is a miss.
        {d4 + d4 + key + "\n", 0},
        {d4 + d4 + key.substr(0, 4), 0},
        {"", 0},
        {bytes, 0},
        {" " + key + "\n d2d4\n+" + key + "\nd2d4\n" + key + "xyz\nd2d4\n", 1},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        book = BookState{};
        Write("book.w", c.book);
        bookMove = Move{};
        EXPECT_EQ(book.ProbeSeeded(pos, 9, bookMove), c.result) << c.book.substr(0, 60);
        // Whatever the seed, no record outside the well-formed ones is picked.
        for (unsigned seed = 0; c.result == 1 && seed < 64; ++seed) {
            ASSERT_EQ(book.ProbeSeeded(pos, seed, bookMove), 1);
            EXPECT_TRUE(bookMove == (Move{34, 54}) || bookMove == (Move{128, 128}))
                << c.book.substr(0, 60) << " seed " << seed;
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A compiled book that is a directory cannot be read: a miss.
    std::filesystem::remove("book.w");
    std::filesystem::create_directory("book.w");
    Write("book.txt", "e2e4 e7e5\n");
    book = BookState{};
    CompileBook(BookFiles{}, pos.EngineColor);
    EXPECT_EQ(book.ProbeSeeded(pos, 1, bookMove), 0);
    EXPECT_EQ(book.BookLife, 1);
}

TEST_F(BookTest, CandidateListDoesNotOverflow) {
    // Records beyond the list's room are not candidates: only the first
    // MaxBookCandidates (all e2e4) can be picked, never a later d2d4.
    const std::string record = Record(InitialKeyWhite, "e2e4");
    const std::string late = Record(InitialKeyWhite, "d2d4");
    std::string text;
    text.reserve(record.size() * (MaxBookCandidates + 100));
    for (int i = 0; i < MaxBookCandidates; ++i) text += record;
    for (int i = 0; i < 100; ++i) text += late;
    Write("book.w", text);
    for (unsigned seed = 0; seed < 16; ++seed) {
        ASSERT_EQ(book.ProbeSeeded(pos, seed * 7919, bookMove), 1);
        EXPECT_EQ(bookMove, (Move{35, 55})) << "seed " << seed;
    }
}

}  // namespace
}  // namespace tess
