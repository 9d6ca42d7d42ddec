// The network's trainer: it reads the data's scores and results from
// White's view into the side to move's, its quantised export evaluates as
// its float network does, and its checkpoint resumes the same network.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "strong/movegen.hpp"
#include "strong/nnue.hpp"
#include "strong/position.hpp"
#include "training/nnue_data.hpp"
#include "training/nnue_train.hpp"
#include "training/records.hpp"

namespace tess::strong {
namespace {

// A file name of this run's own, so that test runs side by side (two
// builds' suites at once) never share one.
std::string TempPath(const std::string& name) {
    static const std::string run = std::to_string(std::random_device{}());
    return (std::filesystem::temp_directory_path() / ("tessaline_train_" + run + "_" + name))
        .string();
}

// Positions with White a queen up or a queen down, either side to move,
// with scores and results from White's view as the data files have them.
const char* const DataLines[] = {
    "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 850 | 1.0",
    "rnb1kbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1 | 870 | 1.0",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1 | -860 | 0.0",
    "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1 | -880 | 0.0",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 20 | 0.5",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1 | 30 | 0.5",
};

std::vector<PackedPosition> ReadSample(std::int64_t& skipped) {
    const std::string path = TempPath("data.txt");
    {
        std::ofstream out(path);
        for (const char* line : DataLines) out << line << "\n";
        out << "not a line of data\n";
        out << "8/8/8/8/8/8/8/8 w - - 0 1 | 0 | 0.5\n";  // no kings
    }
    std::vector<PackedPosition> positions;
    skipped = 0;
    EXPECT_EQ(ReadTrainingData(path, positions, skipped, 3), "");
    std::remove(path.c_str());
    return positions;
}

TEST(NnueTrain, DataFilesAreReadInOrderAndBadLinesSkipped) {
    std::int64_t skipped = 0;
    const std::vector<PackedPosition> positions = ReadSample(skipped);
    ASSERT_EQ(positions.size(), std::size(DataLines));
    EXPECT_EQ(skipped, 2);
    EXPECT_EQ(positions[1].sideToMove, Black);
    EXPECT_EQ(positions[1].score, 870);
    EXPECT_EQ(positions[1].result, 2);
    EXPECT_EQ(positions[3].result, 0);
    // The pieces come back as the board has them.
    Board board;
    ASSERT_EQ(board.FromFen("rnb1kbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"), "");
    int pieces = 0;
    positions[1].ForEachPiece([&](Piece p, Square s) {
        EXPECT_EQ(board.PieceOn(s), p) << s;
        ++pieces;
    });
    EXPECT_EQ(pieces, 31);
}

// A binary file gives the positions of its games as the text of the same
// positions does.
TEST(NnueTrain, BinaryDataGivesThePositionsOfItsText) {
    training::GameRecord game;
    game.result = 1.0;
    const char* const moves[] = {"e2e4", "c7c5", "g1f3", ""};
    const int scores[] = {30, 25, 40, 35};
    std::string text;
    Board board;
    for (int k = 0; k < 4; ++k) {
        Move move;
        MoveList list;
        GenerateMoves(board, list);
        for (const Move m : list)
            if (MoveText(m) == moves[k]) move = m;
        game.plies.push_back({move, scores[k], false});
        text += board.ToFen() + " | " + std::to_string(scores[k]) + " | 1.0\n";
        Undo undo;
        if (move) board.MakeMove(move, undo);
    }
    std::string binary = training::BinaryFileHeader();
    ASSERT_TRUE(training::AppendChunk({game}, binary));
    const std::string textPath = TempPath("same.txt"), binaryPath = TempPath("same.bin");
    std::ofstream(textPath, std::ios::binary) << text;
    std::ofstream(binaryPath, std::ios::binary) << binary;

    std::vector<PackedPosition> fromText, fromBinary;
    std::int64_t skipped = 0;
    ASSERT_EQ(ReadTrainingData(textPath, fromText, skipped, 2), "");
    ASSERT_EQ(ReadTrainingData(binaryPath, fromBinary, skipped, 2), "");
    EXPECT_EQ(skipped, 0);
    ASSERT_EQ(fromText.size(), 4u);
    ASSERT_EQ(fromBinary.size(), fromText.size());
    for (std::size_t i = 0; i < fromText.size(); ++i) {
        EXPECT_EQ(fromBinary[i].occupied, fromText[i].occupied) << i;
        EXPECT_EQ(fromBinary[i].pieces, fromText[i].pieces) << i;
        EXPECT_EQ(fromBinary[i].score, fromText[i].score) << i;
        EXPECT_EQ(fromBinary[i].result, fromText[i].result) << i;
        EXPECT_EQ(fromBinary[i].sideToMove, fromText[i].sideToMove) << i;
    }
    std::remove(textPath.c_str());
    std::remove(binaryPath.c_str());
}

NetworkTrainer Trained(const std::vector<PackedPosition>& positions, int steps) {
    NetworkTrainingSettings settings;
    settings.hidden = 32;
    settings.threads = 2;
    NetworkTrainer trainer(settings, 7);
    for (int i = 0; i < steps; ++i) trainer.Step(positions.data(), positions.size(), 0.01);
    return trainer;
}

// Learnt from White's view on disk, the network's view is the side to
// move's: the side a queen down is losing whoever is to move.
TEST(NnueTrain, LearnsTheSideToMovesView) {
    std::int64_t skipped = 0;
    const std::vector<PackedPosition> positions = ReadSample(skipped);
    const NetworkTrainer trainer = Trained(positions, 300);
    const std::pair<const char*, int> cases[] = {
        {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", +1},
        {"rnb1kbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", -1},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", -1},
    };
    for (const auto& [fen, sign] : cases) {
        Board board;
        ASSERT_EQ(board.FromFen(fen), "");
        EXPECT_GT(trainer.Evaluate(board) * sign, 300) << fen;
    }
}

// The quantised network evaluates fixed positions within a few centipawns
// of the float one.
TEST(NnueTrain, QuantisedNetworkMatchesTheFloatNetwork) {
    std::int64_t skipped = 0;
    const std::vector<PackedPosition> positions = ReadSample(skipped);
    const NetworkTrainer trainer = Trained(positions, 100);
    const nnue::Network net = trainer.Quantise();
    constexpr double Tolerance = 8;
    const char* const fens[] = {
        StartFen,
        "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K2R b K - 0 1",
    };
    for (const char* fen : fens) {
        Board board;
        ASSERT_EQ(board.FromFen(fen), "");
        EXPECT_NEAR(nnue::Evaluate(net, board), trainer.Evaluate(board), Tolerance) << fen;
    }
}

TEST(NnueTrain, CheckpointResumesTheSameNetwork) {
    std::int64_t skipped = 0;
    const std::vector<PackedPosition> positions = ReadSample(skipped);
    NetworkTrainer trainer = Trained(positions, 20);
    const std::string path = TempPath("checkpoint");
    ASSERT_EQ(trainer.SaveCheckpoint(path, 3), "");

    NetworkTrainingSettings settings;
    settings.hidden = 32;
    settings.threads = 2;
    NetworkTrainer resumed(settings, 99);
    int epochs = 0;
    ASSERT_EQ(resumed.LoadCheckpoint(path, epochs), "");
    EXPECT_EQ(epochs, 3);
    // The next steps too go the same way: the moments came along.
    trainer.Step(positions.data(), positions.size(), 0.01);
    resumed.Step(positions.data(), positions.size(), 0.01);
    Board board;
    EXPECT_DOUBLE_EQ(resumed.Evaluate(board), trainer.Evaluate(board));

    settings.hidden = 64;
    NetworkTrainer other(settings, 1);
    EXPECT_NE(other.LoadCheckpoint(path, epochs).find("32 hidden neurons"), std::string::npos);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace tess::strong
