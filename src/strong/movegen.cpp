#include "strong/movegen.hpp"

#include <algorithm>

namespace tess::strong {

bool MoveList::Contains(Move m) const { return std::find(begin(), end(), m) != end(); }

namespace {

// The promotion pieces, the queen first.
constexpr PieceType PromotionTypes[] = {Queen, Knight, Rook, Bishop};

// What the generators share for one position. A move is legal when it
// lands in targets (or is a king move to an unattacked square), and a
// pinned piece stays on the line through its king.
struct GenContext {
    Square king;
    Bitboard occupied;
    Bitboard theirs;
    Bitboard checkers;
    Bitboard pinned;
    // The squares a piece other than the king may move to: those of the
    // generator's kind, and when in check the checker and the squares
    // between it and the king.
    Bitboard targets;

    // Whether a move from -> to keeps a pinned piece on its pin line.
    bool PinAllows(Square from, Square to) const {
        return !Contains(pinned, from) || Contains(Line(king, from), to);
    }
    // The flag of a non-pawn move to square to.
    std::uint16_t CaptureOrQuiet(Square to) const {
        return Contains(theirs, to) ? CaptureFlag : QuietFlag;
    }
};

// Our pieces that alone stand between our king and an opponent slider.
template <Color Us>
Bitboard PinnedPieces(const Board& b, Square king) {
    constexpr Color Them = ~Us;
    const Bitboard theirs = b.Pieces(Them);
    const Bitboard snipers =
        (RookAttacks(king, theirs) & (b.Pieces(Them, Rook) | b.Pieces(Them, Queen))) |
        (BishopAttacks(king, theirs) & (b.Pieces(Them, Bishop) | b.Pieces(Them, Queen)));
    Bitboard pinned = 0;
    for (Bitboard s = snipers; s;) {
        const Bitboard blockers = Between(king, PopLsb(s)) & b.Occupied();
        if (blockers && !MoreThanOne(blockers) && (blockers & b.Pieces(Us))) pinned |= blockers;
    }
    return pinned;
}

// Each move from (to minus step) to a square of destinations, the four
// promotions where to is on the last rank.
template <Color Us>
void AddPawnMoves(const GenContext& ctx, MoveList& list, Bitboard destinations, int step,
                  bool capture) {
    constexpr Bitboard LastRank = RelativeRankBits(Us, 7);
    for (Bitboard t = destinations; t;) {
        const Square to = PopLsb(t);
        const Square from = to - step;
        if (!ctx.PinAllows(from, to)) continue;
        if (Contains(LastRank, to)) {
            for (PieceType p : PromotionTypes) list.Add(Move::Promotion(from, to, p, capture));
        } else {
            list.Add(Move(from, to, capture ? CaptureFlag : QuietFlag));
        }
    }
}

// Pushes (Kind not Captures), captures and en passant (Kind not Quiets).
template <Color Us, GenKind Kind>
void GeneratePawnMoves(const Board& b, const GenContext& ctx, MoveList& list) {
    constexpr Color Them = ~Us;
    constexpr Direction Up = PawnPush(Us);
    constexpr Direction UpEast = Us == White ? NorthEast : SouthEast;
    constexpr Direction UpWest = Us == White ? NorthWest : SouthWest;
    // A single push landing here may go on with a double push.
    constexpr Bitboard ThirdRank = RelativeRankBits(Us, 2);
    const Bitboard pawns = b.Pieces(Us, Pawn);

    if constexpr (Kind != GenKind::Captures) {
        const Bitboard empty = ~ctx.occupied;
        const Bitboard single = Shift<Up>(pawns) & empty;
        const Bitboard twice = Shift<Up>(single & ThirdRank) & empty & ctx.targets;
        AddPawnMoves<Us>(ctx, list, single & ctx.targets, Up, false);
        for (Bitboard t = twice; t;) {
            const Square to = PopLsb(t);
            const Square from = to - 2 * Up;
            if (ctx.PinAllows(from, to)) list.Add(Move(from, to, DoublePushFlag));
        }
    }

    if constexpr (Kind != GenKind::Quiets) {
        const Bitboard victims = ctx.theirs & ctx.targets;
        AddPawnMoves<Us>(ctx, list, Shift<UpEast>(pawns) & victims, UpEast, true);
        AddPawnMoves<Us>(ctx, list, Shift<UpWest>(pawns) & victims, UpWest, true);

        const Square ep = b.EnPassant();
        if (ep != NoSquare) {
            // Removing two pawns from one rank can uncover the king along it
            // (or along a diagonal), which the pin test does not see: the
            // position after the capture is tested whole.
            const Square taken = ep - Up;
            for (Bitboard f = PawnAttacks(Them, ep) & pawns; f;) {
                const Square from = PopLsb(f);
                const Bitboard after = (ctx.occupied ^ BitOf(from) ^ BitOf(taken)) | BitOf(ep);
                if (!(b.AttackersTo(ctx.king, after) & ctx.theirs & ~BitOf(taken)))
                    list.Add(Move(from, ep, EnPassantFlag));
            }
        }
    }
}

// The moves of our pieces of type Pt (knight, bishop, rook or queen).
template <Color Us, PieceType Pt>
void GeneratePieceMoves(const Board& b, const GenContext& ctx, MoveList& list) {
    for (Bitboard pieces = b.Pieces(Us, Pt); pieces;) {
        const Square from = PopLsb(pieces);
        Bitboard attacks = PieceAttacks(Pt, from, ctx.occupied) & ctx.targets;
        if (Contains(ctx.pinned, from)) attacks &= Line(ctx.king, from);
        for (; attacks;) {
            const Square to = PopLsb(attacks);
            list.Add(Move(from, to, ctx.CaptureOrQuiet(to)));
        }
    }
}

// Castling on each wing whose right is held: the squares the king and the
// rook cross or land on empty but for the two of them, the king not in
// check and not crossing or landing on an attacked square. The landing is
// tested with both pieces where they end: a Chess960 rook that stood
// between an enemy rook or queen and the king's destination shields it no
// more once it has moved (king d1 to c1 and rook b1 to d1, with an enemy
// rook on a1). Every attack on the destination before the move is still
// there after it, so that one test is enough for the destination.
template <Color Us>
void GenerateCastling(const Board& b, const GenContext& ctx, MoveList& list) {
    for (const bool shortSide : {true, false}) {
        const CastlingRight right = CastlingRightOf(Us, shortSide);
        if (!(b.Castling() & right) || (b.CastlingEmptySquares(right) & ctx.occupied)) continue;
        const Move m = Move::Castling(ctx.king, b.CastlingRook(right));
        const Square kingTo = m.Destination();
        bool safe = true;
        for (Bitboard p = b.CastlingKingPath(right) & ~BitOf(kingTo); p && safe;)
            safe = !(b.AttackersTo(PopLsb(p), ctx.occupied) & ctx.theirs);
        const Bitboard after = (ctx.occupied ^ BitOf(ctx.king) ^ BitOf(m.To())) | BitOf(kingTo) |
                               BitOf(m.CastlingRookDestination());
        if (safe && !(b.AttackersTo(kingTo, after) & ctx.theirs)) list.Add(m);
    }
}

// The legal moves of kind Kind for colour Us, which is to move.
template <Color Us, GenKind Kind>
void Generate(const Board& b, MoveList& list) {
    constexpr Color Them = ~Us;
    GenContext ctx;
    ctx.king = b.KingSquare(Us);
    ctx.occupied = b.Occupied();
    ctx.theirs = b.Pieces(Them);
    ctx.checkers = b.AttackersTo(ctx.king, ctx.occupied) & ctx.theirs;

    Bitboard kindTargets = 0;
    if constexpr (Kind != GenKind::Quiets) kindTargets |= ctx.theirs;
    if constexpr (Kind != GenKind::Captures) kindTargets |= ~ctx.occupied;

    // The king's own squares are tested with the king off the board, so that
    // it cannot hide from a slider behind itself.
    const Bitboard withoutKing = ctx.occupied ^ BitOf(ctx.king);
    for (Bitboard t = KingAttacks(ctx.king) & kindTargets; t;) {
        const Square to = PopLsb(t);
        if (!(b.AttackersTo(to, withoutKing) & ctx.theirs))
            list.Add(Move(ctx.king, to, ctx.CaptureOrQuiet(to)));
    }
    // In double check only the king moves.
    if (MoreThanOne(ctx.checkers)) return;

    const Bitboard checkMask =
        ctx.checkers ? Between(ctx.king, Lsb(ctx.checkers)) | ctx.checkers : ~Bitboard{0};
    ctx.targets = kindTargets & checkMask;
    ctx.pinned = PinnedPieces<Us>(b, ctx.king);

    GeneratePawnMoves<Us, Kind>(b, ctx, list);
    GeneratePieceMoves<Us, Knight>(b, ctx, list);
    GeneratePieceMoves<Us, Bishop>(b, ctx, list);
    GeneratePieceMoves<Us, Rook>(b, ctx, list);
    GeneratePieceMoves<Us, Queen>(b, ctx, list);
    if constexpr (Kind != GenKind::Captures) {
        if (!ctx.checkers) GenerateCastling<Us>(b, ctx, list);
    }
}

}  // namespace

template <GenKind Kind>
void GenerateLegal(const Board& board, MoveList& list) {
    if (board.SideToMove() == White) {
        Generate<White, Kind>(board, list);
    } else {
        Generate<Black, Kind>(board, list);
    }
}

template void GenerateLegal<GenKind::All>(const Board&, MoveList&);
template void GenerateLegal<GenKind::Captures>(const Board&, MoveList&);
template void GenerateLegal<GenKind::Quiets>(const Board&, MoveList&);

bool IsLegal(const Board& board, Move m) {
    MoveList list;
    GenerateMoves(board, list);
    return list.Contains(m);
}

Move FindMove(const Board& board, std::string_view text, bool chess960) {
    MoveList list;
    GenerateMoves(board, list);
    for (const Move m : list)
        if (MoveText(m, chess960) == text) return m;
    // The king taking its own rook names no other move, so the standard
    // form takes it too.
    if (!chess960) {
        for (const Move m : list)
            if (m.IsCastling() && MoveText(m, true) == text) return m;
    }
    return Move();
}

Move FindCastlingMove(const Board& board, std::string_view text) {
    // A check or mate sign may follow.
    while (!text.empty() && (text.back() == '+' || text.back() == '#')) text.remove_suffix(1);
    bool shortSide;
    if (text == "O-O" || text == "0-0") {
        shortSide = true;
    } else if (text == "O-O-O" || text == "0-0-0") {
        shortSide = false;
    } else {
        return Move();
    }
    MoveList list;
    GenerateQuiets(board, list);
    for (const Move m : list)
        if (m.IsCastling() && (m.Flag() == ShortCastleFlag) == shortSide) return m;
    return Move();
}

}  // namespace tess::strong
