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

// The text handed out by MoveToText, private to this file and valid until
// the next call.
char MoveTextBuffer[8];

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
bool IsListedCastling(int code) {
    for (int i = 0; i < OppMoveCount; ++i) {
        if (OppMoveList[i].from == code) return true;
    }
    return false;
}

int SquareFromText(char file, char rank) {
    const int f = static_cast<signed char>(file);
    const int r = static_cast<signed char>(rank);
    if (EngineColor == 1) return f + RankWeight * r + WhiteSquareBase;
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
void MoveCastlingPieces(const Castling& c, int king, int rook) {
    Board[c.rookFrom] = Empty;
    Board[c.kingFrom] = Empty;
    Board[c.kingTo] = king;
    Board[c.rookTo] = rook;
}

// True when the opponent's king and rook of code stand at home with every
// cell between them empty. No castling right and no attacked cell counts.
bool OppCastlingOpen(int code) {
    const Castling c = CastlingOf(code);
    return Board[c.kingFrom] == OppKing && Board[c.rookFrom] == OppRook &&
           IsCastlingPathEmpty(code);
}

}  // namespace

const char* MoveToText(int from, int to) {
    if (from == 0) {
        std::strcpy(MoveTextBuffer, "?");
    } else if (IsOppCastling(from) || IsEngineCastling(from)) {
        WriteCastling(from, MoveTextBuffer);
    } else {
        WriteSquare(from, EngineColor, MoveTextBuffer);
        WriteSquare(to, EngineColor, MoveTextBuffer + 2);
        MoveTextBuffer[4] = '\0';
    }
    return MoveTextBuffer;
}

void ReadMoveText(const char* line, int& from, int& to) {
    while (*line == ' ') ++line;
    // Only the first few characters matter; beyond the text they read 0.
    char text[ReadChars + 1] = {};
    std::strncpy(text, line, ReadChars);

    // The king's two-square move of a listed castling is read as the
    // castling form of its wing (and the rest of the text is dropped).
    for (const int code : OppCastlingCodes) {
        char kingMove[8];
        WriteCastling(code, kingMove);
        if (std::strncmp(text, kingMove, 4) == 0 && IsListedCastling(code)) {
            std::memset(text, 0, sizeof text);
            std::strcpy(text, CastlingOf(code).kingSide ? "oo" : "ooo");
            break;
        }
    }
    // The queen-side forms first, so that "O-O-O" never counts as "O-O".
    if (StartsWithAny(text, QueenSideForms, static_cast<int>(std::size(QueenSideForms)))) {
        from = to = EngineColor == 2 ? OppCastleWhiteLong : OppCastleBlackLong;
        return;
    }
    if (StartsWithAny(text, KingSideForms, static_cast<int>(std::size(KingSideForms)))) {
        from = to = EngineColor == 2 ? OppCastleWhiteShort : OppCastleBlackShort;
        return;
    }

    OppPromotionPiece = OppQueen;
    if (std::strlen(text) < 4) {
        // Too short to name two squares: no move.
        from = to = 0;
        return;
    }
    from = SquareFromText(text[0], text[1]);
    to = SquareFromText(text[2], text[3]);
    OppPromotionPiece = PromotionPieceFor(text[4]);
}

void ApplyUserMove(int from, int to) {
    // Promotions read the cell named by from, also for castling codes: those
    // cells lie outside the playing area and never hold a pawn.
    if (IsCell(from) && Board[from] == OppPawn && to < OppPromotionBelow) {
        Board[from] = OppPromotionPiece;
    }
    if (IsCell(from) && Board[from] == OwnPawn && to > OwnPromotionAbove) Board[from] = OwnQueen;

    if (IsOppCastling(from)) {
        MoveCastlingPieces(CastlingOf(from), OppKing, OppRook);
    } else if (IsEngineCastling(from)) {
        // Only the book compiler replays engine castling here.
        MoveCastlingPieces(CastlingOf(from), OwnKing, OwnRook);
        EngineMayCastle = 0;
    } else if (IsCell(from) && IsCell(to)) {
        Board[to] = Board[from];
        Board[from] = Empty;
    }
}

void BuildOppMoveList() {
    BuildPieceLists();
    GenOppMoves();
    OppMoveCount = 0;
    for (int slot = Ply * PlySlots; slot <= OppMoveIndex && OppMoveCount < OppMoveListSize;
         ++slot) {
        OppMoveList[OppMoveCount++] = Move{MoveFrom[slot], MoveTo[slot]};
    }
    auto addCastling = [](int code) {
        if (OppCastlingOpen(code) && OppMoveCount < OppMoveListSize) {
            OppMoveList[OppMoveCount++] = Move{code, code};
        }
    };
    // A king on its Black home cell lists the short castling first; one on
    // its White home cell the long one.
    if (Board[CastlingOf(OppCastleBlackShort).kingFrom] == OppKing) {
        addCastling(OppCastleBlackShort);
        addCastling(OppCastleBlackLong);
    } else if (Board[CastlingOf(OppCastleWhiteShort).kingFrom] == OppKing) {
        addCastling(OppCastleWhiteLong);
        addCastling(OppCastleWhiteShort);
    }
}

bool IsListedOppMove(Move move) {
    for (int i = 0; i < OppMoveCount; ++i) {
        if (OppMoveList[i] == move) return true;
    }
    return false;
}

void PositionSignature(char* out) {
    int length = 0;
    out[length++] = '%';
    int previous = 0;
    for (int cell = FirstPlayingCell; cell <= LastPlayingCell; ++cell) {
        const int code = Board[cell];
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

void SetUpFromSignature(const char* signature) {
    for (int cell = FirstPlayingCell; cell <= LastPlayingCell; ++cell) {
        if (Board[cell] != OffBoard) Board[cell] = Empty;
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
            Board[cell] = *p - SignatureLetterBase;
        }
    }
}

void ResetMoveTextState() {
    OppMoveList.fill(Move{});
    OppMoveCount = 0;
}

}  // namespace tess
