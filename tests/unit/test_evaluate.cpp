// Static evaluation: whole-position values worked out by hand, pawn-structure
// sums, cache use, side effects, mirror symmetry and the shared vectors.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "eval_fixture.hpp"

namespace tess {
namespace {

using EvaluateTest = evaltest::EvalTest;
using EvaluatePawnsTest = evaltest::EvalTest;
using EvalCaches = evaltest::EvalTest;

TEST_F(EvaluateTest, InitialPositionScoresZeroForBothColours) {
    for (int colour = 1; colour <= 2; ++colour) {
        ASSERT_EQ(SetUpPosition(evaltest::StartFen), "");
        pos.EngineColor = colour;
        SetUpBoard(pos);
        BuildPieceLists(pos);
        ComputeHashKeys(pos);
        EXPECT_EQ(EvaluateUncached(), 0) << "EngineColor " << colour;
        EXPECT_EQ(EvaluateLive(), 0) << "EngineColor " << colour;
        EXPECT_EQ(EvaluatePawns(pos, evals, 0, 0), 0) << "EngineColor " << colour;
    }
}

// Whole positions whose every term is listed in the comment (tenths; the
// result is the sum divided by 10). Engine White, kings in corners unless said.
TEST_F(EvaluateTest, SmallPositionsScoreTheirTerms) {
    struct Case {
        const char* fen;
        int expected;
    };
    const Case cases[] = {
        // Opponent weight 2 (king and knight): the engine's king pays 46 x its
        // centre distance, -276 in the corner. Knight on a8: -(-190 knight
        // square - 24 proximity to the king on a1); opponent king +276.
        {"n6k/8/8/8/8/8/8/K7 w - - 0 1", (214 - 276 + 276) / 10},
        // The same with the engine's king on d4: centre distance 0.
        {"n6k/8/8/8/3K4/8/8/8 w - - 0 1", (214 + 0 + 276) / 10},
        // Rooks on d7 and g7: each mobility 40, distance to the king -16, open
        // file +160; rank 7: 320 + 640. Kings by centre distance cancel.
        {"k7/3R2R1/8/8/8/8/8/K7 w - - 0 1", (2 * (40 - 16 + 160) + 320 + 640) / 10},
        // Rook on a1 behind its own pawn: mobility 6 (30), distance -112,
        // closed file; pawn a2 isolated -220, passed +100.
        {"7k/8/8/8/8/8/P7/R6K w - - 0 1", (30 - 112 - 220 + 100) / 10},
        // Opponent pawn on a6: half-open +80, mobility 11 (40), distance -112;
        // the pawn: isolated +220, passed -225.
        {"7k/8/p7/8/8/8/8/R6K w - - 0 1", (40 - 112 + 80 + 220 - 225) / 10},
        // No pawn: open +160, mobility 13 (40), distance -112.
        {"7k/8/8/8/8/8/8/R6K w - - 0 1", (40 - 112 + 160) / 10},
        // Rooks h1 and h4: the lower one doubles the file (+120). h4: mobility
        // 13 (40), distance -64, open +160; h1: mobility 8 (40), distance
        // -112, open +160. Kings by centre distance cancel.
        {"k7/8/8/8/7R/8/8/K6R w - - 0 1", (40 - 64 + 160 + 40 - 112 + 120 + 160) / 10},
        // Bishops d4 and e4: mobility 12 and 13 (50 each), outposts 100 each;
        // the pair with own weight 3: 290. Engine king a1 -276, opponent king
        // b8 (centre distance 5) +230.
        {"1k6/8/8/8/3BB3/8/8/K7 w - - 0 1", (150 + 150 + 290 - 276 + 230) / 10},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SetUpPosition(c.fen), "") << c.fen;
        EXPECT_EQ(EvaluateUncached(), c.expected) << c.fen;
    }
}

TEST_F(EvaluatePawnsTest, StructureTermsInTenths) {
    struct Case {
        const char* fen;
        int expected;
    };
    const Case cases[] = {
        // d4 and e4: each advance 2 x 80, duo +60, passed +400.
        {"7k/8/8/8/3PP3/8/8/K7 w - - 0 1", 2 * (160 + 60 + 400)},
        // d3 and e3: no duo below rank 4; advance 80, passed 225.
        {"7k/8/8/8/8/3PP3/8/K7 w - - 0 1", 2 * (80 + 225)},
        // Three on the a-file: stacked -280, isolated 3 x -220, passed.
        {"7k/8/8/8/P7/P7/P7/K7 w - - 0 1", -280 - 660 + 100 + 225 + 400},
        // Five on the a-file: no stacking term.
        {"7k/8/P7/P7/P7/P7/P7/K7 w - - 0 1", -1100 + 100 + 225 + 400 + 625 + 900},
        // Isolated c2 on a file without opponent pawns: -220, passed +100.
        {"7k/8/8/8/8/8/2P5/K7 w - - 0 1", -220 + 100},
        // With an opponent pawn on c6: both isolated at 100, neither passed;
        // the opponent's advance 1 x 40.
        {"7k/8/2p5/8/8/8/2P5/K7 w - - 0 1", -100 + 100 - 40},
        // Passed on the seventh: 1225; isolated -220. And the opponent's.
        {"7k/P7/8/8/8/8/8/K7 w - - 0 1", 1225 - 220},
        {"7k/8/8/8/8/8/p7/K7 w - - 0 1", -1225 + 220},
        // c2 backward behind d3 (-70); d3 advance 80, passed 225; c2 passed 100.
        {"7k/8/8/8/8/3P4/2P5/K7 w - - 0 1", -70 + 100 + 80 + 225},
        // Central weight by real file: c4 weighs 40 (advance 2), and with the
        // engine Black the pawn on its relative c-file (real f5) weighs 20.
        {"7k/8/8/8/2P5/8/8/K7 w - - 0 1", 80 + 400 - 220},
        {"k7/8/8/5p2/8/8/8/7K b - - 0 1", 40 + 400 - 220},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SetUpPosition(c.fen), "") << c.fen;
        EXPECT_EQ(EvaluatePawns(pos, evals, 0, 0), c.expected) << c.fen;
    }
}

TEST_F(EvalCaches, DirectMappedWithSixteenBitValues) {
    for (CacheTable* cache : {&evals.EvalCache, &evals.PawnCache}) {
        cache->Clear();
        auto probe = [&](std::uint32_t low, std::uint32_t high, int& value) {
            return cache->Probe(low, high, value);
        };
        auto store = [&](std::uint32_t low, std::uint32_t high, int value) {
            cache->Store(low, high, value);
        };
        int value = 77;
        EXPECT_EQ(probe(0x12345u, 9u, value), 0);
        EXPECT_EQ(value, 77);
        // Values keep their low 16 bits and read back sign-extended.
        const int stored[][2] = {{-5, -5}, {32767, 32767}, {-32768, -32768}, {40000, -25536}};
        for (const auto& [in, out] : stored) {
            store(0x12345u, 9u, in);
            ASSERT_EQ(probe(0x12345u, 9u, value), 1);
            EXPECT_EQ(value, out);
        }
        // Same low 18 bits: the second key evicts the first.
        store(0x12345u + CacheSize, 9u, 1);
        value = 77;
        EXPECT_EQ(probe(0x12345u, 9u, value), 0);
        EXPECT_EQ(value, 77);
        EXPECT_EQ(probe(0x12345u + CacheSize, 10u, value), 0);
        ASSERT_EQ(probe(0x12345u + CacheSize, 9u, value), 1);
        EXPECT_EQ(value, 1);
    }
}

TEST_F(EvaluateTest, AllZeroKeysBypassBothCaches) {
    ASSERT_EQ(SetUpPosition("7k/8/8/8/3PP3/8/8/K7 w - - 0 1"), "");
    const int fresh = EvaluateUncached();
    // Entries that a zero key would match must not be used.
    evals.EvalCache.Store(0, 0, 1234);
    evals.PawnCache.Store(0, 0, 999);
    EXPECT_EQ(EvaluateUncached(), fresh);
    EXPECT_EQ(EvaluatePawns(pos, evals, 0, 0), 1240);
    int value = 0;
    ASSERT_EQ(evals.EvalCache.Probe(0, 0, value), 1);
    EXPECT_EQ(value, 1234);
    ASSERT_EQ(evals.PawnCache.Probe(0, 0, value), 1);
    EXPECT_EQ(value, 999);
}

TEST_F(EvaluateTest, LiveKeysUseTheCaches) {
    ASSERT_EQ(SetUpPosition("7k/8/8/8/3PP3/8/8/K7 w - - 0 1"), "");
    const int value = EvaluateLive();
    EXPECT_EQ(value, EvaluateUncached());
    int cached = 0;
    ASSERT_EQ(evals.EvalCache.Probe(KeyLow(pos.HashKey), KeyHigh(pos.HashKey), cached), 1);
    EXPECT_EQ(cached, value);
    ASSERT_EQ(evals.PawnCache.Probe(KeyLow(pos.PawnHashKey), KeyHigh(pos.PawnHashKey), cached), 1);
    EXPECT_EQ(cached, 1240);

    // A cached result is returned even though the board changed under the
    // same key, and a hit has no side effects.
    pos.Board[54] = Empty;
    stack.OwnKingCapturable = stack.OppKingCapturable = 1;
    EXPECT_EQ(EvaluateLive(), value);
    EXPECT_EQ(stack.OwnKingCapturable, 1);
    EXPECT_EQ(stack.OppKingCapturable, 1);
    EXPECT_NE(EvaluateUncached(), value);
}

TEST_F(EvaluateTest, SideEffectsOnPlyFlagsIndicesAndLastAttacker) {
    ASSERT_EQ(SetUpPosition("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"),
              "");
    stack.Ply = 3;
    stack.OwnKingCapturable = stack.OppKingCapturable = 1;
    stack.OwnMoveIndex = stack.OppMoveIndex = -7;
    stack.LastAttacker[3] = 77;
    stack.LastAttacker[4] = 0;
    const auto from = stack.MoveFrom;
    const auto to = stack.MoveTo;
    const auto score = stack.MoveScore;

    EvaluateUncached();

    EXPECT_EQ(stack.Ply, 3);
    EXPECT_EQ(stack.OwnKingCapturable, 0);
    EXPECT_EQ(stack.OppKingCapturable, 0);
    // Counts formed at ply 4's base: the last engine slider scored is the
    // rook on a1 (no move), the opponent's the rook on h8 (g8 only).
    EXPECT_EQ(stack.OwnMoveIndex, 4 * PlySlots);
    EXPECT_EQ(stack.OppMoveIndex, 4 * PlySlots + 1);
    // The caller's attacker slot is untouched; the one above holds the last
    // attacker counted: the bishop on c4 (53) eyeing f7 next to the king.
    EXPECT_EQ(stack.LastAttacker[3], 77);
    EXPECT_EQ(stack.LastAttacker[4], 53);
    EXPECT_TRUE(stack.MoveFrom == from && stack.MoveTo == to && stack.MoveScore == score);
}

TEST_F(EvaluateTest, StaleAndRepeatedListEntriesScoreNothingExtra) {
    ASSERT_EQ(SetUpPosition("r2qk2r/ppp2ppp/2n2n2/8/2B5/5N2/PPP2PPP/R2QK2R w KQkq - 0 1"), "");
    const int clean = EvaluateUncached();
    // Engine list: the first piece listed again, and a stale entry naming a
    // square that holds an opponent piece. Opponent list: the same.
    ASSERT_LE(pos.OwnListEnd, 14);
    pos.OwnPieceList[pos.OwnListEnd++] = pos.OwnPieceList[0];
    pos.OwnPieceList[pos.OwnListEnd++] = 73;  // opponent knight on c6
    pos.OwnPieceList[pos.OwnListEnd] = -1;
    ASSERT_LE(pos.OppListEnd, 14);
    pos.OppPieceList[pos.OppListEnd++] = pos.OppPieceList[3];
    pos.OppPieceList[pos.OppListEnd++] = 53;  // engine bishop on c4
    pos.OppPieceList[pos.OppListEnd] = -1;
    EXPECT_EQ(EvaluateUncached(), clean);
}

// Random FEN placement with both kings, some pieces and pawns per side.
std::string RandomPlacement(std::mt19937& rng) {
    char cells[8][8];
    for (auto& rank : cells)
        for (auto& c : rank) c = '.';
    auto place = [&](char piece, int lowRank, int highRank) {
        for (;;) {
            const int r = lowRank + static_cast<int>(rng() % (highRank - lowRank + 1));
            const int f = static_cast<int>(rng() % 8);
            if (cells[r][f] == '.') {
                cells[r][f] = piece;
                return;
            }
        }
    };
    place('K', 0, 7);
    place('k', 0, 7);
    for (const char* pieces : {"QRRBBNN", "qrrbbnn"})
        for (const char* p = pieces; *p; ++p)
            if (rng() % 2) place(*p, 0, 7);
    for (const char pawn : {'P', 'p'}) {
        const int count = static_cast<int>(rng() % 9);
        for (int i = 0; i < count; ++i) place(pawn, 1, 6);
    }
    std::string fen;
    for (int r = 7; r >= 0; --r) {
        int gap = 0;
        for (int f = 0; f < 8; ++f) {
            if (cells[r][f] == '.') {
                ++gap;
                continue;
            }
            if (gap) fen += static_cast<char>('0' + gap);
            gap = 0;
            fen += cells[r][f];
        }
        if (gap) fen += static_cast<char>('0' + gap);
        if (r) fen += '/';
    }
    return fen;
}

// A queen and a rook of one colour on one file: the doubled-file walk goes up
// the engine-relative board for both sides, so a queen finds a rook above it
// only when it belongs to the engine (the one term that is not mirrored).
bool QueenSharesFileWithOwnRook(const std::string& placement) {
    int rank = 7, file = 0;
    bool queenFile[2][8] = {}, rookFile[2][8] = {};
    for (const char c : placement) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            const int colour = (c >= 'a') ? 1 : 0;
            if ((c | 0x20) == 'q') queenFile[colour][file] = true;
            if ((c | 0x20) == 'r') rookFile[colour][file] = true;
            ++file;
        }
    }
    for (int colour = 0; colour < 2; ++colour)
        for (int f = 0; f < 8; ++f)
            if (queenFile[colour][f] && rookFile[colour][f]) return true;
    return false;
}

// The engine playing White and the engine playing Black see the same
// position from opposite ends with the sides swapped: the scores are opposite.
TEST_F(EvaluateTest, MirrorsWhenTheEngineTakesTheOtherColour) {
    ASSERT_EQ(SetUpPosition(evaltest::StartFen), "");
    std::mt19937 rng(20261215);
    int compared = 0;
    for (int tries = 0; tries < 20000 && compared < 400; ++tries) {
        const std::string placement = RandomPlacement(rng);
        if (QueenSharesFileWithOwnRook(placement)) continue;
        if (SetUpFromFen(pos, placement + " w - - 0 1") != "") continue;
        const int asWhite = EvaluateUncached();
        const int pawnsAsWhite = EvaluatePawns(pos, evals, 0, 0);
        if (SetUpFromFen(pos, placement + " b - - 0 1") != "") continue;
        EXPECT_EQ(EvaluateUncached(), -asWhite) << placement;
        EXPECT_EQ(EvaluatePawns(pos, evals, 0, 0), -pawnsAsWhite) << placement;
        ++compared;
    }
    EXPECT_EQ(compared, 400);

    // The exception: a white queen on a1 below its rook on a4 gets the
    // doubled-file 120 tenths only while White is the engine.
    ASSERT_EQ(SetUpPosition("3k4/8/8/8/R7/8/8/Q3K3 w - - 0 1"), "");
    const int asWhite = EvaluateUncached();
    ASSERT_EQ(SetUpPosition("3k4/8/8/8/R7/8/8/Q3K3 b - - 0 1"), "");
    EXPECT_NEAR(asWhite + EvaluateUncached(), 12, 1);
}

TEST_F(EvaluateTest, MatchesTheSharedEvalVectors) {
    const auto cases = evaltest::ReadToolCases("eval");
    ASSERT_FALSE(cases.empty()) << "no vectors at " << evaltest::ToolCasesPath();
    for (const auto& c : cases) {
        ASSERT_EQ(SetUpPosition(c.args), "") << c.args;
        ASSERT_FALSE(c.output.empty());
        const int balance = PrepareMaterialValues(pos, evals.PieceValue);
        stack.Ply = 1;
        BuildPieceLists(pos);
        ComputeHashKeys(pos);
        evals.EndgameFlag = EndgameFlagOf(pos);
        const int value = EvaluateLive();
        const std::string got = std::to_string(balance) + ' ' + std::to_string(value) + ' ' +
                                std::to_string(evals.EndgameFlag);
        EXPECT_EQ(got, c.output[0]) << c.args;
    }
}

}  // namespace
}  // namespace tess
