#include "board/fen.hpp"

#include <sstream>
#include <vector>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"

namespace tess {

namespace {

constexpr int MaxPiecesPerSide = 16;

// Engine-relative code of a FEN letter, given which colour the engine plays.
int CodeOf(char letter, bool engineIsWhite) {
    const bool white = letter >= 'A' && letter <= 'Z';
    const bool own = white == engineIsWhite;
    switch (letter | 0x20) {
    case 'p': return own ? OwnPawn : OppPawn;
    case 'n': return own ? OwnKnight : OppKnight;
    case 'b': return own ? OwnBishop : OppBishop;
    case 'r': return own ? OwnRook : OppRook;
    case 'q': return own ? OwnQueen : OppQueen;
    case 'k': return own ? OwnKing : OppKing;
    default: return Empty;
    }
}

bool IsNumber(const std::string& s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsCastlingField(const std::string& s) {
    if (s == "-") return true;
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (c != 'K' && c != 'Q' && c != 'k' && c != 'q') return false;
    return true;
}

bool IsEnPassantField(const std::string& s) {
    return s == "-" ||
           (s.size() == 2 && s[0] >= 'a' && s[0] <= 'h' && (s[1] == '3' || s[1] == '6'));
}

}  // namespace

std::string SetUpFromFen(Position& pos, const std::string& fen) {
    std::istringstream in(fen);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    if (fields.size() < 2 || fields.size() > 6) return "a FEN needs 2 to 6 fields";
    const std::string& placement = fields[0];
    const std::string& side = fields[1];
    if (side != "w" && side != "b") return "side to move must be \"w\" or \"b\"";
    if (fields.size() > 2 && !IsCastlingField(fields[2])) return "bad castling field";
    if (fields.size() > 3 && !IsEnPassantField(fields[3])) return "bad en-passant field";
    for (std::size_t i = 4; i < fields.size(); ++i)
        if (!IsNumber(fields[i])) return "bad move counter";

    const bool engineIsWhite = side == "w";
    pos.EngineColor = engineIsWhite ? 1 : 2;
    pos.Board.fill(OffBoard);
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) pos.Board[10 * (r + 2) + f + 1] = Empty;
    pos.Board[CastleWhiteShort] = Empty;
    pos.Board[CastleBlackShort] = Empty;

    int rank = 7, file = 0;
    int ownKings = 0, oppKings = 0, ownCount = 0, oppCount = 0;
    for (char ch : placement) {
        if (ch == '/') {
            if (file != 8) return "a rank does not hold 8 squares";
            if (--rank < 0) return "more than 8 ranks";
            file = 0;
        } else if (ch >= '1' && ch <= '8') {
            file += ch - '0';
            if (file > 8) return "a rank holds more than 8 squares";
        } else {
            const int code = CodeOf(ch, engineIsWhite);
            if (code == Empty) {
                // Built in place: GCC 12 with link-time optimisation warns
                // falsely about the temporaries of a chain of operator+.
                std::string error = "unknown piece letter '";
                error += ch;
                error += '\'';
                return error;
            }
            if (file >= 8) return "a rank holds more than 8 squares";
            if ((code == OwnPawn || code == OppPawn) && (rank == 0 || rank == 7))
                return "a pawn stands on the first or last rank";
            int cell = 10 * (rank + 2) + file + 1;
            if (!engineIsWhite) cell = 119 - cell;
            pos.Board[cell] = code;
            if (code == OwnKing) ++ownKings;
            if (code == OppKing) ++oppKings;
            (IsOwn(code) ? ownCount : oppCount)++;
            ++file;
        }
    }
    if (rank != 0 || file != 8) return "the placement does not describe 8 ranks of 8 squares";
    if (ownKings != 1 || oppKings != 1) return "each side needs exactly one king";
    if (ownCount > MaxPiecesPerSide || oppCount > MaxPiecesPerSide)
        return "a side has more than 16 pieces";

    const std::string castling = fields.size() > 2 ? fields[2] : "-";
    const char shortRight = engineIsWhite ? 'K' : 'k';
    const char longRight = engineIsWhite ? 'Q' : 'q';
    pos.EngineMayCastle = castling.find(shortRight) != std::string::npos ||
                          castling.find(longRight) != std::string::npos;
    pos.OppPromotionPiece = OppQueen;

    BuildPieceLists(pos);
    if (OwnCanCapture(pos, pos.OppKingSquare)) return "the side not to move is in check";
    ComputeHashKeys(pos);
    return "";
}

}  // namespace tess
