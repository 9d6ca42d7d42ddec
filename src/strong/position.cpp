#include "strong/position.hpp"

#include <algorithm>
#include <sstream>
#include <vector>

#include "board/fen.hpp"

namespace tess::strong {

namespace {

constexpr int MaxPiecesPerSide = 16;
// The longest move counter a FEN may hold, in digits.
constexpr std::size_t MaxCounterDigits = 9;

// The castling rights kept when a move leaves or enters a square: a king or
// rook leaving its start square, or a rook captured there, loses them.
constexpr auto CastlingKept = [] {
    std::array<std::uint8_t, SquareCount> kept{};
    kept.fill(AllCastling);
    kept[E1] = AllCastling & ~(WhiteShort | WhiteLong);
    kept[H1] = AllCastling & ~WhiteShort;
    kept[A1] = AllCastling & ~WhiteLong;
    kept[E8] = AllCastling & ~(BlackShort | BlackLong);
    kept[H8] = AllCastling & ~BlackShort;
    kept[A8] = AllCastling & ~BlackLong;
    return kept;
}();

// Each castling right with its FEN letter and the squares its king and rook
// must stand on.
struct CastlingSquares {
    CastlingRight right;
    char letter;
    Piece king;
    Square kingSquare;
    Piece rook;
    Square rookSquare;
};
constexpr CastlingSquares CastlingTable[] = {
    {WhiteShort, 'K', WhiteKing, E1, WhiteRook, H1},
    {WhiteLong, 'Q', WhiteKing, E1, WhiteRook, A1},
    {BlackShort, 'k', BlackKing, E8, BlackRook, H8},
    {BlackLong, 'q', BlackKing, E8, BlackRook, A8},
};

// FEN letters by piece index; a blank for the unused indices and NoPiece.
constexpr char PieceLetters[PieceIndexCount + 1] = "PNBRQK  pnbrqk  ";

// The piece of a FEN letter, or NoPiece.
Piece PieceOfLetter(char letter) {
    const char* at = std::find(PieceLetters, PieceLetters + PieceIndexCount, letter);
    if (letter == ' ' || at == PieceLetters + PieceIndexCount) return NoPiece;
    return static_cast<Piece>(at - PieceLetters);
}

bool IsCounter(const std::string& s) {
    return !s.empty() && s.size() <= MaxCounterDigits &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The rook's start and end squares of a castling king move from -> to.
constexpr Square CastlingRookFrom(Square from, Square to) {
    return to > from ? from + 3 : from - 4;
}
constexpr Square CastlingRookTo(Square from, Square to) { return to > from ? from + 1 : from - 1; }

}  // namespace

Board::Board() { FromFen(StartFen); }

void Board::Clear() {
    byColor_.fill(0);
    byType_.fill(0);
    mailbox_.fill(NoPiece);
    side_ = White;
    castling_ = 0;
    enPassant_ = NoSquare;
    halfmoveClock_ = 0;
    fullmoveNumber_ = 1;
    key_ = 0;
}

void Board::PutPiece(Piece p, Square s) {
    mailbox_[s] = p;
    byColor_[ColorOf(p)] |= BitOf(s);
    byType_[TypeOf(p)] |= BitOf(s);
}

void Board::RemovePiece(Square s) {
    const Piece p = mailbox_[s];
    mailbox_[s] = NoPiece;
    byColor_[ColorOf(p)] &= ~BitOf(s);
    byType_[TypeOf(p)] &= ~BitOf(s);
}

void Board::MovePiece(Square from, Square to) {
    const Piece p = mailbox_[from];
    const Bitboard both = BitOf(from) | BitOf(to);
    mailbox_[from] = NoPiece;
    mailbox_[to] = p;
    byColor_[ColorOf(p)] ^= both;
    byType_[TypeOf(p)] ^= both;
}

std::string Board::FromFen(const std::string& fen) {
    std::istringstream in(fen);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    if (fields.size() < 2 || fields.size() > 6) return "a FEN needs 2 to 6 fields";

    // Built aside, so that a refused FEN leaves this board as it was.
    Board b = *this;
    b.Clear();
    int rank = 7, file = 0;
    for (char ch : fields[0]) {
        if (ch == '/') {
            if (file != FileCount) return "a rank does not hold 8 squares";
            if (--rank < 0) return "more than 8 ranks";
            file = 0;
        } else if (ch >= '1' && ch <= '8') {
            file += ch - '0';
            if (file > FileCount) return "a rank holds more than 8 squares";
        } else {
            const Piece p = PieceOfLetter(ch);
            if (p == NoPiece) {
                std::string error = "unknown piece letter '";
                error += ch;
                error += '\'';
                return error;
            }
            if (file >= FileCount) return "a rank holds more than 8 squares";
            if (TypeOf(p) == Pawn && (rank == 0 || rank == 7))
                return "a pawn stands on the first or last rank";
            b.PutPiece(p, SquareAt(file, rank));
            ++file;
        }
    }
    if (rank != 0 || file != FileCount)
        return "the placement does not describe 8 ranks of 8 squares";
    for (Color c : {White, Black}) {
        if (PopCount(b.Pieces(c, King)) != 1) return "each side needs exactly one king";
        if (PopCount(b.Pieces(c)) > MaxPiecesPerSide) return "a side has more than 16 pieces";
    }

    if (fields[1] != "w" && fields[1] != "b") return "side to move must be \"w\" or \"b\"";
    b.side_ = fields[1] == "w" ? White : Black;
    if (b.IsSquareAttacked(b.KingSquare(~b.side_), b.side_))
        return "the side not to move is in check";

    const std::string castling = fields.size() > 2 ? fields[2] : "-";
    if (castling != "-") {
        for (char ch : castling) {
            const auto* entry =
                std::find_if(std::begin(CastlingTable), std::end(CastlingTable),
                             [ch](const CastlingSquares& c) { return c.letter == ch; });
            if (entry == std::end(CastlingTable) || (b.castling_ & entry->right))
                return "bad castling field";
            b.castling_ |= entry->right;
        }
    }
    for (const CastlingSquares& c : CastlingTable)
        if (b.mailbox_[c.kingSquare] != c.king || b.mailbox_[c.rookSquare] != c.rook)
            b.castling_ &= ~c.right;

    const std::string enPassant = fields.size() > 3 ? fields[3] : "-";
    if (enPassant != "-") {
        if (enPassant.size() != 2 || enPassant[0] < 'a' || enPassant[0] > 'h' ||
            (enPassant[1] != '3' && enPassant[1] != '6'))
            return "bad en-passant field";
        const Square ep = SquareAt(enPassant[0] - 'a', enPassant[1] - '1');
        const Direction up = PawnPush(b.side_);
        // The pawn that passed ep stands in front of it, seen from the mover,
        // and came from the square behind it.
        const bool passed = RelativeRank(b.side_, ep) == 5 &&
                            b.mailbox_[ep - up] == MakePiece(~b.side_, Pawn) &&
                            b.mailbox_[ep] == NoPiece && b.mailbox_[ep + up] == NoPiece;
        if (passed) b.enPassant_ = ep;
    }

    for (std::size_t i = 4; i < fields.size(); ++i)
        if (!IsCounter(fields[i])) return "bad move counter";
    b.halfmoveClock_ = fields.size() > 4 ? std::stoi(fields[4]) : 0;
    b.fullmoveNumber_ = fields.size() > 5 ? std::stoi(fields[5]) : 1;

    b.key_ = b.KeyFromScratch();
    *this = b;
    return "";
}

std::string Board::ToFen() const {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < FileCount; ++file) {
            const Piece p = mailbox_[SquareAt(file, rank)];
            if (p == NoPiece) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += PieceLetters[p];
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += side_ == White ? " w " : " b ";
    std::string rights;
    for (const CastlingSquares& c : CastlingTable)
        if (castling_ & c.right) rights += c.letter;
    fen += rights.empty() ? "-" : rights;
    fen += ' ';
    fen += enPassant_ == NoSquare ? "-" : SquareText(enPassant_);
    fen += ' ' + std::to_string(halfmoveClock_) + ' ' + std::to_string(fullmoveNumber_);
    return fen;
}

Bitboard Board::AttackersTo(Square s, Bitboard occupied) const {
    const Bitboard diagonal = byType_[Bishop] | byType_[Queen];
    const Bitboard orthogonal = byType_[Rook] | byType_[Queen];
    return (PawnAttacks(Black, s) & Pieces(White, Pawn)) |
           (PawnAttacks(White, s) & Pieces(Black, Pawn)) | (KnightAttacks(s) & byType_[Knight]) |
           (KingAttacks(s) & byType_[King]) | (BishopAttacks(s, occupied) & diagonal) |
           (RookAttacks(s, occupied) & orthogonal);
}

bool Board::IsSquareAttacked(Square s, Color by) const {
    const Bitboard theirs = byColor_[by];
    const Bitboard occupied = Occupied();
    return (PawnAttacks(~by, s) & theirs & byType_[Pawn]) ||
           (KnightAttacks(s) & theirs & byType_[Knight]) ||
           (KingAttacks(s) & theirs & byType_[King]) ||
           (BishopAttacks(s, occupied) & theirs & (byType_[Bishop] | byType_[Queen])) ||
           (RookAttacks(s, occupied) & theirs & (byType_[Rook] | byType_[Queen]));
}

Key Board::EnPassantKey() const {
    if (enPassant_ == NoSquare) return 0;
    if (!(PawnAttacks(~side_, enPassant_) & Pieces(side_, Pawn))) return 0;
    return EnPassantKeys[FileOf(enPassant_)];
}

Key Board::KeyFromScratch() const {
    Key key = 0;
    for (Bitboard b = Occupied(); b;) {
        const Square s = PopLsb(b);
        key ^= PieceSquareKeys[mailbox_[s]][s];
    }
    key ^= CastlingKeys[castling_] ^ EnPassantKey();
    if (side_ == Black) key ^= BlackToMoveKey;
    return key;
}

template <Color Us>
void Board::Make(Move m, Undo& undo) {
    constexpr Color Them = ~Us;
    constexpr Direction Up = PawnPush(Us);
    const Square from = m.From(), to = m.To();
    const Piece piece = mailbox_[from];

    undo.key = key_;
    undo.castling = castling_;
    undo.enPassant = enPassant_;
    undo.halfmoveClock = halfmoveClock_;
    undo.captured = NoPiece;

    // The parts of the key that the move may change come out first and go
    // back in at the end.
    Key key = key_ ^ EnPassantKey() ^ CastlingKeys[castling_] ^ BlackToMoveKey;
    ++halfmoveClock_;
    if (TypeOf(piece) == Pawn) halfmoveClock_ = 0;

    if (m.IsCapture()) {
        const Square taken = m.Flag() == EnPassantFlag ? to - Up : to;
        undo.captured = mailbox_[taken];
        key ^= PieceSquareKeys[undo.captured][taken];
        RemovePiece(taken);
        halfmoveClock_ = 0;
    } else if (m.IsCastling()) {
        const Square rookFrom = CastlingRookFrom(from, to), rookTo = CastlingRookTo(from, to);
        constexpr Piece OurRook = MakePiece(Us, Rook);
        key ^= PieceSquareKeys[OurRook][rookFrom] ^ PieceSquareKeys[OurRook][rookTo];
        MovePiece(rookFrom, rookTo);
    }

    MovePiece(from, to);
    key ^= PieceSquareKeys[piece][from] ^ PieceSquareKeys[piece][to];
    if (m.IsPromotion()) {
        const Piece promoted = MakePiece(Us, m.PromotionType());
        RemovePiece(to);
        PutPiece(promoted, to);
        key ^= PieceSquareKeys[piece][to] ^ PieceSquareKeys[promoted][to];
    }

    castling_ &= CastlingKept[from] & CastlingKept[to];
    enPassant_ = m.Flag() == DoublePushFlag ? from + Up : NoSquare;
    side_ = Them;
    if constexpr (Us == Black) ++fullmoveNumber_;
    key_ = key ^ CastlingKeys[castling_] ^ EnPassantKey();
}

template <Color Us>
void Board::Unmake(Move m, const Undo& undo) {
    constexpr Direction Up = PawnPush(Us);
    const Square from = m.From(), to = m.To();
    side_ = Us;
    if constexpr (Us == Black) --fullmoveNumber_;

    if (m.IsPromotion()) {
        RemovePiece(to);
        PutPiece(MakePiece(Us, Pawn), to);
    }
    MovePiece(to, from);
    if (m.IsCapture()) {
        PutPiece(undo.captured, m.Flag() == EnPassantFlag ? to - Up : to);
    } else if (m.IsCastling()) {
        MovePiece(CastlingRookTo(from, to), CastlingRookFrom(from, to));
    }

    key_ = undo.key;
    castling_ = undo.castling;
    enPassant_ = undo.enPassant;
    halfmoveClock_ = undo.halfmoveClock;
}

void Board::MakeMove(Move m, Undo& undo) {
    if (side_ == White) {
        Make<White>(m, undo);
    } else {
        Make<Black>(m, undo);
    }
}

void Board::UnmakeMove(Move m, const Undo& undo) {
    // The side that made m is the one not to move now.
    if (side_ == Black) {
        Unmake<White>(m, undo);
    } else {
        Unmake<Black>(m, undo);
    }
}

void Board::MakeNullMove(Undo& undo) {
    undo.key = key_;
    undo.castling = castling_;
    undo.enPassant = enPassant_;
    undo.halfmoveClock = halfmoveClock_;
    undo.captured = NoPiece;
    key_ ^= EnPassantKey() ^ BlackToMoveKey;
    enPassant_ = NoSquare;
    ++halfmoveClock_;
    side_ = ~side_;
}

void Board::UnmakeNullMove(const Undo& undo) {
    side_ = ~side_;
    key_ = undo.key;
    enPassant_ = undo.enPassant;
    halfmoveClock_ = undo.halfmoveClock;
}

bool Board::InsufficientMaterial() const {
    if (byType_[Pawn] | byType_[Rook] | byType_[Queen]) return false;
    const Bitboard minors = byType_[Knight] | byType_[Bishop];
    if (!MoreThanOne(minors)) return true;
    if (byType_[Knight]) return false;
    const Bitboard bishops = byType_[Bishop];
    return (bishops & LightSquares) == 0 || (bishops & ~LightSquares) == 0;
}

int Board::RepetitionCount(std::span<const Key> earlier) const {
    const std::size_t n = earlier.size();
    const std::size_t reach = std::min(n, static_cast<std::size_t>(halfmoveClock_));
    int count = 0;
    // Back 1 is the opponent to move; every second position back has the
    // same side to move as this one.
    for (std::size_t back = 2; back <= reach; back += 2)
        if (earlier[n - back] == key_) ++count;
    return count;
}

Board FromPosition(const Position& pos) {
    Board board;
    board.FromFen(WriteFen(pos));
    return board;
}

}  // namespace tess::strong
