#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board_fixture.hpp"

namespace tess {
namespace {

using GenOwnMovesTest = testing::BoardTest;
using PawnMoves = testing::BoardTest;
using IsOwnMoveTest = testing::BoardTest;
using PromotionPushes = testing::BoardTest;
using CanEngineCastleTest = testing::BoardTest;
using SplitGenerators = testing::BoardTest;

using testing::MoveSet;

TEST_F(GenOwnMovesTest, InitialPositionFillsSlots128To147InGeneratorOrder) {
    SetUpFen(testing::StartFen);
    stack.Ply = 1;
    GenOwnMoves(pos, stack);
    EXPECT_EQ(stack.OwnMoveIndex, 147);
    std::vector<std::pair<int, int>> expected;
    for (int s = 38; s >= 31; --s) {
        expected.emplace_back(s, s + 10);
        expected.emplace_back(s, s + 20);
    }
    for (auto m : {std::pair{27, 46}, {27, 48}, {22, 41}, {22, 43}}) expected.push_back(m);
    EXPECT_EQ(ListedMoves(stack.OwnMoveIndex), expected);
}

TEST_F(PawnMoves, EngineRefusesADoubleStepBesideAnOpponentPawn) {
    // Engine pawn d2 (34), opponent pawn c4 (53).
    SetUpFen("4k3/8/8/8/2p5/8/3P4/4K3 w - - 0 1");
    stack.Ply = 1;
    GenOwnMoves(pos, stack);
    MoveSet pawn;
    for (auto m : ListedMoves(stack.OwnMoveIndex))
        if (m.first == 34) pawn.insert(m);
    EXPECT_EQ(pawn, (MoveSet{{34, 44}}));
    // Opponent pawn d7 (84) beside an engine pawn on c5 (63): both steps.
    SetUpFen("4k3/3p4/8/2P5/8/8/8/4K3 w - - 0 1");
    GenOppMoves(pos, stack);
    pawn.clear();
    for (auto m : ListedMoves(stack.OppMoveIndex))
        if (m.first == 84) pawn.insert(m);
    EXPECT_EQ(pawn, (MoveSet{{84, 74}, {84, 64}}));
}

TEST_F(GenOwnMovesTest, KingCaptureRaisesTheFlagAndStopsTheWalk) {
    SetUpFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    pos.Board[28] = Empty;
    pos.Board[98] = OwnRook;  // attacks the king on e8
    BuildPieceLists(pos);
    stack.Ply = 1;
    GenOwnMoves(pos, stack);
    EXPECT_EQ(stack.OppKingCapturable, 1);
    const auto moves = ListedMoves(stack.OwnMoveIndex);
    EXPECT_EQ(moves.size(), 9u);  // 97, 96 and the file down to 28
    for (auto m : moves) {
        EXPECT_EQ(m.first, 98);  // the king on 25 was never visited
        EXPECT_NE(m.second, 95);
    }
    EXPECT_EQ(IsOwnMove(pos, stack, 98, 95), 0);
}

TEST_F(GenOwnMovesTest, ASquareListedTwiceYieldsItsMovesOnce) {
    SetUpFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    stack.Ply = 1;
    GenOwnMoves(pos, stack);
    const auto once = ListedMoves(stack.OwnMoveIndex);
    pos.OwnPieceList = {25, 25, -1};
    pos.OwnListEnd = 2;
    GenOwnMoves(pos, stack);
    EXPECT_EQ(ListedMoves(stack.OwnMoveIndex), once);
}

TEST_F(IsOwnMoveTest, AcceptsOnlyMovesThePieceGeneratesNow) {
    SetUpFen("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1");
    stack.Ply = 1;
    EXPECT_EQ(IsOwnMove(pos, stack, 21, 91), 1);
    EXPECT_EQ(IsOwnMove(pos, stack, 35, 55), 1);
    EXPECT_EQ(IsOwnMove(pos, stack, 25, 35), 0);  // own piece on the target
    EXPECT_EQ(IsOwnMove(pos, stack, 44, 54), 0);  // empty from cell
    EXPECT_EQ(IsOwnMove(pos, stack, 21, 32), 0);  // not a rook move
    EXPECT_EQ(IsOwnMove(pos, stack, 129, 129), 0);
    EXPECT_EQ(IsOppMove(pos, stack, 95, 85), 1);
    EXPECT_EQ(IsOppMove(pos, stack, 95, 75), 0);
    // Among captures only, the quiet rook move is not found; the pawn's
    // capture-free push is not one either.
    EXPECT_EQ(IsOwnCapture(pos, stack, 21, 91), 0);
    EXPECT_EQ(IsOwnCapture(pos, stack, 35, 55), 0);
}

TEST_F(PromotionPushes, GoWithTheCapturesScoredAt26900) {
    // Engine pawn b7 (82) with b8 free; engine pawn g7 (87) blocked by the
    // knight on g8, able to take the rook on h8.
    SetUpFen("6nr/1P4P1/7k/8/8/8/8/4K3 w - - 0 1");
    stack.Ply = 1;
    stack.HistoryTable[82][92] = 7;
    GenOwnMoves(pos, stack);
    int fullScore = -1;
    for (int i = 128; i <= stack.OwnMoveIndex; ++i)
        if (stack.MoveFrom[i] == 82 && stack.MoveTo[i] == 92) fullScore = stack.MoveScore[i];
    EXPECT_EQ(fullScore, 7);  // the full generator scores it from history
    GenOwnCaptures(pos, stack);
    MoveSet captures;
    for (int i = 128; i <= stack.OwnMoveIndex; ++i)
        captures.insert({stack.MoveFrom[i], stack.MoveScore[i]});
    EXPECT_EQ(captures, (MoveSet{{82, PromotionPushScore}, {87, 26600}}));
    GenOwnQuiets(pos, stack);
    for (auto m : ListedMoves(stack.OwnMoveIndex)) {
        EXPECT_NE(m.first, 82);
        EXPECT_NE(m.first, 87);
    }
    EXPECT_EQ(IsOwnQuiet(pos, stack, 82, 92), 0);  // a promotion push is not quiet
    EXPECT_EQ(IsOwnQuiet(pos, stack, 25, 35), 1);
    EXPECT_EQ(IsOwnQuiet(pos, stack, 87, 98), 0);  // a capture is not quiet
    EXPECT_EQ(IsOwnQuiet(pos, stack, 55, 65), 0);  // nothing stands on e4
    stack.HistoryTable[82][92] = 0;
}

TEST_F(CanEngineCastleTest, NeverOutOfThroughOrIntoCheck) {
    struct Case {
        const char* fen;
        int code, expected;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", CastleWhiteShort, 1},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", CastleWhiteLong, 1},
        {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", CastleWhiteShort, 0},  // in check
        {"5rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1", CastleWhiteShort, 0},   // f1 attacked
        {"3k2r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", CastleWhiteShort, 0},  // g1 attacked
        {"3k4/8/8/8/8/8/8/R3K1NR w KQ - 0 1", CastleWhiteShort, 0},   // g1 occupied
        {"1r1k4/8/8/8/8/8/8/R3K2R w KQ - 0 1", CastleWhiteLong, 1},   // only b1 attacked
        {"2rk4/8/8/8/8/8/8/R3K2R w KQ - 0 1", CastleWhiteLong, 0},    // c1 attacked
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", CastleBlackShort, 1},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", CastleBlackLong, 1},
        {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", CastleBlackLong, 1},  // only b8 attacked
        {"r3k2r/8/8/8/8/8/8/5RK1 b kq - 0 1", CastleBlackShort, 0},  // f8 attacked
        {"r3k2r/8/8/8/8/8/8/3R2K1 b kq - 0 1", CastleBlackLong, 0},  // d8 attacked
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen);
        stack.Ply = 1;
        const auto board = pos.Board;
        const int king = pos.OwnKingSquare;
        EXPECT_EQ(CanEngineCastle(pos, stack, c.code), c.expected) << c.fen << " code " << c.code;
        EXPECT_EQ(pos.Board, board);
        EXPECT_EQ(pos.OwnKingSquare, king);
        EXPECT_EQ(stack.Ply, 1);
    }
}

// Plays random pseudo-legal moves on the board alone, for both sides, and
// checks at every position that captures plus quiets are the full generation.
void CheckSplitGenerators(Position& pos, MoveStack& stack, std::mt19937& rng, const char* fen,
                          int plies) {
    testing::SetUpFen(pos, stack, fen);
    stack.Ply = 2;
    bool engineToMove = true;
    for (int n = 0; n < plies; ++n) {
        BuildPieceLists(pos);
        for (bool own : {true, false}) {
            if (own)
                GenOwnMoves(pos, stack);
            else
                GenOppMoves(pos, stack);
            const int fullLast = own ? stack.OwnMoveIndex : stack.OppMoveIndex;
            const bool kingHit = own ? stack.OppKingCapturable : stack.OwnKingCapturable;
            auto fullList = testing::ListedMoves(stack, fullLast);
            if (own)
                GenOwnCaptures(pos, stack);
            else
                GenOppCaptures(pos, stack);
            auto split = testing::ListedMoves(stack, own ? stack.OwnMoveIndex : stack.OppMoveIndex);
            EXPECT_EQ(own ? stack.OppKingCapturable : stack.OwnKingCapturable, kingHit);
            if (own)
                GenOwnQuiets(pos, stack);
            else
                GenOppQuiets(pos, stack);
            for (auto m :
                 testing::ListedMoves(stack, own ? stack.OwnMoveIndex : stack.OppMoveIndex))
                split.push_back(m);
            if (kingHit) continue;
            EXPECT_EQ(MoveSet(split.begin(), split.end()),
                      MoveSet(fullList.begin(), fullList.end()))
                << fen << " after " << n << " plies, " << (own ? "engine" : "opponent");
        }
        if (engineToMove)
            GenOwnMoves(pos, stack);
        else
            GenOppMoves(pos, stack);
        const int last = engineToMove ? stack.OwnMoveIndex : stack.OppMoveIndex;
        if (last < stack.Ply * PlySlots) return;
        const int pick =
            stack.Ply * PlySlots + static_cast<int>(rng() % (last - stack.Ply * PlySlots + 1));
        const int from = stack.MoveFrom[pick], to = stack.MoveTo[pick];
        if (pos.Board[to] == OwnKing || pos.Board[to] == OppKing) return;
        int piece = pos.Board[from];
        if (piece == OwnPawn && to > 90) piece = OwnQueen;
        if (piece == OppPawn && to < 29) piece = OppQueen;
        pos.Board[to] = piece;
        pos.Board[from] = Empty;
        engineToMove = !engineToMove;
    }
}

// The castling test asks the attack test about each probe cell; asking the
// opponent's capture generator one ply up, as the plain form does, gives the
// same answer on random positions around the castling pieces.
TEST_F(CanEngineCastleTest, MatchesProbingWithTheOpponentsCaptures) {
    const auto plain = [&](int code) {
        const int king = code == CastleWhiteShort || code == CastleWhiteLong ? 25 : 24;
        const int rook = code == CastleWhiteShort || code == CastleBlackLong ? 28 : 21;
        const int step = rook > king ? 1 : -1;
        if (pos.Board[king] != OwnKing || pos.Board[rook] != OwnRook) return 0;
        for (int c = king + step; c != rook; c += step)
            if (pos.Board[c] != Empty) return 0;
        for (int cell = king; cell != king + 3 * step; cell += step) {
            const bool placed = cell != king;
            if (placed) {
                pos.Board[cell] = OwnKing;
                pos.OwnKingSquare = cell;
            }
            ++stack.Ply;
            GenOppCaptures(pos, stack);
            --stack.Ply;
            if (placed) {
                pos.Board[cell] = Empty;
                pos.OwnKingSquare = king;
            }
            if (stack.OwnKingCapturable) return 0;
        }
        return 1;
    };
    int allowed = 0, refused = 0;
    for (const bool white : {true, false}) {
        testing::RandomPositions positions(
            pos, white ? 4711 : 4712,
            white ? "4k3/8/8/8/8/8/8/4K3 w - - 0 1" : "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
        auto& random = positions.Random();
        for (int trial = 0; trial < 100; ++trial) {
            positions.Next();
            // Rooks in both corners and, mostly, an empty back rank between.
            for (int c = 22; c <= 27; ++c)
                if (pos.Board[c] != OwnKing && random() % 4 != 0) pos.Board[c] = Empty;
            pos.Board[21] = pos.Board[28] = OwnRook;
            BuildPieceLists(pos);
            stack.Ply = 1;
            for (int code : white ? std::vector<int>{CastleWhiteShort, CastleWhiteLong}
                                  : std::vector<int>{CastleBlackShort, CastleBlackLong}) {
                const int expected = plain(code);
                const int expectedFlag = stack.OwnKingCapturable;
                ++(expected ? allowed : refused);
                ASSERT_EQ(CanEngineCastle(pos, stack, code), expected) << trial << " " << code;
                if (expected == 0 && pos.Board[white ? 25 : 24] == OwnKing) {
                    ASSERT_EQ(stack.OwnKingCapturable, expectedFlag) << trial << " " << code;
                }
            }
        }
    }
    // Both answers occur, so the comparison is not an empty one.
    EXPECT_GT(allowed, 20);
    EXPECT_GT(refused, 20);
}

// The list walk marks visited squares with a stamp; when the stamp wraps
// round, the marks are cleared and each square is still visited once.
TEST_F(GenOwnMovesTest, TheVisitStampWrapsRound) {
    SetUpFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    stack.Ply = 1;
    GenOwnMoves(pos, stack);
    const auto expected = ListedMoves(stack.OwnMoveIndex);
    stack.VisitStamp = 0xFFFFFFFFu;
    stack.VisitMark.fill(1);  // a stamp the wrapped counter would give again
    GenOwnMoves(pos, stack);
    EXPECT_EQ(ListedMoves(stack.OwnMoveIndex), expected);
    EXPECT_EQ(stack.VisitStamp, 1u);
    GenOwnMoves(pos, stack);
    EXPECT_EQ(ListedMoves(stack.OwnMoveIndex), expected);
}

TEST_F(SplitGenerators, CapturesAndQuietsMakeTheFullGeneration) {
    std::mt19937 rng(12345);
    const char* fens[] = {
        testing::StartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R b KQ - 1 8",
        "8/P6k/8/8/8/8/6Kp/8 w - - 0 1",
    };
    for (const char* fen : fens)
        for (int game = 0; game < 20; ++game) CheckSplitGenerators(pos, stack, rng, fen, 60);
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

TEST_F(GenOwnMovesTest, AListLongerThanAPlyStopsAtThePlysLastSlot) {
    // A position with 218 moves for the side to move.
    SetUpFen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    stack.Ply = 2;
    stack.MoveFrom[3 * PlySlots] = 777;  // first slot of the next ply
    GenOwnMoves(pos, stack);
    EXPECT_EQ(stack.OwnMoveIndex, 3 * PlySlots - 1);
    EXPECT_EQ(stack.MoveFrom[3 * PlySlots], 777);
    GenOwnQuiets(pos, stack);
    EXPECT_EQ(stack.OwnMoveIndex, 3 * PlySlots - 1);
    EXPECT_EQ(stack.MoveFrom[3 * PlySlots], 777);
}

}  // namespace
}  // namespace tess
