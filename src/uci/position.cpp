// Positions of the UCI front end.
#include "uci/position.hpp"

#include <cctype>
#include <cstring>
#include <sstream>

#include "board/fen.hpp"
#include "board/movegen.hpp"
#include "search/state.hpp"
#include "search/think.hpp"

namespace tess::uci {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

constexpr char EmptySquare = '.';
constexpr int Files = 8;
// Squares of the kings and rooks at the start, by castling right.
constexpr int KingStart[4] = {4, 4, 60, 60};
constexpr int RookStart[4] = {7, 0, 63, 56};
constexpr int KingTarget[4] = {6, 2, 62, 58};
constexpr int RookTarget[4] = {5, 3, 61, 59};
constexpr char CastlingLetter[4] = {'K', 'Q', 'k', 'q'};
// The engine's castling code for each right (the engine plays that colour).
constexpr int EngineCastling[4] = {CastleWhiteShort, CastleWhiteLong, CastleBlackShort,
                                   CastleBlackLong};
// The opponent's castling codes for the same rights (the engine playing the
// other colour).
constexpr int OppCastling[4] = {OppCastleWhiteShort, OppCastleWhiteLong, OppCastleBlackShort,
                                OppCastleBlackLong};
// A counter field longer than this is no counter.
constexpr std::size_t MaxCounterDigits = 9;

int FileOf(int square) { return square % Files; }
int RankOf(int square) { return square / Files; }
bool IsWhitePiece(char c) { return c >= 'A' && c <= 'Z'; }
bool IsPawn(char c) { return c == 'P' || c == 'p'; }
bool IsKing(char c) { return c == 'K' || c == 'k'; }

std::string SquareText(int square) {
    return std::string{static_cast<char>('a' + FileOf(square)),
                       static_cast<char>('1' + RankOf(square))};
}

// The square named by two characters, or NoSquare.
int SquareAt(const std::string& text, std::size_t at) {
    if (at + 2 > text.size()) return NoSquare;
    const char f = text[at], r = text[at + 1];
    if (f < 'a' || f > 'h' || r < '1' || r > '8') return NoSquare;
    return (r - '1') * Files + (f - 'a');
}

bool ReadCounter(const std::string& text, int& value) {
    if (text.empty() || text.size() > MaxCounterDigits) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Keeps only the castling rights whose king and rook stand on their squares.
void DropImpossibleRights(Position& p) {
    for (int right = 0; right < 4; ++right) {
        const bool white = right < BlackShort;
        if (p.board[KingStart[right]] != (white ? 'K' : 'k') ||
            p.board[RookStart[right]] != (white ? 'R' : 'r'))
            p.castling[right] = false;
    }
}

// Keeps the en-passant square only where a pawn of the side not to move has
// just passed it by a double step.
void DropImpossibleEnPassant(Position& p) {
    if (p.enPassant == NoSquare) return;
    const int rank = RankOf(p.enPassant);
    const int passedRank = p.whiteToMove ? 5 : 2;
    const int pawnSquare = p.enPassant + (p.whiteToMove ? -Files : Files);
    const int startSquare = p.enPassant + (p.whiteToMove ? Files : -Files);
    if (rank != passedRank || p.board[pawnSquare] != (p.whiteToMove ? 'p' : 'P') ||
        p.board[p.enPassant] != EmptySquare || p.board[startSquare] != EmptySquare)
        p.enPassant = NoSquare;
}

// Makes a move known to be legal: from and to squares, promotion letter (or 0).
void MakeMove(Position& p, int from, int to, char promotion) {
    const char piece = p.board[from];
    const bool white = IsWhitePiece(piece);
    const bool capture = p.board[to] != EmptySquare;
    if (IsPawn(piece) && to == p.enPassant && FileOf(from) != FileOf(to) && !capture)
        p.board[to + (white ? -Files : Files)] = EmptySquare;  // the pawn taken in passing
    if (IsKing(piece) && std::abs(FileOf(to) - FileOf(from)) == 2) {
        for (int right = 0; right < 4; ++right) {
            if (KingStart[right] == from && KingTarget[right] == to) {
                p.board[RookTarget[right]] = p.board[RookStart[right]];
                p.board[RookStart[right]] = EmptySquare;
            }
        }
    }
    char arriving = piece;
    if (promotion != 0) arriving = static_cast<char>(white ? std::toupper(promotion) : promotion);
    p.board[to] = arriving;
    p.board[from] = EmptySquare;

    for (int right = 0; right < 4; ++right) {
        if (from == KingStart[right] || from == RookStart[right] || to == RookStart[right])
            p.castling[right] = false;
    }
    p.enPassant = NoSquare;
    if (IsPawn(piece) && std::abs(to - from) == 2 * Files) p.enPassant = (from + to) / 2;
    p.halfmoveClock = (IsPawn(piece) || capture) ? 0 : p.halfmoveClock + 1;
    if (!p.whiteToMove) ++p.fullmoveNumber;
    p.whiteToMove = !p.whiteToMove;
}

// True when a piece of the side byWhite attacks square. Used to cut a line
// of the search at a move that leaves its own king attacked: the search
// scores such a move as losing the king but may keep it in its line.
bool Attacked(const Placement& b, int square, bool byWhite) {
    const int f = FileOf(square), r = RankOf(square);
    auto at = [&](int file, int rank) -> char {
        if (file < 0 || file >= Files || rank < 0 || rank >= Files) return 0;
        return b[rank * Files + file];
    };
    auto is = [&](char c, char kind) {
        return c != 0 && c == (byWhite ? static_cast<char>(std::toupper(kind)) : kind);
    };
    const int pawnRank = byWhite ? r - 1 : r + 1;
    if (is(at(f - 1, pawnRank), 'p') || is(at(f + 1, pawnRank), 'p')) return true;
    constexpr int Knight[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                  {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& d : Knight)
        if (is(at(f + d[0], r + d[1]), 'n')) return true;
    constexpr int Lines[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                 {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int k = 0; k < 8; ++k) {
        const int df = Lines[k][0], dr = Lines[k][1];
        const char slider = k < 4 ? 'r' : 'b';
        if (is(at(f + df, r + dr), 'k')) return true;
        for (int step = 1;; ++step) {
            const char c = at(f + step * df, r + step * dr);
            if (c == 0) break;
            if (c == EmptySquare) continue;
            if (is(c, slider) || is(c, 'q')) return true;
            break;
        }
    }
    return false;
}

// True when the king of the side white stands attacked (or is missing).
bool KingAttacked(const Placement& b, bool white) {
    const char king = white ? 'K' : 'k';
    for (int sq = 0; sq < BoardSquares; ++sq)
        if (b[sq] == king) return Attacked(b, sq, !white);
    return true;
}

// True when the engine's legal root moves (after SetUpForEngine and
// PrepareRoot) include move.
bool RootListHolds(int last, Move move) {
    for (int i = PlySlots; i <= last; ++i)
        if (Stack.MoveFrom[i] == move.from && Stack.MoveTo[i] == move.to) return true;
    return false;
}

// Text of an engine-relative move (the engine playing White when
// engineWhite) made by the side to move of p; "" when no piece of that side
// stands on its from square.
std::string MoveTextIn(const Position& p, Move move, bool engineWhite) {
    int from = NoSquare, to = NoSquare;
    if (move.from == move.to && move.from != 0) {
        for (int right = 0; right < 4; ++right) {
            // The opponent's codes never come out of a search; a line may
            // still name them.
            if (move.from == EngineCastling[right] || move.from == OppCastling[right]) {
                from = KingStart[right];
                to = KingTarget[right];
            }
        }
    } else {
        from = SquareOfCell(move.from, engineWhite);
        to = SquareOfCell(move.to, engineWhite);
    }
    if (from == NoSquare || to == NoSquare || from == to) return "";
    const char piece = p.board[from];
    if (piece == EmptySquare || IsWhitePiece(piece) != p.whiteToMove) return "";
    std::string text = SquareText(from) + SquareText(to);
    if (IsPawn(piece) && RankOf(to) == (p.whiteToMove ? 7 : 0)) text += 'q';
    return text;
}

}  // namespace

int EngineCell(int square, bool engineWhite) {
    const int cell = 10 * (RankOf(square) + 2) + FileOf(square) + 1;
    return engineWhite ? cell : 119 - cell;
}

int SquareOfCell(int cell, bool engineWhite) {
    if (!engineWhite) cell = 119 - cell;
    const int rank = cell / 10 - 2, file = cell % 10 - 1;
    if (rank < 0 || rank >= Files || file < 0 || file >= Files) return NoSquare;
    return rank * Files + file;
}

std::string ReadFen(const std::string& fen, Position& out) {
    std::istringstream in(fen);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    if (fields.size() < 2 || fields.size() > 6) return "a FEN needs 2 to 6 fields";

    Position p;
    p.board.fill(EmptySquare);
    int rank = 7, file = 0;
    for (char c : fields[0]) {
        if (c == '/') {
            if (file != Files || rank == 0)
                return "the placement does not have 8 ranks of 8 squares";
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > Files) return "a rank holds more than 8 squares";
        } else if (std::strchr("PNBRQKpnbrqk", c) != nullptr && c != '\0') {
            if (file >= Files) return "a rank holds more than 8 squares";
            p.board[rank * Files + file] = c;
            ++file;
        } else {
            return std::string("unknown piece letter '") + c + "'";
        }
    }
    if (rank != 0 || file != Files) return "the placement does not have 8 ranks of 8 squares";

    if (fields[1] != "w" && fields[1] != "b") return "side to move must be \"w\" or \"b\"";
    p.whiteToMove = fields[1] == "w";

    if (fields.size() > 2 && fields[2] != "-") {
        if (fields[2].size() > 4) return "bad castling field";
        for (char c : fields[2]) {
            const char* at = std::strchr("KQkq", c);
            if (at == nullptr || c == '\0') return "bad castling field";
            p.castling[at - "KQkq"] = true;
        }
    }
    if (fields.size() > 3 && fields[3] != "-") {
        if (fields[3].size() != 2) return "bad en-passant field";
        p.enPassant = SquareAt(fields[3], 0);
        if (p.enPassant == NoSquare) return "bad en-passant field";
    }
    if (fields.size() > 4 && !ReadCounter(fields[4], p.halfmoveClock)) return "bad move counter";
    if (fields.size() > 5 && !ReadCounter(fields[5], p.fullmoveNumber)) return "bad move counter";
    if (p.fullmoveNumber < 1) p.fullmoveNumber = 1;

    DropImpossibleRights(p);
    DropImpossibleEnPassant(p);
    // The engine's own set-up checks what a legal position needs (one king
    // each, no pawn on the first or last rank, the side not to move not in
    // check).
    const std::string error = SetUpFromFen(Pos, FenOf(p));
    if (!error.empty()) return error;
    out = p;
    return "";
}

std::string FenOf(const Position& p) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < Files; ++file) {
            const char c = p.board[rank * Files + file];
            if (c == EmptySquare) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += p.whiteToMove ? " w " : " b ";
    std::string rights;
    for (int right = 0; right < 4; ++right)
        if (p.castling[right]) rights += CastlingLetter[right];
    fen += rights.empty() ? "-" : rights;
    fen += ' ';
    fen += p.enPassant == NoSquare ? "-" : SquareText(p.enPassant);
    fen += ' ' + std::to_string(p.halfmoveClock) + ' ' + std::to_string(p.fullmoveNumber);
    return fen;
}

bool SetUpForEngine(const Position& position) { return SetUpFromFen(Pos, FenOf(position)).empty(); }

bool PlayMoveText(Position& p, const std::string& text) {
    if (text.size() != 4 && text.size() != 5) return false;
    const int from = SquareAt(text, 0), to = SquareAt(text, 2);
    if (from == NoSquare || to == NoSquare || from == to) return false;
    char promotion = 0;
    if (text.size() == 5) {
        promotion = static_cast<char>(std::tolower(static_cast<unsigned char>(text[4])));
        if (std::strchr("qrbn", promotion) == nullptr || promotion == '\0') return false;
    }
    const char piece = p.board[from];
    if (piece == EmptySquare || IsWhitePiece(piece) != p.whiteToMove) return false;
    const bool white = p.whiteToMove;
    const int lastRank = white ? 7 : 0;
    const bool promoting = IsPawn(piece) && RankOf(to) == lastRank;
    if (promoting && promotion == 0) promotion = 'q';
    if (!promoting && promotion != 0) return false;

    // En passant and double steps are checked here: the engine's generators
    // leave out en passant, and the engine's own pawn never makes a double
    // step that an enemy pawn beside it could take in passing, while the
    // GUI's moves may. The move must have its shape, and the mover's king
    // must not be attacked afterwards (the set-up refuses a position whose
    // side not to move is in check).
    const int forward = white ? Files : -Files;
    const bool enPassant = IsPawn(piece) && to == p.enPassant && p.board[to] == EmptySquare &&
                           to == from + forward + (FileOf(to) - FileOf(from)) &&
                           std::abs(FileOf(to) - FileOf(from)) == 1;
    const bool doubleStep = IsPawn(piece) && RankOf(from) == (white ? 1 : 6) &&
                            to == from + 2 * forward && p.board[from + forward] == EmptySquare &&
                            p.board[to] == EmptySquare;
    if (enPassant || doubleStep) {
        Position after = p;
        MakeMove(after, from, to, 0);
        if (!SetUpForEngine(after)) return false;
        p = after;
        return true;
    }

    if (!SetUpForEngine(p)) return false;
    const int last = PrepareRoot();
    Move engineMove{EngineCell(from, white), EngineCell(to, white)};
    if (IsKing(piece) && std::abs(FileOf(to) - FileOf(from)) == 2) {
        int right = NoSquare;
        for (int r = 0; r < 4; ++r)
            if (KingStart[r] == from && KingTarget[r] == to && (r < BlackShort) == white) right = r;
        if (right == NoSquare || !p.castling[right]) return false;
        engineMove = Move{EngineCastling[right], EngineCastling[right]};
    }
    if (!RootListHolds(last, engineMove)) return false;
    MakeMove(p, from, to, promotion);
    return true;
}

std::string MoveTextOf(const Position& p, Move move) { return MoveTextIn(p, move, p.whiteToMove); }

std::string LineTextOf(const Position& root, const Move* moves, int count) {
    Position p = root;
    std::string line;
    for (int k = 0; k < count; ++k) {
        // Every move of the line is engine-relative to the root's side.
        const std::string text = MoveTextIn(p, moves[k], root.whiteToMove);
        if (text.empty()) break;
        const bool mover = p.whiteToMove;
        MakeMove(p, SquareAt(text, 0), SquareAt(text, 2), text.size() == 5 ? 'q' : 0);
        if (KingAttacked(p.board, mover)) break;
        if (!line.empty()) line += ' ';
        line += text;
    }
    return line;
}

EnginePlacement EnginePlacementOf(const Placement& board, bool engineWhite) {
    EnginePlacement out{};
    for (int sq = 0; sq < BoardSquares; ++sq) {
        const char c = board[sq];
        int code = Empty;
        if (c != EmptySquare) {
            const bool own = IsWhitePiece(c) == engineWhite;
            switch (std::tolower(static_cast<unsigned char>(c))) {
            case 'p': code = own ? OwnPawn : OppPawn; break;
            case 'n': code = own ? OwnKnight : OppKnight; break;
            case 'b': code = own ? OwnBishop : OppBishop; break;
            case 'r': code = own ? OwnRook : OppRook; break;
            case 'q': code = own ? OwnQueen : OppQueen; break;
            default: code = own ? OwnKing : OppKing; break;
            }
        }
        out[sq] = code;
    }
    return out;
}

bool BoardEquals(const EnginePlacement& placement, bool engineWhite) {
    for (int sq = 0; sq < BoardSquares; ++sq)
        if (Pos.Board[EngineCell(sq, engineWhite)] != placement[sq]) return false;
    return true;
}

}  // namespace tess::uci
