// The board layer's functions for a game followed in real squares: FEN
// reading and writing, moves played as text (castling rights, en passant,
// under-promotion), legality and the legal move list, the board turned, and
// the text of engine moves and lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.hpp"
#include "board/gamemove.hpp"

namespace tess {
namespace {

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class GameMoves : public ::testing::Test {
  protected:
    // Plays the moves from fen; returns the FEN reached, or the first
    // refused move as "refused MOVE".
    static std::string Play(const std::string& fen, const std::string& moves) {
        Position p;
        const std::string error = SetUpGameFromFen(p, fen);
        if (!error.empty()) return "bad fen: " + error;
        std::size_t at = 0;
        while (at < moves.size()) {
            std::size_t end = moves.find(' ', at);
            if (end == std::string::npos) end = moves.size();
            const std::string move = moves.substr(at, end - at);
            if (!PlayMoveText(p, move)) return "refused " + move;
            at = end + 1;
        }
        return WriteFen(p);
    }
};

TEST_F(GameMoves, ReadsAndWritesFen) {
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
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq e4 3 9", "r3k3/8/8/8/8/8/8/4K2R w Kq - 3 9"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
         "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2"},
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2",
         "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 7 40",
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 7 40"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    };
    for (const Case& c : cases) {
        Position p;
        ASSERT_EQ(SetUpGameFromFen(p, c.in), "") << c.in;
        EXPECT_EQ(WriteFen(p), c.out);
    }
}

TEST_F(GameMoves, GameFenMatchesTheStrictReader) {
    // Where both readers take a FEN they build the same position; only the
    // castling flag follows the rights kept.
    const char* fens[] = {
        StartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 7 40",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char* fen : fens) {
        Position game, strict;
        ASSERT_EQ(SetUpGameFromFen(game, fen), "");
        ASSERT_EQ(SetUpFromFen(strict, fen), "");
        EXPECT_EQ(game.Board, strict.Board) << fen;
        EXPECT_EQ(game.OwnPieceList, strict.OwnPieceList) << fen;
        EXPECT_EQ(game.OppPieceList, strict.OppPieceList) << fen;
        EXPECT_EQ(game.HashKey, strict.HashKey) << fen;
        EXPECT_EQ(game.EngineMayCastle, strict.EngineMayCastle) << fen;
        EXPECT_EQ(WriteFen(strict), fen);
    }
}

TEST_F(GameMoves, RefusesBadFen) {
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
    SetUpGameFromFen(p, StartFen);
    for (const char* fen : bad) {
        EXPECT_NE(SetUpGameFromFen(p, fen), "") << fen;
        EXPECT_EQ(WriteFen(p), StartFen) << "changed by " << fen;
    }
}

TEST_F(GameMoves, PlaysMovesOfEitherSide) {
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
        {"7k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8B", "B6k/8/8/8/8/8/8/K7 b - - 0 1"},
        // A rook leaving or taken on its corner loses its right.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2 a8a7", "4k2r/r7/8/8/8/8/7R/R3K3 w Qk - 2 2"},
        // The king's move loses both rights; a double step leaves its square.
        {"r3k2r/8/8/8/8/8/P7/R3K2R b KQkq - 0 1", "e8d8 a2a4",
         "r2k3r/8/8/8/P7/8/8/R3K2R b KQ a3 0 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Play(c.fen, c.moves), c.result) << c.moves;
}

TEST_F(GameMoves, RefusesIllegalMoves) {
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
        // The right is lost once the rook has left, even when it came back.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2 a8a7 h2h1 a7a8 e1g1", "refused e1g1"},
        // En passant one move late, and one that exposes the king.
        {StartFen, "e2e4 a7a6 e4e5 d7d5 a2a3 h7h6 e5d6", "refused e5d6"},
        {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", "e5d6", "refused e5d6"},
        // A double step that leaves the king in check.
        {"8/8/8/8/8/8/3P4/r2K3k w - - 0 1", "d2d4", "refused d2d4"},
    };
    for (const auto& c : cases) EXPECT_EQ(Play(c.fen, c.moves), c.refused) << c.moves;
}

// The number of legal moves of a few well-known positions.
TEST_F(GameMoves, ListsTheLegalMoves) {
    struct Case {
        const char* fen;
        std::size_t count;
    } cases[] = {
        {StartFen, 20},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
        // En passant is listed; so is the double step beside an enemy pawn.
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 31},
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", 6},
        // Checkmated: none.
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0},
    };
    for (const auto& c : cases) {
        Position p;
        ASSERT_EQ(SetUpGameFromFen(p, c.fen), "") << c.fen;
        const std::vector<Move> moves = LegalMoves(p);
        EXPECT_EQ(moves.size(), c.count) << c.fen;
        // Every listed move is legal as text, and every one of them plays.
        for (const Move m : moves) {
            const std::string text = MoveTextOf(p, m);
            Move back{};
            EXPECT_TRUE(IsLegalMoveText(p, text, &back)) << c.fen << " " << text;
            EXPECT_EQ(back, m) << c.fen << " " << text;
        }
    }
    Position p;
    ASSERT_EQ(SetUpGameFromFen(p, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"),
              "");
    EXPECT_TRUE(IsLegalMoveText(p, "e5f6"));
    EXPECT_FALSE(IsLegalMoveText(p, "e5d6")) << "d6 is no en-passant square";
}

TEST_F(GameMoves, TurnsTheBoardBothWays) {
    Position p;
    ASSERT_EQ(
        SetUpGameFromFen(p, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
        "");
    Position q = p;
    TurnBoard(q);
    EXPECT_EQ(q.EngineColor, 2);
    EXPECT_EQ(q.Board[CellOfSquare(60, 2)], OwnKing) << "Black's king is the engine's now";
    EXPECT_EQ(q.Board[CellOfSquare(4, 2)], OppKing);
    TurnBoard(q);
    EXPECT_EQ(q.Board, p.Board);
    EXPECT_EQ(q.HashKey, p.HashKey);
    EXPECT_EQ(q.OwnPieceList, p.OwnPieceList);
}

TEST_F(GameMoves, WritesEngineMovesAndLines) {
    Position p;
    ASSERT_EQ(SetUpGameFromFen(p, "r3k2r/6P1/8/8/8/8/8/R3K2R b KQkq - 0 1"), "");
    // Black is the engine here: its board is turned.
    EXPECT_EQ(MoveTextOf(p, Move{CastleBlackShort, CastleBlackShort}), "e8g8");
    EXPECT_EQ(MoveTextOf(p, Move{CastleBlackLong, CastleBlackLong}), "e8c8");
    EXPECT_EQ(MoveTextOf(p, Move{CellOfSquare(63, 2), CellOfSquare(55, 2)}), "h8h7");
    EXPECT_EQ(MoveTextOf(p, Move{CellOfSquare(0, 2), CellOfSquare(8, 2)}), "");  // White's rook
    // A line: Black castles, White's pawn promotes (with its letter), and
    // a move that leaves the mover's king attacked ends the line.
    const Move line[] = {
        {CastleBlackLong, CastleBlackLong},
        {CellOfSquare(54, 2), CellOfSquare(62, 2)},  // g7g8: White's pawn, seen by Black
        {CellOfSquare(58, 2), CellOfSquare(57, 2)},  // c8b8
        {CellOfSquare(4, 2), CellOfSquare(12, 2)},   // e1e2
    };
    EXPECT_EQ(LineTextOf(p, line, 4), "e8c8 g7g8q c8b8 e1e2");
    const Move suicide[] = {{CastleBlackLong, CastleBlackLong},
                            {CellOfSquare(4, 2), CellOfSquare(3, 2)}};  // e1d1 into the rook
    EXPECT_EQ(LineTextOf(p, suicide, 2), "e8c8");
    // Stale moves that a line lengthened from the table may hold: a rook
    // moving like a bishop, and castling on a wing whose right is gone.
    const Move stale[] = {{CellOfSquare(63, 2), CellOfSquare(55, 2)},  // h8h7
                          {CellOfSquare(0, 2), CellOfSquare(9, 2)}};   // a1b2
    EXPECT_EQ(LineTextOf(p, stale, 2), "h8h7");
    Position noLong;
    ASSERT_EQ(SetUpGameFromFen(noLong, "r3k2r/6P1/8/8/8/8/8/R3K2R b Kq - 0 1"), "");
    const Move lost[] = {{CastleBlackLong, CastleBlackLong},
                         {OppCastleWhiteLong, OppCastleWhiteLong}};
    EXPECT_EQ(LineTextOf(noLong, lost, 2), "e8c8");
    // The reply alone, when both moves are legal.
    EXPECT_EQ(ReplyTextOf(p, line[0], line[1]), "g7g8q");
    EXPECT_EQ(ReplyTextOf(p, suicide[0], suicide[1]), "");
    EXPECT_EQ(ReplyTextOf(p, stale[1], line[1]), "") << "the first move is not legal";
    EXPECT_EQ(ReplyTextOf(p, line[0], Move{}), "");
}

}  // namespace
}  // namespace tess
