/*
 * Converts between FEN text and an engine-relative position, in which the side to move owns the
 * Own codes and the board is turned for Black. The strict reader checks the fields, fills the
 * board and the game's facts, then builds the piece lists before testing for check and computing
 * the keys. The lenient reader normalises the text, runs the strict one on a local position and
 * prunes rights the board contradicts. Writing goes back through real squares, so the turned board
 * never shows in the text.
 */
#include "board/fen.hpp"

#include <sstream>
#include <vector>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/gamemove.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"

namespace tess {

namespace {

constexpr int MaxPiecesPerSide = 16;

// Engine-relative code of a FEN letter, given which colour the engine plays.
int CodeOf(char letter, bool engineIsWhite) {
    const bool white = letter >= 'A' && letter <= 'Z';
    // With the engine as Black, 'n' gives white false, which equals engineIsWhite, so it becomes
    // OwnKnight; 'N' becomes OppKnight.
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
    // Nine digits at most keep the value (up to 999999999) inside a 32-bit int, so the later
    // std::stoi cannot throw. A sign is rejected too.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsCastlingField(const std::string& s) {
    if (s == "-") return true;
    // Order and repeats are not checked: "qK" and "KK" both pass, since later code only searches
    // for each letter.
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
    // The whole array becomes frame first, then the 64 playing cells are opened, from 21 (a1) to
    // 98 (h8) before any turning.
    pos.Board.fill(OffBoard);
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) pos.Board[10 * (r + 2) + f + 1] = Empty;
    pos.Board[CastleWhiteShort] = Empty;
    pos.Board[CastleBlackShort] = Empty;

    // FEN lists rank 8 first, so rank counts down from 7 while file counts up.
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
            // Must come before the write: file 8 would land in column 9, which is frame.
            if (file >= 8) return "a rank holds more than 8 squares";
            // Tests the real rank, before the cell is turned, so one condition serves both
            // colours.
            if ((code == OwnPawn || code == OppPawn) && (rank == 0 || rank == 7))
                return "a pawn stands on the first or last rank";
            int cell = 10 * (rank + 2) + file + 1;
            // Turns the board by half a circle, the same mapping as CellOfSquare: e8 is cell 95
            // and becomes 24 when the engine plays Black.
            if (!engineIsWhite) cell = 119 - cell;
            pos.Board[cell] = code;
            if (code == OwnKing) ++ownKings;
            if (code == OppKing) ++oppKings;
            (IsOwn(code) ? ownCount : oppCount)++;
            ++file;
        }
    }
    // No slash follows the last rank, so its length is checked here rather than in the loop.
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
    // The letter order KQkq is also the index order of CastlingRights and of GameCastlingOf, so
    // all of them must change together.
    for (int right = 0; right < 4; ++right)
        pos.CastlingRights[right] = castling.find("KQkq"[right]) != std::string::npos;
    pos.EnPassantCell = 0;
    // "e3" gives square 2 * 8 + 4 = 20, which is cell 45 for White and 74 for Black.
    if (fields.size() > 3 && fields[3] != "-")
        pos.EnPassantCell =
            CellOfSquare((fields[3][1] - '1') * 8 + (fields[3][0] - 'a'), pos.EngineColor);
    pos.HalfmoveClock = fields.size() > 4 ? std::stoi(fields[4]) : 0;
    pos.FullmoveNumber = fields.size() > 5 ? std::stoi(fields[5]) : 1;

    // The lists come first because OppKingSquare, read by the next check, is not assigned directly
    // in this function.
    BuildPieceLists(pos);
    if (OwnCanCapture(pos, pos.OppKingSquare)) return "the side not to move is in check";
    ComputeHashKeys(pos);
    return "";
}

namespace {

// The castling rights whose king and rook stand on their squares.
void DropImpossibleRights(Position& pos) {
    for (int right = 0; right < 4; ++right) {
        const GameCastling c = GameCastlingOf(right);
        const int kingCell = CellOfSquare(c.kingFrom, pos.EngineColor);
        const int rookCell = CellOfSquare(c.rookFrom, pos.EngineColor);
        // The right's colour is a real one, so it decides whether Own or Opp codes are expected on
        // the two cells.
        const bool engines = c.color == pos.EngineColor;
        if (pos.Board[kingCell] != (engines ? OwnKing : OppKing) ||
            pos.Board[rookCell] != (engines ? OwnRook : OppRook))
            pos.CastlingRights[right] = false;
    }
}

// The en-passant cell only where an opponent pawn has just passed it by a
// double step (the engine is to move: opponent pawns move down the board).
void DropImpossibleEnPassant(Position& pos) {
    const int cell = pos.EnPassantCell;
    if (cell == 0) return;
    const bool passedRank = cell / 10 == 7;  // the sixth rank seen from the mover
    // For cell 75 the pawn must stand on 65, with 75 and its start cell 85 empty. Whether a pawn
    // could actually capture there is not tested.
    if (!passedRank || pos.Board[cell - 10] != OppPawn || pos.Board[cell] != Empty ||
        pos.Board[cell + 10] != Empty)
        pos.EnPassantCell = 0;
}

bool IsSquareText(const std::string& s) {
    return s.size() == 2 && s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8';
}

// Indexed by piece code, so it must stay in step with the codes. Letters are upper case for both
// sides; PieceLetterAt picks the case.
constexpr char FenLetter[32] = {0,   0,   0,   0,   0, 0, 0,   0,   0,   'R', 'N',
                                'B', 'Q', 'K', 'P', 0, 0, 'P', 'R', 'N', 'B', 'Q',
                                'K', 0,   0,   0,   0, 0, 0,   0,   0,   0};

}  // namespace

std::string SetUpGameFromFen(Position& out, const std::string& fen) {
    std::istringstream in(fen);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    // Any square is taken as the en-passant field; one no pawn can have
    // passed is dropped below (the strict reader wants rank 3 or 6).
    std::string enPassant = "-";
    if (fields.size() > 3 && fields[3] != "-") {
        if (!IsSquareText(fields[3])) return "bad en-passant field";
        enPassant = fields[3];
        // A square such as "e4" becomes "-" so that the strict reader accepts the rest of the FEN.
        if (fields[3][1] != '3' && fields[3][1] != '6') fields[3] = "-";
    }
    std::string text;
    for (const std::string& f : fields) text += (text.empty() ? "" : " ") + f;
    // Work is done on a local position because the strict reader may fail after changing its
    // argument.
    Position pos;
    const std::string error = SetUpFromFen(pos, text);
    if (!error.empty()) return error;
    DropImpossibleRights(pos);
    DropImpossibleEnPassant(pos);
    const int color = pos.EngineColor;
    // Recomputed because the strict reader set it from the letters alone, and the pruning may have
    // cleared both of the engine's rights.
    pos.EngineMayCastle = pos.CastlingRights[color == 1 ? WhiteKingSide : BlackKingSide] ||
                          pos.CastlingRights[color == 1 ? WhiteQueenSide : BlackQueenSide];
    // The counter check lets "0" through, so it is raised here.
    if (pos.FullmoveNumber < 1) pos.FullmoveNumber = 1;
    out = pos;
    return "";
}

char PieceLetterAt(const Position& pos, int square) {
    const int code = pos.Board[CellOfSquare(square, pos.EngineColor)];
    if (code == Empty || code == OffBoard || code >= 32 || FenLetter[code] == 0) return 0;
    // Reverses CodeOf: an Own piece is White exactly when the engine is.
    const bool white = IsOwn(code) == (pos.EngineColor == 1);
    return white ? FenLetter[code] : static_cast<char>(FenLetter[code] | 0x20);
}

std::string PlacementField(const Position& pos) {
    std::string field;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char letter = PieceLetterAt(pos, rank * 8 + file);
            if (letter == 0) {
                ++empty;
                continue;
            }
            // A run of empty squares is written before the piece that ends it; a run reaching the
            // h-file is written after the loop. It never exceeds 8, so one digit is enough.
            if (empty > 0) field += static_cast<char>('0' + empty);
            empty = 0;
            field += letter;
        }
        if (empty > 0) field += static_cast<char>('0' + empty);
        if (rank > 0) field += '/';
    }
    return field;
}

std::string WriteFen(const Position& pos) {
    const bool engineWhite = pos.EngineColor == 1;
    std::string fen = PlacementField(pos);
    fen += engineWhite ? " w " : " b ";
    std::string rights;
    for (int right = 0; right < 4; ++right)
        if (pos.CastlingRights[right]) rights += "KQkq"[right];
    fen += rights.empty() ? "-" : rights;
    fen += ' ';
    // Cell 74 with Black to move turns back to 45, which is written as "e3".
    fen +=
        pos.EnPassantCell == 0 ? "-" : SquareText(SquareOfCell(pos.EnPassantCell, pos.EngineColor));
    fen += ' ' + std::to_string(pos.HalfmoveClock) + ' ' + std::to_string(pos.FullmoveNumber);
    return fen;
}

}  // namespace tess
