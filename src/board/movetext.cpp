// Moves as text, a move applied from its text, the opponent's move list and
// position signatures.
#include "board/movetext.hpp"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "board/movegen.hpp"

namespace tess {

namespace {

// Characters of a text that reading a move ever looks at ("o-o-o", "e2e4q").
constexpr int ReadChars = 7;
// Coordinate squares: file + 10 * rank - 566 maps "a1" to 21 (engine White);
// 685 - 10 * rank - file is the same square turned (engine Black).
constexpr int WhiteSquareBase = -566;
constexpr int BlackSquareBase = 685;
constexpr int RankWeight = 10;
// A piece's signature letter is its code plus this.
constexpr int SignatureLetterBase = 64;

constexpr const char* QueenSideForms[] = {"ooo", "o-o-o", "OOO", "O-O-O"};
constexpr const char* KingSideForms[] = {"oo", "o-o", "OO", "O-O"};
constexpr int OppCastlingCodes[] = {OppCastleBlackShort, OppCastleBlackLong, OppCastleWhiteShort,
                                    OppCastleWhiteLong};

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool StartsWithAny(const char* text, const char* const* forms, int count) {
    for (int i = 0; i < count; ++i) {
        if (StartsWith(text, forms[i])) return true;
    }
    return false;
}

bool IsCell(int square) { return square >= 0 && square < BoardCells; }

// Writes file and rank of a playing cell as seen by the engine of color.
void WriteSquare(int cell, int color, char* out) {
    const int tens = cell / 10;
    const int units = cell % 10;
    if (color == 1) {
        out[0] = static_cast<char>('a' + (units - 1));
        out[1] = static_cast<char>('1' + (tens - 2));
    } else {
        out[0] = static_cast<char>('h' - (units - 1));
        out[1] = static_cast<char>('8' - (tens - 2));
    }
}

// The king's move of a castling code, written in the orientation of the
// games the code belongs to, so its text does not depend on EngineColor.
void WriteCastling(int code, char* out) {
    const Castling c = CastlingOf(code);
    WriteSquare(c.kingFrom, c.engineColor, out);
    WriteSquare(c.kingTo, c.engineColor, out + 2);
    out[4] = '\0';
}

// 1 when code appears as the from value of an entry of OppMoveList.
bool IsListedCastling(const Position& pos, int code) {
    for (int i = 0; i < pos.OppMoveCount; ++i) {
        if (pos.OppMoveList[i].from == code) return true;
    }
    return false;
}

int SquareFromText(const Position& pos, char file, char rank) {
    const int f = static_cast<signed char>(file);
    const int r = static_cast<signed char>(rank);
    if (pos.EngineColor == 1) return f + RankWeight * r + WhiteSquareBase;
    return BlackSquareBase - RankWeight * r - f;
}

int PromotionPieceFor(char letter) {
    switch (letter) {
    case 'r':
    case 'R': return OppRook;
    case 'b':
    case 'B': return OppBishop;
    case 'n':
    case 'N': return OppKnight;
    default: return OppQueen;
    }
}

// Moves king and rook of a castling move on the board alone.
void MoveCastlingPieces(Position& pos, const Castling& c, int king, int rook) {
    pos.Board[c.rookFrom] = Empty;
    pos.Board[c.kingFrom] = Empty;
    pos.Board[c.kingTo] = king;
    pos.Board[c.rookTo] = rook;
}

// True when the opponent's king and rook of code stand at home with every
// cell between them empty. No castling right and no attacked cell counts.
bool OppCastlingOpen(const Position& pos, int code) {
    const Castling c = CastlingOf(code);
    return pos.Board[c.kingFrom] == OppKing && pos.Board[c.rookFrom] == OppRook &&
           IsCastlingPathEmpty(pos, code);
}

}  // namespace

MoveText MoveToText(const Position& pos, int from, int to) {
    MoveText m;
    if (from == 0) {
        std::strcpy(m.text, "?");
    } else if (IsOppCastling(from) || IsEngineCastling(from)) {
        WriteCastling(from, m.text);
    } else {
        WriteSquare(from, pos.EngineColor, m.text);
        WriteSquare(to, pos.EngineColor, m.text + 2);
        m.text[4] = '\0';
    }
    return m;
}

std::string MoveListText(const Position& pos, const std::vector<Move>& moves,
                         std::size_t maxMoves) {
    std::string text;
    for (std::size_t k = 0; k < moves.size() && k < maxMoves && moves[k].from != 0; ++k) {
        text += MoveToText(pos, moves[k].from, moves[k].to).c_str();
        text += ' ';
    }
    return text;
}

void ReadMoveText(Position& pos, const char* line, int& from, int& to) {
    while (*line == ' ') ++line;
    // Only the first few characters matter; beyond the text they read 0.
    char text[ReadChars + 1] = {};
    std::strncpy(text, line, ReadChars);

    // The king's two-square move of a listed castling is read as the
    // castling form of its wing (and the rest of the text is dropped).
    for (const int code : OppCastlingCodes) {
        char kingMove[8];
        WriteCastling(code, kingMove);
        if (std::strncmp(text, kingMove, 4) == 0 && IsListedCastling(pos, code)) {
            std::memset(text, 0, sizeof text);
            std::strcpy(text, CastlingOf(code).kingSide ? "oo" : "ooo");
            break;
        }
    }
    // The queen-side forms first, so that "O-O-O" never counts as "O-O".
    if (StartsWithAny(text, QueenSideForms, static_cast<int>(std::size(QueenSideForms)))) {
        from = to = pos.EngineColor == 2 ? OppCastleWhiteLong : OppCastleBlackLong;
        return;
    }
    if (StartsWithAny(text, KingSideForms, static_cast<int>(std::size(KingSideForms)))) {
        from = to = pos.EngineColor == 2 ? OppCastleWhiteShort : OppCastleBlackShort;
        return;
    }

    pos.OppPromotionPiece = OppQueen;
    if (std::strlen(text) < 4) {
        // Too short to name two squares: no move.
        from = to = 0;
        return;
    }
    from = SquareFromText(pos, text[0], text[1]);
    to = SquareFromText(pos, text[2], text[3]);
    pos.OppPromotionPiece = PromotionPieceFor(text[4]);
}

void ApplyUserMove(Position& pos, int from, int to) {
    // Promotions read the cell named by from, also for castling codes: those
    // cells lie outside the playing area and never hold a pawn.
    if (IsCell(from) && pos.Board[from] == OppPawn && to < OppPromotionBelow) {
        pos.Board[from] = pos.OppPromotionPiece;
    }
    if (IsCell(from) && pos.Board[from] == OwnPawn && to > OwnPromotionAbove)
        pos.Board[from] = OwnQueen;

    if (IsOppCastling(from)) {
        MoveCastlingPieces(pos, CastlingOf(from), OppKing, OppRook);
    } else if (IsEngineCastling(from)) {
        // Only the book compiler replays engine castling here.
        MoveCastlingPieces(pos, CastlingOf(from), OwnKing, OwnRook);
        pos.EngineMayCastle = 0;
    } else if (IsCell(from) && IsCell(to)) {
        pos.Board[to] = pos.Board[from];
        pos.Board[from] = Empty;
    }
}

void BuildOppMoveList(Position& pos, MoveStack& ms) {
    BuildPieceLists(pos);
    GenOppMoves(pos, ms);
    pos.OppMoveCount = 0;
    for (int slot = ms.Ply * PlySlots;
         slot <= ms.OppMoveIndex && pos.OppMoveCount < OppMoveListSize; ++slot) {
        pos.OppMoveList[pos.OppMoveCount++] = Move{ms.MoveFrom[slot], ms.MoveTo[slot]};
    }
    auto addCastling = [&](int code) {
        if (OppCastlingOpen(pos, code) && pos.OppMoveCount < OppMoveListSize) {
            pos.OppMoveList[pos.OppMoveCount++] = Move{code, code};
        }
    };
    // A king on its Black home cell lists the short castling first; one on
    // its White home cell the long one.
    if (pos.Board[CastlingOf(OppCastleBlackShort).kingFrom] == OppKing) {
        addCastling(OppCastleBlackShort);
        addCastling(OppCastleBlackLong);
    } else if (pos.Board[CastlingOf(OppCastleWhiteShort).kingFrom] == OppKing) {
        addCastling(OppCastleWhiteLong);
        addCastling(OppCastleWhiteShort);
    }
}

bool IsListedOppMove(const Position& pos, Move move) {
    for (int i = 0; i < pos.OppMoveCount; ++i) {
        if (pos.OppMoveList[i] == move) return true;
    }
    return false;
}

void PositionSignature(const Position& pos, char* out) {
    int length = 0;
    out[length++] = '%';
    int previous = 0;
    for (int cell = FirstPlayingCell; cell <= LastPlayingCell; ++cell) {
        const int code = pos.Board[cell];
        if (code == Empty || code == OffBoard) continue;
        // 32 pieces need at most 74 characters; the bound only guards the
        // buffer against a board no game can reach.
        const int room = SignatureSize - length;
        const int written =
            std::snprintf(out + length, static_cast<std::size_t>(room), "%d%c", cell - previous,
                          static_cast<char>(code + SignatureLetterBase));
        if (written >= room) break;
        length += written;
        previous = cell;
    }
    out[length] = '\0';
}

void SetUpFromSignature(Position& pos, const char* signature) {
    for (int cell = FirstPlayingCell; cell <= LastPlayingCell; ++cell) {
        if (pos.Board[cell] != OffBoard) pos.Board[cell] = Empty;
    }
    // Each distance (one or two digits) moves the current cell on, each
    // letter puts its piece there.
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    int cell = 0;
    for (const char* p = signature + 1; *p != '\0'; ++p) {
        if (isDigit(*p)) {
            int distance = *p - '0';
            if (isDigit(p[1])) distance = distance * 10 + (*++p - '0');
            cell += distance;
        } else if (cell >= FirstPlayingCell && cell <= LastPlayingCell) {
            pos.Board[cell] = *p - SignatureLetterBase;
        }
    }
}

}  // namespace tess
