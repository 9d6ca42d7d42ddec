// The network evaluation: accumulators kept by moves agree with accumulators
// worked out from nothing, the evaluation sees the position from the side to
// move, and the network file refuses what it cannot read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "strong/movegen.hpp"
#include "strong/nnue.hpp"
#include "strong/position.hpp"
#include "training/selfplay.hpp"

namespace tess::strong::nnue {
namespace {

// A small network with weights spread over the range the file allows.
Network RandomNetwork(int hidden, std::uint64_t seed) {
    SplitMix random(seed);
    auto draw = [&](int limit) {
        return static_cast<std::int16_t>(static_cast<int>(random.Below(2 * limit + 1)) - limit);
    };
    Network net;
    net.hidden = hidden;
    for (int i = 0; i < InputCount * hidden; ++i) net.featureWeights.push_back(draw(QA / 4));
    for (int i = 0; i < hidden; ++i) net.featureBias.push_back(draw(QA / 2));
    for (int i = 0; i < 2 * hidden; ++i) net.outputWeights.push_back(draw(QB));
    net.outputBias = draw(QA * QB / 4);
    return net;
}

bool SameAccumulator(const Network& net, const Accumulator& a, const Accumulator& b) {
    for (int c = 0; c < ColorCount; ++c)
        for (int i = 0; i < net.hidden; ++i)
            if (a.values[c][i] != b.values[c][i]) return false;
    return true;
}

// Random games from positions full of castling, en passant and promotions:
// after every move the accumulator brought up to date from the one before
// equals the one worked out from nothing.
TEST(StrongNnue, IncrementalAccumulatorsEqualARefreshAlongRandomGames) {
    const Network net = RandomNetwork(32, 5);
    const char* const starts[] = {
        StartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
        "4k3/1P6/8/2pP4/8/8/6p1/4K3 w - c6 0 1",
        // Chess960 castling: the king onto its rook's square, and a king
        // that stays where it stands while its rook passes.
        "r3k1r1/pppppppp/8/8/8/8/PPPPPPPP/R3K1R1 w GAga - 0 1",
        "1r4kr/p6p/8/8/8/8/P6P/1R4KR w HBhb - 0 1",
    };
    SplitMix random(17);
    int captures = 0, promotions = 0, enPassants = 0, castlings = 0, moves = 0;
    auto acc = std::make_unique<Accumulator>(), next = std::make_unique<Accumulator>(),
         fresh = std::make_unique<Accumulator>();
    for (const char* fen : starts) {
        for (int game = 0; game < 20; ++game) {
            Board board;
            ASSERT_EQ(board.FromFen(fen), "");
            Refresh(net, board, *acc);
            for (int ply = 0; ply < 80; ++ply) {
                MoveList list;
                GenerateMoves(board, list);
                if (list.empty() || board.InsufficientMaterial()) break;
                const Move m = list[static_cast<int>(random.Below(list.size()))];
                const Piece mover = board.PieceOn(m.From());
                const Piece target = board.PieceOn(m.To());
                const bool castling =
                    TypeOf(mover) == King &&
                    (std::abs(FileOf(m.From()) - FileOf(m.To())) > 1 ||
                     (target != NoPiece && ColorOf(target) == ColorOf(mover)));
                captures += m.IsCapture();
                promotions += m.IsPromotion();
                enPassants += m.Flag() == EnPassantFlag;
                castlings += castling;
                ++moves;

                const PieceSets before = PieceSets::Of(board);
                Undo undo;
                board.MakeMove(m, undo);
                Apply(net, *acc, ChangeBetween(before, PieceSets::Of(board)), *next);
                Refresh(net, board, *fresh);
                ASSERT_TRUE(SameAccumulator(net, *next, *fresh))
                    << MoveText(m) << " in " << fen << " (game " << game << ", ply " << ply << ")";
                ASSERT_EQ(Output(net, *next, board.SideToMove()), Evaluate(net, board));
                std::swap(acc, next);
            }
        }
    }
    EXPECT_GT(captures, 0);
    EXPECT_GT(promotions, 0);
    EXPECT_GT(enPassants, 0);
    EXPECT_GT(castlings, 0);
    EXPECT_GT(moves, 1000);
}

// The same position with the colours exchanged and the other side to move
// is the same position for the network.
TEST(StrongNnue, MirroredPositionsEvaluateAlike) {
    const Network net = RandomNetwork(64, 9);
    const std::pair<const char*, const char*> cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
         "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "3qk3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq - 0 1"},
    };
    for (const auto& [fen, mirrored] : cases) {
        Board a, b;
        ASSERT_EQ(a.FromFen(fen), "");
        ASSERT_EQ(b.FromFen(mirrored), "");
        EXPECT_EQ(Evaluate(net, a), Evaluate(net, b)) << fen;
    }
}

// The largest weights the file allows on a full board neither overflow an
// accumulator nor the output's sums: the output is what 64-bit arithmetic
// gives.
TEST(StrongNnue, LargestWeightsDoNotOverflow) {
    const int featureLimit = static_cast<int>(WeightClip * QA) + 1;
    const int outputLimit = static_cast<int>(WeightClip * QB) + 1;
    for (const int hidden : {32, MaxHidden}) {
        Network net;
        net.hidden = hidden;
        net.featureWeights.assign(std::size_t(InputCount) * hidden, std::int16_t(featureLimit));
        net.featureBias.assign(hidden, std::int16_t(featureLimit));
        net.outputWeights.assign(2 * hidden, std::int16_t(outputLimit));
        Board board;
        const std::int64_t perNeuron = std::int64_t{QA} * QA * outputLimit;
        const std::int64_t expected = perNeuron * 2 * hidden / QA * OutputScale / (QA * QB);
        EXPECT_EQ(Evaluate(net, board), expected) << hidden;
    }
}

// ------------------------------------------------------------ the file

// A file name of this run's own, so that test runs side by side never share
// one.
std::string TempPath(const std::string& name) {
    static const std::string run = std::to_string(std::random_device{}());
    return (std::filesystem::temp_directory_path() / ("tessaline_nnue_" + run + "_" + name))
        .string();
}

TEST(StrongNnue, FileRoundTripKeepsEveryWeight) {
    const Network net = RandomNetwork(48, 3);
    const std::string path = TempPath("roundtrip.tsln");
    ASSERT_EQ(SaveFile(path, net), "");
    Network read;
    ASSERT_EQ(LoadFile(path, read), "");
    EXPECT_EQ(read.hidden, net.hidden);
    EXPECT_EQ(read.featureWeights, net.featureWeights);
    EXPECT_EQ(read.featureBias, net.featureBias);
    EXPECT_EQ(read.outputWeights, net.outputWeights);
    EXPECT_EQ(read.outputBias, net.outputBias);
    std::remove(path.c_str());
}

// Each way a file can be wrong, and the start of what Parse says about it.
TEST(StrongNnue, BrokenFilesAreRefusedWithTheReason) {
    const std::vector<std::uint8_t> good = Serialize(RandomNetwork(32, 4));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "too short"});
    cases.push_back({"header cut", {good.begin(), good.begin() + 10}, "too short"});
    cases.push_back({"weights cut", {good.begin(), good.end() - 100}, "wrong size"});
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"a byte too many", longer, "wrong size"});
    std::vector<std::uint8_t> damaged = good;
    damaged[good.size() / 2] ^= 0x10;
    cases.push_back({"a weight changed", damaged, "damaged"});
    std::vector<std::uint8_t> magic = good;
    magic[0] = 'X';
    cases.push_back({"another file", magic, "not a network file"});
    std::vector<std::uint8_t> version = good;
    version[4] = 9;
    cases.push_back({"a later version", version, "network file version 9"});
    std::vector<std::uint8_t> hidden = good;
    hidden[12] = 33;  // the hidden size's low byte
    cases.push_back({"odd layer size", hidden, "layer sizes"});
    std::vector<std::uint8_t> qa = good;
    qa[20] = 1;  // QA's low byte
    cases.push_back({"other quantisation", qa, "quantisation"});

    for (const Case& c : cases) {
        Network net;
        net.hidden = 7;
        const std::string problem = Parse(c.bytes, net);
        EXPECT_EQ(problem.rfind(c.says, 0), 0u) << c.what << ": " << problem;
        EXPECT_EQ(net.hidden, 7) << c.what << ": the network must stay as it was";
    }
    Network net;
    EXPECT_EQ(LoadFile(TempPath("no-such-file.tsln"), net).rfind("cannot open", 0), 0u);
}

TEST(StrongNnue, BuiltInNetworkIsAWholeNetwork) {
    const std::shared_ptr<const Network> net = BuiltInNetwork();
    ASSERT_GT(net->hidden, HiddenStep) << "the built-in network file did not parse";
    EXPECT_EQ(net->featureWeights.size(), std::size_t(InputCount) * net->hidden);
    Board board;
    // The start position is about level, and a queen up is a lot better.
    EXPECT_LT(std::abs(Evaluate(*net, board)), 100);
    ASSERT_EQ(board.FromFen("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), "");
    EXPECT_GT(Evaluate(*net, board), 400);
    ASSERT_EQ(board.FromFen("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), "");
    EXPECT_LT(Evaluate(*net, board), -400);
}

}  // namespace
}  // namespace tess::strong::nnue
