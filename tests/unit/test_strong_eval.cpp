// The strong search's evaluation: colour symmetry, a balanced start, big
// material edges, drawn material, passed pawns and the bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "strong/eval.hpp"
#include "strong/position.hpp"

namespace tess::strong {
namespace {

Board BoardOf(const std::string& fen) {
    Board board;
    const std::string error = board.FromFen(fen);
    EXPECT_EQ(error, "") << fen;
    return board;
}

int EvalOf(const std::string& fen) { return Evaluate(BoardOf(fen)); }

std::string SwapCase(std::string text) {
    for (char& ch : text) {
        ch = std::isupper(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch))
                                                          : static_cast<char>(std::toupper(ch));
    }
    return text;
}

// The position turned upside down with the colours swapped: the ranks in
// reverse order, White's pieces Black's and the other way round, the other
// side to move, castling rights and the en-passant square to match.
std::string FlippedFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling = "-", enPassant = "-", halfmove = "0", fullmove = "1";
    in >> placement >> side >> castling >> enPassant >> halfmove >> fullmove;

    std::vector<std::string> ranks;
    std::istringstream rankStream(placement);
    for (std::string rank; std::getline(rankStream, rank, '/');) ranks.push_back(SwapCase(rank));
    std::reverse(ranks.begin(), ranks.end());
    std::string flipped;
    for (const std::string& rank : ranks) flipped += (flipped.empty() ? "" : "/") + rank;

    std::string rights;
    if (castling != "-") {
        const std::string swapped = SwapCase(castling);
        for (const char right : std::string("KQkq")) {
            if (swapped.find(right) != std::string::npos) rights += right;
        }
    }
    if (enPassant != "-") enPassant[1] = static_cast<char>('1' + '8' - enPassant[1]);

    return flipped + (side == "w" ? " b " : " w ") + (rights.empty() ? "-" : rights) + " " +
           enPassant + " " + halfmove + " " + fullmove;
}

TEST(StrongEvalTest, FlippedFenHelperTurnsTheBoardOver) {
    EXPECT_EQ(FlippedFen("r3k2r/p1pp1pb1/8/8/4P3/8/PPP2PPP/R3K1R1 b Qkq e3 0 12"),
              "r3k1r1/ppp2ppp/8/4p3/8/8/P1PP1PB1/R3K2R w KQq e6 0 12");
}

// Openings, middlegames with castled and uncastled kings, passed pawns,
// imbalances and endgames, both sides to move.
const char* const VariedPositions[] = {
    StartFen,
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2r3k1/pp3ppp/4p3/3pP3/1P1P4/P4N2/5PPP/2R3K1 b - - 0 25",
    "6k1/5pp1/7p/1P6/8/1r3PP1/5K1P/R7 w - - 0 40",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "2kr3r/ppp2ppp/2n1b3/2b1q3/4P3/2NB1Q2/PPP2PPP/R1B2RK1 b - - 3 12",
    "8/8/4k3/3b4/8/2B1P3/5K2/8 w - - 0 50",
    "4k3/8/8/3n4/8/8/3PP3/4K3 b - - 0 60",
};

TEST(StrongEvalTest, ColourFlippedPositionsEvaluateTheSame) {
    for (const char* fen : VariedPositions) {
        const std::string flipped = FlippedFen(fen);
        EXPECT_EQ(EvalOf(fen), EvalOf(flipped)) << fen << "\nflipped: " << flipped;
    }
}

TEST(StrongEvalTest, StartPositionIsNearlyBalanced) { EXPECT_LT(std::abs(EvalOf(StartFen)), 50); }

struct ValueCase {
    const char* fen;
    int low;  // the evaluation for the side to move lies in [low, high]
    int high;
};

const ValueCase ValueCases[] = {
    // A queen up, the side with it to move and the other side to move.
    {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 701, EvalLimit - 1},
    {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", -(EvalLimit - 1), -701},
    // A lone minor piece, or two knights, cannot win.
    {"8/8/4k3/8/8/2B5/8/4K3 w - - 0 1", -49, 49},
    {"8/8/4k3/8/8/2B5/8/4K3 b - - 0 1", -49, 49},
    {"8/8/4k3/8/3n4/8/8/4K3 w - - 0 1", -49, 49},
    {"8/8/4k3/8/8/2NN4/8/4K3 b - - 0 1", -49, 49},
    // A rook up without pawns still wins.
    {"8/8/4k3/8/8/2R5/8/4K3 w - - 0 1", 200, EvalLimit - 1},
    // Fifteen queens stay inside the bounds.
    {"k7/8/8/8/8/QQQQQQQQ/QQQQQQQ1/7K b - - 0 1", -(EvalLimit - 1), -1000},
};

TEST(StrongEvalTest, MaterialEdgesAndDrawnMaterial) {
    for (const ValueCase& c : ValueCases) {
        const int value = EvalOf(c.fen);
        EXPECT_GE(value, c.low) << c.fen;
        EXPECT_LE(value, c.high) << c.fen;
    }
}

TEST(StrongEvalTest, PassedPawnGainsAsItAdvances) {
    const int third = EvalOf("4k3/8/8/8/8/P7/8/4K3 w - - 0 1");
    const int sixth = EvalOf("4k3/8/P7/8/8/8/8/4K3 w - - 0 1");
    EXPECT_GT(third, 0);
    EXPECT_GT(sixth, third);
}

TEST(StrongEvalTest, OppositeBishopsDragAPawnEdgeTowardsADraw) {
    const int sameColour = EvalOf("4k3/8/8/2b5/8/4P3/3BK3/8 w - - 0 1");
    const int oppositeColour = EvalOf("4k3/8/2b5/8/8/4P3/3BK3/8 w - - 0 1");
    EXPECT_GT(sameColour, 0);
    EXPECT_LT(oppositeColour, sameColour);
}

}  // namespace
}  // namespace tess::strong
