// The UCI front end's clock mapping, FEN reading and move handling.
#include <gtest/gtest.h>

#include <string>

#include "search/engine.hpp"
#include "uci/clock.hpp"
#include "uci/position.hpp"

namespace tess::uci {
namespace {

struct BudgetCase {
    const char* what;
    GoLimits limits;
    bool whiteToMove;
    std::int64_t overhead;
    std::int64_t hard;
    std::int64_t soft;
};

GoLimits Clock(std::int64_t white, std::int64_t black, std::int64_t winc, std::int64_t binc,
               int movesToGo = 0) {
    GoLimits g;
    g.whiteTime = white;
    g.blackTime = black;
    g.whiteIncrement = winc;
    g.blackIncrement = binc;
    g.movesToGo = movesToGo;
    return g;
}

GoLimits MoveTime(std::int64_t ms) {
    GoLimits g;
    g.moveTime = ms;
    return g;
}

GoLimits Infinite() {
    GoLimits g = Clock(1000, 1000, 0, 0);
    g.infinite = true;
    return g;
}

TEST(UciClock, SharesTheTimeLeftLikeTheConsoleRules) {
    const BudgetCase cases[] = {
        // (10000 - 30) / 30 + 100 = 432; a third of it for new iterations.
        {"bullet 10+0.1", Clock(10000, 9000, 100, 100), true, 30, 432, 144},
        {"black's clock", Clock(10000, 9000, 100, 200), false, 30, 499, 166},
        // 40 moves in 20 s: (20000 - 30) / 40 = 499.
        {"40/20", Clock(20000, 20000, 0, 0, 40), true, 30, 499, 166},
        // The last move before the control may not take more than half.
        {"one move to go", Clock(2000, 2000, 0, 0, 1), true, 30, 985, 328},
        // Nearly flagged: the increment is not spent before it is earned.
        {"low on time", Clock(100, 100, 1000, 1000), true, 30, 35, 11},
        {"no time left", Clock(0, 0, 0, 0), true, 30, 1, 1},
        {"overhead beyond the time", Clock(20, 20, 0, 0), true, 30, 1, 1},
        {"huge moves to go", Clock(100000, 100000, 0, 0, 100000), true, 0, 1000, 333},
        // movetime: the whole time less the margin and the overhead.
        {"movetime", MoveTime(1000), true, 30, 960, 0},
        {"short movetime", MoveTime(40), true, 30, 20, 0},
        {"no clock for the mover", Clock(-1, 5000, 0, 0), true, 30, 0, 0},
        {"infinite", Infinite(), true, 30, 0, 0},
    };
    for (const BudgetCase& c : cases) {
        const MoveBudget b = BudgetFor(c.limits, c.whiteToMove, c.overhead);
        EXPECT_EQ(b.hardMs, c.hard) << c.what;
        EXPECT_EQ(b.softMs, c.soft) << c.what;
    }
}

class UciPosition : public ::testing::Test {
  protected:
    void SetUp() override { ResetEngineState(); }

    // Plays the moves from fen; returns the FEN reached, or the first
    // refused move as "refused MOVE".
    static std::string Play(const std::string& fen, const std::string& moves) {
        Position p;
        const std::string error = ReadFen(fen, p);
        if (!error.empty()) return "bad fen: " + error;
        std::size_t at = 0;
        while (at < moves.size()) {
            std::size_t end = moves.find(' ', at);
            if (end == std::string::npos) end = moves.size();
            const std::string move = moves.substr(at, end - at);
            if (!PlayMoveText(p, move)) return "refused " + move;
            at = end + 1;
        }
        return FenOf(p);
    }
};

TEST_F(UciPosition, ReadsAndWritesFen) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {StartFen, StartFen},
        // Missing fields take their defaults.
        {"4k3/8/8/8/8/8/8/4K3 b", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        // Rights without their king or rook, and an en-passant square no
        // pawn passed, are dropped.
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq e6 3 9", "r3k3/8/8/8/8/8/8/4K2R w Kq - 3 9"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
         "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2"},
    };
    for (const Case& c : cases) {
        Position p;
        ASSERT_EQ(ReadFen(c.in, p), "") << c.in;
        EXPECT_EQ(FenOf(p), c.out);
    }
}

TEST_F(UciPosition, RefusesBadFen) {
    const char* bad[] = {
        "",
        "8/8/8/8/8/8/8/8 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",
        "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",  // the side not to move is in check
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",   // a pawn on the last rank
        "4k3/8/8/8/8/8/8/4K3 w - - 0 1 7",
    };
    Position p;
    ReadFen(StartFen, p);
    for (const char* fen : bad) {
        EXPECT_NE(ReadFen(fen, p), "") << fen;
        EXPECT_EQ(FenOf(p), StartFen) << "changed by " << fen;
    }
}

TEST_F(UciPosition, PlaysMovesOfEitherSide) {
    struct Case {
        const char* fen;
        const char* moves;
        const char* result;
    } cases[] = {
        {StartFen, "e2e4 c7c5 g1f3",
         "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
        // Castling both ways, as the king's move.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1 e8g8", "r4rk1/8/8/8/8/8/8/2KR3R w - - 2 2"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e8c8", "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
        // En passant by White and by Black; the double step next to an
        // enemy pawn is the GUI's to make.
        {StartFen, "e2e4 a7a6 e4e5 d7d5 e5d6",
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4 d4e3", "4k3/8/8/8/8/4p3/8/4K3 w - - 0 2"},
        // Promotions: the letter decides; none means a queen.
        {"1r5k/P7/8/8/8/8/7p/K5N1 w - - 0 1", "a7b8n h2g1r", "1N5k/8/8/8/8/8/8/K5r1 w - - 0 2"},
        {"7k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8", "Q6k/8/8/8/8/8/8/K7 b - - 0 1"},
        // A rook leaving or taken on its corner loses its right.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Play(c.fen, c.moves), c.result) << c.moves;
}

TEST_F(UciPosition, RefusesIllegalMoves) {
    struct Case {
        const char* fen;
        const char* moves;
        const char* refused;
    } cases[] = {
        {StartFen, "e7e5", "refused e7e5"},                 // not the side to move
        {StartFen, "e2e5", "refused e2e5"},                 // no such pawn move
        {StartFen, "e2e4 e7e5 e1g1", "refused e1g1"},       // pieces in the way
        {StartFen, "e2e4q", "refused e2e4q"},               // a letter on a plain move
        {StartFen, "e2e4 f7f6 d1h5 g7g5", "refused g7g5"},  // the king left in check
        {StartFen, "e2", "refused e2"},
        {StartFen, "e2e4e", "refused e2e4e"},
        {StartFen, "i2i4", "refused i2i4"},
        // Castling without its right, through check, out of check.
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1g1", "refused e1g1"},
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "e1g1", "refused e1g1"},
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", "e1c1", "refused e1c1"},
        // En passant one move late, and one that exposes the king.
        {StartFen, "e2e4 a7a6 e4e5 d7d5 a2a3 h7h6 e5d6", "refused e5d6"},
        {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", "e5d6", "refused e5d6"},
        // A double step that leaves the king in check.
        {"8/8/8/8/8/8/3P4/r2K3k w - - 0 1", "d2d4", "refused d2d4"},
    };
    for (const auto& c : cases) EXPECT_EQ(Play(c.fen, c.moves), c.refused) << c.moves;
}

TEST_F(UciPosition, WritesEngineMovesAndLines) {
    Position p;
    ASSERT_EQ(ReadFen("r3k2r/6P1/8/8/8/8/8/R3K2R b KQkq - 0 1", p), "");
    // Black is the engine here: its board is turned.
    EXPECT_EQ(MoveTextOf(p, Move{CastleBlackShort, CastleBlackShort}), "e8g8");
    EXPECT_EQ(MoveTextOf(p, Move{CastleBlackLong, CastleBlackLong}), "e8c8");
    EXPECT_EQ(MoveTextOf(p, Move{EngineCell(63, false), EngineCell(55, false)}), "h8h7");
    EXPECT_EQ(MoveTextOf(p, Move{EngineCell(0, false), EngineCell(8, false)}), "");  // White's rook
    // A line: Black castles, White's pawn promotes (with its letter), and
    // a move that leaves the mover's king attacked ends the line.
    const Move line[] = {
        {CastleBlackLong, CastleBlackLong},
        {EngineCell(54, false), EngineCell(62, false)},  // g7g8: White's pawn, seen by Black
        {EngineCell(58, false), EngineCell(57, false)},  // c8b8
        {EngineCell(4, false), EngineCell(12, false)},   // e1e2
    };
    EXPECT_EQ(LineTextOf(p, line, 4), "e8c8 g7g8q c8b8 e1e2");
    const Move suicide[] = {{CastleBlackLong, CastleBlackLong},
                            {EngineCell(4, false), EngineCell(3, false)}};  // e1d1 into the rook
    EXPECT_EQ(LineTextOf(p, suicide, 2), "e8c8");
}

}  // namespace
}  // namespace tess::uci
