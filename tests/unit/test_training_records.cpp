// Training data on disk: the packed position, the binary form's games and
// chunks against the text lines, a cut or damaged file, and the writer's
// lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "strong/position.hpp"
#include "strong/search.hpp"
#include "training/filelock.hpp"
#include "training/records.hpp"
#include "training/selfplay.hpp"

namespace tess::training {
namespace {

namespace fs = std::filesystem;

// A file in the test's own temporary folder, removed at the end.
class TempFile {
  public:
    explicit TempFile(const std::string& name)
        : path_((fs::temp_directory_path() /
                 ("tessaline-records-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + name))
                    .string()) {
        fs::remove(path_);
    }
    ~TempFile() { fs::remove(path_); }
    const std::string& path() const { return path_; }
    void Write(const std::string& bytes) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    std::string path_;
};

// Every position of a file as text lines, and how many items were dropped.
std::string ReadAsText(const std::string& path, std::int64_t* dropped = nullptr) {
    RecordReader reader;
    EXPECT_EQ(reader.Open(path), "");
    std::string text;
    TrainingRecord record;
    while (reader.Next(record)) text += TextLine(record.board.ToFen(), record.score, record.result);
    if (dropped != nullptr) *dropped = reader.Dropped();
    return text;
}

// A few short self-play games, the same on every run.
std::vector<strong::SelfPlayGame> SomeGames(int count) {
    strong::SelfPlaySettings settings;
    settings.nodes = 300;
    settings.maxPlies = 50;
    settings.randomPlies = 6;
    strong::Searcher searcher;
    searcher.SetHashMegabytes(2);
    std::vector<strong::SelfPlayGame> games;
    for (int i = 0; i < count; ++i)
        games.push_back(strong::PlaySelfPlayGame(searcher, {}, settings, strong::GameSeed(31, i)));
    return games;
}

GameRecord RecordOf(const strong::SelfPlayGame& game) {
    return GameRecord{game.start, game.result, game.plies};
}

TEST(TrainingRecords, PackedPositionsComeBackWhole) {
    const char* const fens[] = {
        strong::StartFen,
        // Black to move, an en-passant square, some castling rights.
        "rnbqkbnr/ppp1pppp/8/8/3pP3/5N2/PPPP1PPP/RNBQKB1R b Kq e3 0 3",
        "4k3/8/8/8/8/8/8/4K3 w - - 99 300",
        // Clocks past a byte.
        "r3k2r/1P4p1/8/8/8/8/1p4P1/R3K2R w KQkq - 1000 65535",
    };
    for (const char* fen : fens) {
        strong::Board board;
        ASSERT_EQ(board.FromFen(fen), "") << fen;
        std::uint8_t packed[PackedPositionBytes];
        PackPosition(board, packed);
        strong::Board back;
        ASSERT_EQ(UnpackPosition(packed, back), "") << fen;
        EXPECT_EQ(back.ToFen(), board.ToFen());
        EXPECT_EQ(back.HashKey(), board.HashKey()) << fen;
    }
    std::uint8_t damaged[PackedPositionBytes] = {0xff, 0xff, 0xff, 0xff, 0xff};
    strong::Board untouched;
    EXPECT_NE(UnpackPosition(damaged, untouched), "");
    EXPECT_EQ(untouched.ToFen(), strong::StartFen);
}

TEST(TrainingRecords, BinaryGamesHoldTheTextLinesAndTextComesBackExactly) {
    const auto games = SomeGames(4);
    std::string lines;
    std::string binary = BinaryFileHeader();
    for (const auto& game : games) {
        lines += strong::TrainingLines(game);
        ASSERT_TRUE(AppendChunk({RecordOf(game)}, binary));
    }
    ASSERT_FALSE(lines.empty());
    // About four bytes a searched ply.
    std::size_t plies = 0;
    for (const auto& game : games) plies += game.plies.size();
    EXPECT_LT(binary.size(), plies * 5 + games.size() * 60);

    TempFile fromGames("games.bin");
    fromGames.Write(binary);
    EXPECT_EQ(ReadAsText(fromGames.path()), lines);

    // Text to binary, chained into games again, and back.
    TempFile text("lines.txt");
    text.Write(lines);
    RecordReader reader;
    ASSERT_EQ(reader.Open(text.path()), "");
    EXPECT_EQ(reader.Format(), RecordFormat::Text);
    GameChainer chainer;
    std::vector<GameRecord> chained;
    GameRecord finished;
    TrainingRecord record;
    while (reader.Next(record))
        if (chainer.Add(record.board, record.score, record.result, finished))
            chained.push_back(finished);
    if (chainer.Finish(finished)) chained.push_back(finished);
    const auto lineCount = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
    EXPECT_LT(chained.size() * 3, lineCount) << "the lines were hardly chained into games";
    std::string converted = BinaryFileHeader();
    ASSERT_TRUE(AppendChunk(chained, converted));
    TempFile back("chained.bin");
    back.Write(converted);
    EXPECT_EQ(ReadAsText(back.path()), lines);

    RecordReader games2;
    ASSERT_EQ(games2.Open(fromGames.path()), "");
    GameRecord game;
    ASSERT_TRUE(games2.NextGame(game));
    EXPECT_EQ(game.start.ToFen(), games[0].start.ToFen());
    EXPECT_EQ(game.plies.size(), games[0].plies.size());
}

// A file of three one-game chunks, cut or damaged in its last or middle one.
TEST(TrainingRecords, ACutLastChunkIsDroppedAndADamagedOneSkipped) {
    const auto games = SomeGames(3);
    std::string file = BinaryFileHeader();
    std::vector<std::size_t> ends;
    std::string firstTwo;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(AppendChunk({RecordOf(games[i])}, file));
        ends.push_back(file.size());
        if (i < 2) firstTwo += strong::TrainingLines(games[i]);
    }
    const std::size_t lastStart = ends[1];
    TempFile cut("cut.bin");
    // Cut inside the last chunk's header, just after it, and one byte short.
    for (std::size_t size : {lastStart + 3, lastStart + ChunkHeaderBytes + 1, ends[2] - 1}) {
        cut.Write(file.substr(0, size));
        std::int64_t dropped = 0;
        EXPECT_EQ(ReadAsText(cut.path(), &dropped), firstTwo) << "cut at " << size;
        EXPECT_EQ(dropped, 1) << "cut at " << size;
    }
    cut.Write(file.substr(0, lastStart));
    std::int64_t dropped = -1;
    EXPECT_EQ(ReadAsText(cut.path(), &dropped), firstTwo);
    EXPECT_EQ(dropped, 0);

    // A byte changed in the middle game: that chunk alone is left out.
    std::string damaged = file;
    damaged[ends[0] + ChunkHeaderBytes + 40] ^= 0x10;
    cut.Write(damaged);
    EXPECT_EQ(ReadAsText(cut.path(), &dropped),
              strong::TrainingLines(games[0]) + strong::TrainingLines(games[2]));
    EXPECT_EQ(dropped, 1);

    // Text: a last line without its line feed may be cut short ("0.5" read
    // as "0"), so it is dropped.
    const std::string lines = strong::TrainingLines(games[0]);
    cut.Write(lines + "8/8/8/8/8/8/8/K1k5 w - - 0 1 | 12 | 0");
    EXPECT_EQ(ReadAsText(cut.path(), &dropped), lines);
    EXPECT_EQ(dropped, 1);
}

TEST(TrainingRecords, AnotherVersionOrAMissingFileIsRefused) {
    TempFile file("other.bin");
    std::string header = BinaryFileHeader();
    header[8] = 99;
    file.Write(header);
    RecordReader reader;
    EXPECT_NE(reader.Open(file.path()), "");
    EXPECT_NE(reader.Open(file.path() + ".missing"), "");
}

TEST(TrainingRecords, ASecondWriterIsRefusedTheLockUntilTheFirstLetsGo) {
    TempFile file("locked.bin");
    FileLock first, second;
    std::string error;
    ASSERT_EQ(first.Acquire(file.path(), error), FileLock::Status::Locked) << error;
    EXPECT_TRUE(fs::exists(file.path()));
    EXPECT_EQ(second.Acquire(file.path(), error), FileLock::Status::Busy);
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(second.Acquire(file.path(), error), FileLock::Status::Locked) << error;
    EXPECT_EQ(first.Acquire(fs::temp_directory_path().string() + "/no-such-folder/x", error),
              FileLock::Status::Failed);
}

}  // namespace
}  // namespace tess::training
