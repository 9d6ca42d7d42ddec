// The strong search's board: attack tables, FEN, move generation, making
// and unmaking, keys, draw rules and perft.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/fen.hpp"
#include "board/position.hpp"
#include "strong/attacks.hpp"
#include "strong/movegen.hpp"
#include "strong/perft.hpp"
#include "strong/position.hpp"

namespace tess::strong {
namespace {

// The standard perft positions (chessprogramming wiki, "Perft Results").
constexpr const char* Kiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// Few pieces and rooks facing kings along a rank, so pins, checks and en-passant captures that
// open a line weigh heavily in the counts.
constexpr const char* Position3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
constexpr const char* Position4 =
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
// Position4 with the ranks turned upside down and the colours swapped, Black to move. By symmetry
// it must give the same leaf counts, which puts the same play through the code for the other side.
constexpr const char* Position4Mirror =
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";
constexpr const char* Position5 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
constexpr const char* Position6 =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
// After a refused FEN the test therefore goes on with the board as FromFen left it, which is the
// starting position of a default Board.
Board FromFenOrFail(const std::string& fen) {
    Board board;
    const std::string error = board.FromFen(fen);
    EXPECT_EQ(error, "") << fen;
    return board;
}

// A set makes comparisons independent of the generator's order. It also folds repeated moves into
// one, so a move generated twice shows up in the perft counts and not here.
std::set<std::string> MoveTexts(const MoveList& list) {
    std::set<std::string> texts;
    for (const Move m : list) texts.insert(MoveText(m));
    return texts;
}

// No filter is applied: GenerateMoves itself has to yield legal moves only, which CheckTree and
// the perft counts verify.
std::set<std::string> LegalMoveTexts(const Board& board) {
    MoveList list;
    GenerateMoves(board, list);
    return MoveTexts(list);
}

// Plays a move given as text, which must be legal.
void Play(Board& board, const std::string& text) {
    // FindMove gives a move that converts to false when the text matches no legal move. The ASSERT
    // then leaves Play only, and the calling test carries on with the board unchanged.
    const Move m = FindMove(board, text);
    ASSERT_TRUE(m) << text << " in " << board.ToFen();
    // The undo record is dropped on return, so a move made through Play cannot be taken back.
    // Tests that unmake call MakeMove themselves.
    Undo undo;
    board.MakeMove(m, undo);
}

// Published leaf counts; the depths keep the whole table to about two
// million leaves.
struct PerftCase {
    const char* name;
    const char* fen;
    // Counted in plies: from the start, depth 2 is one move by each side, 20 * 20 = 400 leaves.
    int depth;
    std::uint64_t leaves;
};

// Several depths are listed for each position so that a wrong generator fails at the shallowest
// depth that shows it, where the tree is small enough to search by hand. The mirrored rows repeat
// the numbers of position 4 on purpose.
const PerftCase PerftCases[] = {
    {"start", StartFen, 1, 20},
    {"start", StartFen, 2, 400},
    {"start", StartFen, 3, 8902},
    {"start", StartFen, 4, 197281},
    {"kiwipete", Kiwipete, 1, 48},
    {"kiwipete", Kiwipete, 2, 2039},
    {"kiwipete", Kiwipete, 3, 97862},
    {"position 3", Position3, 1, 14},
    {"position 3", Position3, 2, 191},
    {"position 3", Position3, 3, 2812},
    {"position 3", Position3, 4, 43238},
    {"position 3", Position3, 5, 674624},
    {"position 4", Position4, 1, 6},
    {"position 4", Position4, 2, 264},
    {"position 4", Position4, 3, 9467},
    {"position 4", Position4, 4, 422333},
    {"position 4 mirrored", Position4Mirror, 1, 6},
    {"position 4 mirrored", Position4Mirror, 2, 264},
    {"position 4 mirrored", Position4Mirror, 3, 9467},
    {"position 4 mirrored", Position4Mirror, 4, 422333},
    {"position 5", Position5, 1, 44},
    {"position 5", Position5, 2, 1486},
    {"position 5", Position5, 3, 62379},
    {"position 6", Position6, 1, 46},
    {"position 6", Position6, 2, 2079},
    {"position 6", Position6, 3, 89890},
};

TEST(StrongPerft, MatchesThePublishedCounts) {
    for (const PerftCase& c : PerftCases)
        EXPECT_EQ(Perft(FromFenOrFail(c.fen), c.depth), c.leaves) << c.name << " depth " << c.depth;
}

TEST(StrongPerft, DepthZeroIsOneLeafAndDivideSplitsTheCount) {
    const Board start;
    // The position itself is the one leaf at depth 0. Divide has no first move to split by there,
    // so its list is empty.
    EXPECT_EQ(Perft(start, 0), 1u);
    EXPECT_TRUE(Divide(start, 0).empty());
    const auto split = Divide(start, 3);
    ASSERT_EQ(split.size(), 20u);
    // Each entry holds the leaves below one root move, here at the two plies that remain, so the
    // 20 entries must add up to the depth 3 count of 8902.
    std::uint64_t total = 0;
    for (const auto& [move, leaves] : split) {
        total += leaves;
        if (MoveText(move) == "e2e4") {
            EXPECT_EQ(leaves, 600u);
        }
        if (MoveText(move) == "a2a3") {
            // 20 replies with 19 white moves each on average make 380: the pawn on a3 leaves White
            // fewer moves than the open lines after e2e4, which give 600.
            EXPECT_EQ(leaves, 380u);
        }
    }
    EXPECT_EQ(total, 8902u);
}

// Walks every line to depth plies checking each move made: no move leaves
// the mover's king attacked, the key kept step by step equals the key
// computed from nothing, unmaking restores the board exactly, and captures
// and quiet moves split the legal moves.
void CheckTree(Board& board, int depth) {
    // A failed ASSERT leaves only the current level of the recursion, possibly with its move still
    // on the board. The callers then go on, so failures printed after the first may be no more
    // than its consequences.
    MoveList all, captures, quiets;
    GenerateMoves(board, all);
    GenerateCaptures(board, captures);
    GenerateQuiets(board, quiets);
    // The two loops below show that the lists cannot overlap, since one has only captures and the
    // other none, and that both lie inside the full list. With equal totals, and no move repeated,
    // nothing is missing either.
    ASSERT_EQ(captures.size() + quiets.size(), all.size()) << board.ToFen();
    for (const Move m : captures) ASSERT_TRUE(m.IsCapture() && all.Contains(m)) << MoveText(m);
    for (const Move m : quiets) ASSERT_TRUE(!m.IsCapture() && all.Contains(m)) << MoveText(m);
    // The return comes after the list checks, so the split is tested at the last positions of the
    // tree as well.
    if (depth == 0) return;
    // Each level keeps its own copy, because the one board passed by reference is changed and
    // restored all the way down.
    const Board before = board;
    for (const Move m : all) {
        Undo undo;
        board.MakeMove(m, undo);
        // MakeMove has already passed the turn, so ~SideToMove() is the side that just moved and
        // SideToMove() is the possible attacker of its king.
        ASSERT_FALSE(
            board.IsSquareAttacked(board.KingSquare(~board.SideToMove()), board.SideToMove()))
            << MoveText(m) << " leaves the king attacked in " << before.ToFen();
        // Checked before going deeper, so an incremental key that went wrong is reported at the
        // move that spoiled it.
        ASSERT_EQ(board.HashKey(), board.KeyFromScratch())
            << MoveText(m) << " from " << before.ToFen();
        CheckTree(board, depth - 1);
        // Moves must be unmade in reverse order, each with the undo record its own MakeMove
        // filled. The recursion guarantees this because every deeper level has restored the board
        // before it returns.
        board.UnmakeMove(m, undo);
        ASSERT_TRUE(board == before) << MoveText(m) << " from " << before.ToFen();
    }
}

TEST(StrongMakeMove, KeysAndUnmakingHoldThroughoutTheTree) {
    // About 130 thousand positions in all.
    const std::pair<const char*, int> cases[] = {
        {StartFen, 3},        {Kiwipete, 3},  {Position3, 3}, {Position4, 3},
        {Position4Mirror, 3}, {Position5, 2}, {Position6, 2},
    };
    // The count includes inner positions: StartFen at depth 3 visits 1 + 20 + 400 + 8902 = 9323.
    // Kiwipete at the same depth visits 99950, so one more ply there would dominate the run time.
    for (const auto& [fen, depth] : cases) {
        Board board = FromFenOrFail(fen);
        CheckTree(board, depth);
    }
}

TEST(StrongAttacks, MagicLookupMatchesTheRayWalkForEveryOccupancy) {
    for (Square s = A1; s <= H8; ++s) {
        // Both slider types go through the same loop, each with its own table entry for the
        // square. Only the mask is used here, as the set of squares whose occupancy the lookup
        // depends on.
        for (const auto& [type, magic] :
             {std::pair{Rook, Attacks.rookMagic[s]}, std::pair{Bishop, Attacks.bishopMagic[s]}}) {
            Bitboard subset = 0;
            // A do-while is needed because the enumeration starts at the empty subset and also
            // ends by coming back to it. A test at the top would stop before the first round.
            do {
                const Bitboard expected = SlidingAttacks(type, s, subset);
                const Bitboard got =
                    type == Rook ? RookAttacks(s, subset) : BishopAttacks(s, subset);
                ASSERT_EQ(got, expected) << "square " << s << " occupancy " << subset;
                // Steps to the next subset of the mask by letting the borrow run through the bits
                // outside it. With a mask of binary 101 the values go 0, 1, 4, 5 and back to 0,
                // which relies on unsigned arithmetic wrapping around.
                subset = (subset - magic.mask) & magic.mask;
            } while (subset != 0);
        }
    }
    // Squares outside the mask change nothing.
    std::mt19937_64 random(1);
    // The generator's seed is fixed and its sequence is defined by the standard, so a failing
    // square and occupancy come up again on the next run.
    for (int i = 0; i < 1000; ++i) {
        const Square s = static_cast<Square>(random() % SquareCount);
        // Anding two random words leaves each bit set with a chance of one in four, about 16
        // occupied squares. That is nearer to a real board than the 32 of a single word, and lets
        // the rays run further.
        const Bitboard occupied = random() & random();
        EXPECT_EQ(QueenAttacks(s, occupied),
                  SlidingAttacks(Rook, s, occupied) | SlidingAttacks(Bishop, s, occupied));
    }
}

TEST(StrongAttacks, LeapersBetweenAndLine) {
    // Corner and edge squares are chosen because a shift without a file check would wrap round
    // there, for instance putting an attack of the a2 pawn on the h-file.
    EXPECT_EQ(KnightAttacks(A1), BitOf(B3) | BitOf(C2));
    EXPECT_EQ(KingAttacks(H8), BitOf(G8) | BitOf(G7) | BitOf(H7));
    EXPECT_EQ(PawnAttacks(White, A2), BitOf(B3));
    EXPECT_EQ(PawnAttacks(Black, E7), BitOf(D6) | BitOf(F6));
    // Between leaves out both end squares. It is empty for neighbours such as e1 and e2, and for
    // squares that share no rank, file or diagonal, such as a1 and b3.
    EXPECT_EQ(Between(A1, D4), BitOf(B2) | BitOf(C3));
    EXPECT_EQ(Between(E1, E2), 0u);
    EXPECT_EQ(Between(A1, B3), 0u);
    // Line runs from edge to edge, not just from one square to the other: c1 and e1 give the whole
    // first rank, whose index is 0. Squares that are not aligned give an empty set.
    EXPECT_EQ(Line(C1, E1), RankBits(0));
    EXPECT_EQ(Line(B2, C3), Line(A1, H8));
    EXPECT_EQ(Line(A1, B3), 0u);
}

TEST(StrongBoardFen, RoundTripsAndFillsMissingFields) {
    struct Case {
        const char* in;
        const char* out;
    };
    // ToFen writes all six fields, so a short input comes back longer: missing castling and
    // en-passant fields become "-", the halfmove clock 0 and the move number 1.
    const Case cases[] = {
        {StartFen, StartFen},
        {Kiwipete, Kiwipete},
        {Position5, Position5},
        {Position4Mirror, Position4Mirror},
        // An en-passant square is kept whether or not a pawn can take there.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 37", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 37"},
        {"8/8/8/8/8/8/8/K6k w", "8/8/8/8/8/8/8/K6k w - - 0 1"},
        {"8/8/8/8/8/8/8/K6k b - - 12", "8/8/8/8/8/8/8/K6k b - - 12 1"},
        // Castling letters are written in the usual order.
        {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
        // Rights without their king and rook, and an en-passant square no
        // pawn has just passed, are dropped.
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/4p3/8/8/8/4K3 b - e3 0 1", "4k3/8/8/4p3/8/8/8/4K3 b - - 0 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(FromFenOrFail(c.in).ToFen(), c.out) << c.in;
}

TEST(StrongBoardFen, RefusesBadFensAndKeepsTheBoard) {
    struct Case {
        const char* fen;
        const char* error;
    };
    // The place of a fault decides the message. A first rank of 7 squares is reported as a short
    // rank, while a last rank of 7 gets the message for the whole placement, the same one that a
    // missing rank gets.
    const Case cases[] = {
        {"", "a FEN needs 2 to 6 fields"},
        {"8/8/8/8/8/8/8/K6k", "a FEN needs 2 to 6 fields"},
        {"8/8/8/8/8/8/8/K6k w - - 0 1 extra", "a FEN needs 2 to 6 fields"},
        {"8/8/8/8/8/8/8/K6k x", "side to move must be \"w\" or \"b\""},
        {"8/8/8/8/8/8/8/K6X w", "unknown piece letter 'X'"},
        {"8/8/8/8/8/8/8/K6k1 w", "a rank holds more than 8 squares"},
        {"7/8/8/8/8/8/8/K6k w", "a rank does not hold 8 squares"},
        {"8/8/8/8/8/8/8/K5k w", "the placement does not describe 8 ranks of 8 squares"},
        {"8/8/8/8/8/8/8/8/K6k w", "more than 8 ranks"},
        {"8/8/8/8/8/8/K6k w", "the placement does not describe 8 ranks of 8 squares"},
        {"9/8/8/8/8/8/8/K6k w", "unknown piece letter '9'"},
        {"8/8/8/8/8/8/8/K7 w", "each side needs exactly one king"},
        {"k7/8/8/8/8/8/8/K6K w", "each side needs exactly one king"},
        {"k7/pppppppp/pppppppp/8/8/8/8/K7 w", "a side has more than 16 pieces"},
        {"k7/8/8/8/8/8/8/K6P w", "a pawn stands on the first or last rank"},
        {"k6p/8/8/8/8/8/8/K7 w", "a pawn stands on the first or last rank"},
        {"k6R/8/8/8/8/8/8/K7 w", "the side not to move is in check"},
        {"k7/8/8/8/8/8/8/K7 w KX", "bad castling field"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KK", "bad castling field"},
        {"k7/8/8/8/8/8/8/K7 w - e5", "bad en-passant field"},
        {"k7/8/8/8/8/8/8/K7 w - i6", "bad en-passant field"},
        {"k7/8/8/8/8/8/8/K7 w - - -1 1", "bad move counter"},
        {"k7/8/8/8/8/8/8/K7 w - - 0 1234567890", "bad move counter"},
    };
    for (const Case& c : cases) {
        // The board starts from Kiwipete and not from the default position, so that a refused FEN
        // which had cleared, reset or half filled the board would show in ToFen.
        Board board = FromFenOrFail(Kiwipete);
        EXPECT_EQ(board.FromFen(c.fen), c.error) << c.fen;
        EXPECT_EQ(board.ToFen(), Kiwipete) << c.fen;
    }
}

TEST(StrongBoardFen, FromPositionTakesTheClassicBoardsPosition) {
    // The FENs must be complete and in the usual form, since the output is compared with the input
    // itself. In the last one the black pawn on d4 can really take on e3, so the en-passant square
    // has to survive the conversion too.
    for (const char* fen : {StartFen, Kiwipete, Position4Mirror, Position5,
                            "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3"}) {
        Position pos;
        ASSERT_EQ(SetUpFromFen(pos, fen), "") << fen;
        EXPECT_EQ(FromPosition(pos).ToFen(), fen);
    }
}

TEST(StrongMoveGen, EnPassantThatWouldExposeTheKingIsNotGenerated) {
    struct Case {
        const char* fen;
        const char* capture;
        bool legal;
    };
    // En passant removes two pawns from their squares at once, so the usual pin test on the moving
    // pawn alone is not enough. The cases pair refused captures with similar ones that are legal,
    // so that refusing every en-passant capture would fail as well.
    const Case cases[] = {
        // Both pawns leave the fifth rank: the rook on h5 would see the king.
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "b5c6", false},
        {"8/8/8/KPp5/8/8/8/7k w - c6 0 1", "b5c6", true},
        // The captured pawn shields the king on a diagonal.
        {"8/8/8/2k5/3Pp3/8/8/K5B1 b - d3 0 1", "e4d3", false},
        // The pawn that just moved gives check; taking it en passant is
        // the answer.
        {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", true},
        {"8/8/8/8/1k1Pp2R/8/8/4K3 b - d3 0 1", "e4d3", false},
        // A pinned pawn may not take en passant off its pin line.
        {"4k3/8/8/8/3Pp3/8/8/4R2K b - d3 0 1", "e4d3", false},
        {"4r3/8/8/3pP3/8/8/8/4K2k w - d6 0 1", "e5d6", false},
    };
    for (const Case& c : cases) {
        const Board board = FromFenOrFail(c.fen);
        EXPECT_EQ(LegalMoveTexts(board).count(c.capture) == 1, c.legal) << c.fen;
        // Play asserts that its move is legal, so the illegal cases must stop here.
        if (!c.legal) continue;
        Board after = board;
        Play(after, c.capture);
        // The captured pawn stands one rank behind the target square, and a rank is 8 squares:
        // White taking on c6 empties c5, Black taking on d3 empties d4. The square and the side
        // are read from the old board, since the move has changed both in the new one.
        EXPECT_EQ(after.PieceOn(board.EnPassant() + (board.SideToMove() == White ? -8 : 8)),
                  NoPiece);
        EXPECT_EQ(after.HashKey(), after.KeyFromScratch());
    }
}

TEST(StrongMoveGen, PromotionsOfferFourPiecesByPushAndCapture) {
    // The pawn on b7 can push to b8 or take either knight, and each of these three moves comes
    // with four pieces, 12 moves in all.
    Board board = FromFenOrFail("n1n5/1P6/8/8/8/8/6k1/4K3 w - - 0 1");
    std::set<std::string> pawnMoves;
    for (const std::string& m : LegalMoveTexts(board))
        if (m.rfind("b7", 0) == 0) pawnMoves.insert(m);
    EXPECT_EQ(pawnMoves,
              (std::set<std::string>{"b7a8q", "b7a8r", "b7a8b", "b7a8n", "b7b8q", "b7b8r", "b7b8b",
                                     "b7b8n", "b7c8q", "b7c8r", "b7c8b", "b7c8n"}));
    MoveList captures;
    GenerateCaptures(board, captures);
    // The four promotions by a push to b8 are missing because they take nothing. By the split that
    // CheckTree verifies, they belong to the quiet moves.
    EXPECT_EQ(MoveTexts(captures), (std::set<std::string>{"b7a8q", "b7a8r", "b7a8b", "b7a8n",
                                                          "b7c8q", "b7c8r", "b7c8b", "b7c8n"}));

    const Board before = board;
    const Move m = FindMove(board, "b7a8n");
    // This move changes the most at once: a pawn becomes a knight and an enemy piece disappears.
    // Unmaking it has to bring back both the pawn and the captured knight.
    ASSERT_TRUE(m.IsPromotion() && m.IsCapture() && m.PromotionType() == Knight);
    Undo undo;
    board.MakeMove(m, undo);
    // The move number stays at 1, because it rises only after a move by Black.
    EXPECT_EQ(board.ToFen(), "N1n5/8/8/8/8/8/6k1/4K3 b - - 0 1");
    EXPECT_EQ(board.HashKey(), board.KeyFromScratch());
    board.UnmakeMove(m, undo);
    EXPECT_TRUE(board == before);

    // Black promotes on the first rank.
    Board black = FromFenOrFail("4k3/8/8/8/8/8/p7/4K3 b - - 3 40");
    Play(black, "a2a1q");
    // The pawn move sets the halfmove clock from 3 to 0, and Black having moved takes the move
    // number from 40 to 41.
    EXPECT_EQ(black.ToFen(), "4k3/8/8/8/8/8/8/q3K3 w - - 0 41");
}

TEST(StrongMoveGen, CastlingNeedsRightsEmptySquaresAndSafePassage) {
    struct Case {
        const char* fen;
        std::set<std::string> castlings;
    };
    // Only the side to move counts: with the rights "Kq" and Black to move, White's K adds nothing
    // and e8c8 is the one castling. In the two cases with a black rook on g1 or e8, the king is in
    // check and may not castle at all.
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e1c1"}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", {"e8c8"}},
        // A knight on b1 blocks the long castling; b1 may be attacked.
        {"1r2k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", {"e1g1"}},
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1", "e1c1"}},
        // The king may not pass f1 or land on c1 under attack, nor castle out
        // of check.
        {"2r1kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", {}},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1", "e1c1"}},
        {"4k3/8/8/8/8/8/8/R3K1rR w KQ - 0 1", {}},
        {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", {}},
    };
    for (const Case& c : cases) {
        std::set<std::string> castlings;
        MoveList list;
        GenerateMoves(FromFenOrFail(c.fen), list);
        for (const Move m : list)
            if (m.IsCastling()) castlings.insert(MoveText(m));
        EXPECT_EQ(castlings, c.castlings) << c.fen;
    }
    Board board = FromFenOrFail("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    Play(board, "e1c1");
    // The rook from a1 has jumped to d1 and both white rights are gone. Castling is neither a
    // capture nor a pawn move, so the halfmove clock goes up to 1.
    EXPECT_EQ(board.ToFen(), "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1");
    Play(board, "e8g8");
    EXPECT_EQ(board.ToFen(), "r4rk1/8/8/8/8/8/8/2KR3R w - - 2 2");
}

TEST(StrongMakeMove, CastlingRightsGoWithTheKingOrRookMovingOrTheRookTaken) {
    struct Case {
        const char* fen;
        const char* move;
        const char* rightsAfter;
    };
    // A rook taking a rook on its home square ends a right on each side: after a1a8 White loses Q
    // and Black loses q, which leaves "Kk". The knight move to d8 touches no king or rook square
    // and must leave all four.
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq - 0 1", "g2h1", "Qkq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", "Kk"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", "Qq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", "kq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8b8", "KQk"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", "KQ"},
        {"r3k2r/1N6/8/8/8/8/8/R3K2R w KQkq - 0 1", "b7d8", "KQkq"},
    };
    for (const Case& c : cases) {
        Board board = FromFenOrFail(c.fen);
        Play(board, c.move);
        const std::string fen = board.ToFen();
        // The spaces on both sides make the whole field match. Without them "kq" would also be
        // found inside "KQkq", and a right that was wrongly kept would pass.
        EXPECT_NE(fen.find(std::string(" ") + c.rightsAfter + " "), std::string::npos)
            << c.fen << " " << c.move << " -> " << fen;
        // The rights are part of the key, so dropping one has to update the key in the same move.
        EXPECT_EQ(board.HashKey(), board.KeyFromScratch()) << c.move;
    }
}

TEST(StrongBoardAttacks, SquaresAttackedAndCheck) {
    // The knight on f3 checks the king on e1. The queries name the attacking side themselves, so
    // they answer for Black although White is to move, and for empty squares as well as occupied
    // ones.
    const Board board = FromFenOrFail("4k3/8/8/8/8/5n2/8/R3K3 w - - 0 1");
    EXPECT_TRUE(board.InCheck());
    EXPECT_EQ(board.Checkers(), BitOf(F3));
    EXPECT_TRUE(board.IsSquareAttacked(A8, White));
    EXPECT_FALSE(board.IsSquareAttacked(B2, White));
    EXPECT_TRUE(board.IsSquareAttacked(D2, Black));
    EXPECT_TRUE(board.IsSquareAttacked(D7, Black));
    EXPECT_FALSE(FromFenOrFail(StartFen).InCheck());
}

TEST(StrongBoardRules, FiftyMoveRuleCountsReversibleMoves) {
    // The clock counts single moves by either side, so the rule is reached at 100. Starting at 98,
    // one quiet move each gets there exactly, and the pawn move then brings it back to 0.
    Board board = FromFenOrFail("4k3/8/8/8/8/8/4P3/4K1N1 w - - 98 60");
    EXPECT_FALSE(board.FiftyMoveRuleReached());
    Play(board, "g1f3");
    Play(board, "e8d8");
    EXPECT_EQ(board.HalfmoveClock(), 100);
    EXPECT_TRUE(board.FiftyMoveRuleReached());
    Play(board, "e2e4");
    EXPECT_EQ(board.HalfmoveClock(), 0);
    EXPECT_FALSE(board.FiftyMoveRuleReached());
}

TEST(StrongBoardRules, InsufficientMaterial) {
    struct Case {
        const char* fen;
        bool insufficient;
    };
    // The true cases are bare kings, a single knight or bishop, and bishops that all stand on one
    // colour. Two knights do not count, whether on one side or one each, because a mate can still
    // be set up with them if the other side helps.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true},
        {"4kb2/8/8/8/8/8/8/4K3 w - - 0 1", true},
        // Bishops all on dark squares (c1, f8 ... ) or all on light ones.
        {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/1BB1K3 w - - 0 1", false},
        {"4kb2/8/8/8/8/8/8/1B2K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false},
        {"4kn2/8/8/8/8/8/8/4KN2 w - - 0 1", false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromFenOrFail(c.fen).InsufficientMaterial(), c.insufficient) << c.fen;
}

TEST(StrongBoardRules, RepetitionsSinceTheLastIrreversibleMove) {
    Board board;
    // The keys of the positions before the current one, oldest first. The current key is not in
    // the list, or every position would count as a repetition of itself.
    std::vector<Key> earlier;
    auto play = [&](const char* move) {
        // The key must be stored before the move is made, while it still belongs to the position
        // being left.
        earlier.push_back(board.HashKey());
        Play(board, move);
    };
    EXPECT_EQ(board.RepetitionCount(earlier), 0);
    // Both knights go out and come back, so after four moves the board equals the first stored
    // position. Another round of four finds it twice among the eight keys.
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) play(m);
    EXPECT_EQ(board.RepetitionCount(earlier), 1);
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) play(m);
    EXPECT_EQ(board.RepetitionCount(earlier), 2);
    // The position just after a pawn move is the oldest that can return.
    play("e2e4");
    EXPECT_EQ(board.RepetitionCount(earlier), 0);
    // The first stored key of this round is the position right after e2e4, which had the
    // en-passant square e3. It still matches when the knights are back, because the key leaves out
    // a square on which no pawn can take.
    for (const char* m : {"g8f6", "g1f3", "f6g8", "f3g1"}) play(m);
    EXPECT_EQ(board.RepetitionCount(earlier), 1);

    // Keys older than the halfmove clock are not compared.
    const char* fen = "4k3/8/8/8/8/8/8/4K2R w - - %d 30";
    for (int clock : {0, 1, 2}) {
        char text[64];
        std::snprintf(text, sizeof text, fen, clock);
        const Board b = FromFenOrFail(text);
        // The board's own key is placed two moves back. With a clock of 2 that position is within
        // reach and counts once; with 0 or 1 an irreversible move lies in between, so the match
        // must be ignored.
        const std::vector<Key> keys = {b.HashKey(), 0};
        EXPECT_EQ(b.RepetitionCount(keys), clock >= 2 ? 1 : 0) << text;
    }
}

TEST(StrongBoardKeys, EnPassantCountsOnlyWhereAPawnCanTake) {
    // After 1.e4 no black pawn can take on e3: the key equals that of the
    // same position without the square.
    Board afterE4;
    Play(afterE4, "e2e4");
    // The board keeps the square, and ToFen would print it. Only the key ignores it.
    EXPECT_EQ(afterE4.EnPassant(), E3);
    EXPECT_EQ(
        afterE4.HashKey(),
        FromFenOrFail("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1").HashKey());
    // Here the black pawn on d4 can take on e3. The two FENs differ in nothing but the en-passant
    // field, so the different keys can come only from there.
    const char* withPawn = "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3";
    const char* withoutSquare = "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3";
    EXPECT_NE(FromFenOrFail(withPawn).HashKey(), FromFenOrFail(withoutSquare).HashKey());
    // The side to move and each castling right must change the key too, or positions with
    // different legal moves would be counted as repetitions of each other.
    EXPECT_NE(FromFenOrFail(StartFen).HashKey(),
              FromFenOrFail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1").HashKey());
    EXPECT_NE(FromFenOrFail(StartFen).HashKey(),
              FromFenOrFail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1").HashKey());
}

TEST(StrongMoveText, WritesAndFindsMoves) {
    const Board board;
    EXPECT_EQ(MoveText(Move()), "0000");
    const Move e4 = FindMove(board, "e2e4");
    // The flag takes part in the comparison: FindMove returns the generated move with its kind
    // filled in, which the text "e2e4" alone does not tell.
    EXPECT_EQ(e4, Move(E2, E4, DoublePushFlag));
    EXPECT_EQ(MoveText(e4), "e2e4");
    EXPECT_TRUE(IsLegal(board, e4));
    EXPECT_FALSE(IsLegal(board, Move(E2, E5, QuietFlag)));
    EXPECT_FALSE(FindMove(board, "e2e5"));
    // The bishop and knight still stand between king and rook, so the castling is not among the
    // legal moves although the right to it exists.
    EXPECT_FALSE(FindMove(board, "e1g1"));
    // The text is made from the move alone, without a board. It holds the two squares and the
    // promotion letter, and nothing in it marks a capture.
    EXPECT_EQ(MoveText(Move::Promotion(G7, H8, Rook, true)), "g7h8r");
}

}  // namespace
}  // namespace tess::strong
