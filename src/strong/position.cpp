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

// The usual FEN letter of each right, by CastlingIndex.
constexpr char CastlingLetters[CastlingRightCount + 1] = "KQkq";

// The squares strictly between two squares of one rank (none when they are
// the same or neighbours). Worked out here rather than taken from the
// attack tables, which a board set up at start-up may not yet see filled.
constexpr Bitboard BetweenOnRank(Square a, Square b) {
    const Square low = std::min(a, b), high = std::max(a, b);
    return (BitOf(high) - 1) & ~((BitOf(low) << 1) - 1);
}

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

}  // namespace

Board::Board() { FromFen(StartFen); }

void Board::Clear() {
    byColor_.fill(0);
    byType_.fill(0);
    mailbox_.fill(NoPiece);
    side_ = White;
    castling_ = 0;
    castlingRook_.fill(NoSquare);
    castlingEmpty_.fill(0);
    castlingKingPath_.fill(0);
    castlingKept_.fill(AllCastling);
    enPassant_ = NoSquare;
    halfmoveClock_ = 0;
    fullmoveNumber_ = 1;
    key_ = 0;
}

void Board::AddCastlingRight(Color c, Square rook) {
    const Square king = KingSquare(c);
    const bool shortSide = rook > king;
    const CastlingRight right = CastlingRightOf(c, shortSide);
    const int i = CastlingIndex(right);
    const int rank = RankOf(king);
    const Square kingTo = SquareAt(shortSide ? ShortCastleKingFile : LongCastleKingFile, rank);
    const Square rookTo = SquareAt(shortSide ? ShortCastleRookFile : LongCastleRookFile, rank);
    const Bitboard both = BitOf(king) | BitOf(rook);
    castling_ |= right;
    castlingRook_[i] = rook;
    castlingKingPath_[i] = (BetweenOnRank(king, kingTo) | BitOf(kingTo)) & ~BitOf(king);
    castlingEmpty_[i] = (BetweenOnRank(king, kingTo) | BitOf(kingTo) | BetweenOnRank(rook, rookTo) |
                         BitOf(rookTo)) &
                        ~both;
    castlingKept_[king] &= ~CastlingRightsOf(c);
    castlingKept_[rook] &= ~right;
}

bool Board::HasChess960Castling() const {
    for (int i = 0; i < CastlingRightCount; ++i) {
        const auto right = static_cast<CastlingRight>(1 << i);
        if (!(castling_ & right)) continue;
        const Square rook = castlingRook_[i];
        const Color c = RankOf(rook) == 0 ? White : Black;
        const bool corner = FileOf(rook) == FileOf(A1) || FileOf(rook) == FileOf(H1);
        if (FileOf(KingSquare(c)) != FileOf(E1) || !corner) return true;
    }
    return false;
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
        std::uint8_t named = 0;
        for (char ch : castling) {
            const bool white = ch >= 'A' && ch <= 'Z';
            const char letter = white ? static_cast<char>(ch - 'A' + 'a') : ch;
            const Color c = white ? White : Black;
            const Square king = b.KingSquare(c);
            const int backRank = c == White ? 0 : 7;
            const Piece rookPiece = MakePiece(c, Rook);
            const bool kingHome = RankOf(king) == backRank;
            bool shortSide = false;
            Square rook = NoSquare;
            if (letter == 'k' || letter == 'q') {
                // The outermost rook of the wing.
                shortSide = letter == 'k';
                const int step = shortSide ? -1 : 1;
                for (int f = shortSide ? FileCount - 1 : 0; kingHome && f != FileOf(king);
                     f += step) {
                    if (b.mailbox_[SquareAt(f, backRank)] == rookPiece) {
                        rook = SquareAt(f, backRank);
                        break;
                    }
                }
            } else if (letter >= 'a' && letter <= 'h') {
                const int file = letter - 'a';
                shortSide = file > FileOf(king);
                if (kingHome && file != FileOf(king) &&
                    b.mailbox_[SquareAt(file, backRank)] == rookPiece)
                    rook = SquareAt(file, backRank);
            } else {
                return "bad castling field";
            }
            const CastlingRight right = CastlingRightOf(c, shortSide);
            if (named & right) return "bad castling field";
            named |= right;
            if (rook != NoSquare) b.AddCastlingRight(c, rook);
        }
    }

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

std::string Board::ToFen(CastlingNotation notation) const {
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
    for (int i = 0; i < CastlingRightCount; ++i) {
        if (!(castling_ & (1 << i))) continue;
        const Square rook = castlingRook_[i];
        const Color c = RankOf(rook) == 0 ? White : Black;
        // X-FEN's K or Q names the outermost rook of its wing: a file letter
        // is needed only where another rook of ours stands outside this one.
        const Bitboard outside =
            RankBits(RankOf(rook)) &
            (rook > KingSquare(c) ? ~((BitOf(rook) << 1) - 1) : BitOf(rook) - 1);
        if (notation == CastlingNotation::XFen && !(outside & Pieces(c, Rook))) {
            rights += CastlingLetters[i];
        } else {
            rights += static_cast<char>((c == White ? 'A' : 'a') + FileOf(rook));
        }
    }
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

bool Board::GivesCheck(Move m) const {
    const Color us = side_;
    const Square king = KingSquare(~us);
    const Square from = m.From(), to = m.Destination();
    const PieceType moved = m.IsPromotion() ? m.PromotionType() : TypeOf(mailbox_[from]);
    // Our pieces of each kind and the occupancy as they stand after the
    // move; a piece taken on the destination is the opponent's, and that
    // square is occupied either way.
    Bitboard occupied = (Occupied() & ~BitOf(from)) | BitOf(to);
    Bitboard pawns = Pieces(us, Pawn) & ~BitOf(from);
    Bitboard knights = Pieces(us, Knight) & ~BitOf(from);
    Bitboard diagonal = (Pieces(us, Bishop) | Pieces(us, Queen)) & ~BitOf(from);
    Bitboard orthogonal = (Pieces(us, Rook) | Pieces(us, Queen)) & ~BitOf(from);
    if (m.IsCastling()) {
        // The rook leaves the square the move names and lands beside the king.
        const Square rookTo = m.CastlingRookDestination();
        occupied = (occupied & ~BitOf(m.To())) | BitOf(to) | BitOf(rookTo);
        orthogonal = (orthogonal & ~BitOf(m.To())) | BitOf(rookTo);
    } else if (m.Flag() == EnPassantFlag) {
        // The pawn taken stands beside the capturing pawn, on its rank.
        occupied &= ~BitOf(SquareAt(FileOf(to), RankOf(from)));
    }
    switch (moved) {
    case Pawn: pawns |= BitOf(to); break;
    case Knight: knights |= BitOf(to); break;
    case Bishop: diagonal |= BitOf(to); break;
    case Rook: orthogonal |= BitOf(to); break;
    case Queen:
        diagonal |= BitOf(to);
        orthogonal |= BitOf(to);
        break;
    default: break;  // a king gives no check of its own
    }
    return (PawnAttacks(~us, king) & pawns) || (KnightAttacks(king) & knights) ||
           (BishopAttacks(king, occupied) & diagonal) || (RookAttacks(king, occupied) & orthogonal);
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

    if (m.IsCastling()) {
        // Both pieces come off before either lands: in Chess960 the king may
        // land on its rook's square or the rook on the king's, or either stay.
        constexpr Piece OurRook = MakePiece(Us, Rook);
        const Square kingTo = m.Destination(), rookTo = m.CastlingRookDestination();
        RemovePiece(from);
        RemovePiece(to);
        PutPiece(piece, kingTo);
        PutPiece(OurRook, rookTo);
        key ^= PieceSquareKeys[piece][from] ^ PieceSquareKeys[piece][kingTo] ^
               PieceSquareKeys[OurRook][to] ^ PieceSquareKeys[OurRook][rookTo];
    } else {
        if (m.IsCapture()) {
            const Square taken = m.Flag() == EnPassantFlag ? to - Up : to;
            undo.captured = mailbox_[taken];
            key ^= PieceSquareKeys[undo.captured][taken];
            RemovePiece(taken);
            halfmoveClock_ = 0;
        }
        MovePiece(from, to);
        key ^= PieceSquareKeys[piece][from] ^ PieceSquareKeys[piece][to];
        if (m.IsPromotion()) {
            const Piece promoted = MakePiece(Us, m.PromotionType());
            RemovePiece(to);
            PutPiece(promoted, to);
            key ^= PieceSquareKeys[piece][to] ^ PieceSquareKeys[promoted][to];
        }
    }

    castling_ &= castlingKept_[from] & castlingKept_[to];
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

    if (m.IsCastling()) {
        const Square kingTo = m.Destination(), rookTo = m.CastlingRookDestination();
        RemovePiece(kingTo);
        RemovePiece(rookTo);
        PutPiece(MakePiece(Us, King), from);
        PutPiece(MakePiece(Us, Rook), to);
    } else {
        if (m.IsPromotion()) {
            RemovePiece(to);
            PutPiece(MakePiece(Us, Pawn), to);
        }
        MovePiece(to, from);
        if (m.IsCapture()) PutPiece(undo.captured, m.Flag() == EnPassantFlag ? to - Up : to);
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
