// Reading the user's moves and commands; the opponent's legal-move list.
#include "driver/input.hpp"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "board/movegen.hpp"
#include "driver/game.hpp"
#include "driver/record.hpp"

namespace tess {

namespace {

// Characters of a line that parsing ever looks at ("o-o-o", "e2e4q").
constexpr int ParsedChars = 7;
// Coordinate squares: file + 10 * rank - 566 maps "a1" to 21 (engine White);
// 685 - 10 * rank - file is the same square turned (engine Black).
constexpr int WhiteSquareBase = -566;
constexpr int BlackSquareBase = 685;
constexpr int RankWeight = 10;
// Cells an opponent pawn promotes below, an engine pawn above.
constexpr int OppPromotionBelow = 29;
constexpr int OwnPromotionAbove = 90;

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool StartsWithAny(const char* text, const char* const* forms, int count) {
    for (int i = 0; i < count; ++i) {
        if (StartsWith(text, forms[i])) return true;
    }
    return false;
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
    case 'R':
        return OppRook;
    case 'b':
    case 'B':
        return OppBishop;
    case 'n':
    case 'N':
        return OppKnight;
    default:
        return OppQueen;
    }
}

void PrintHelp() {
    std::printf("\nEnter moves in algebraic notation, e.g e2e4\n");
    std::printf("For kingside castling, enter O-O\n");
    std::printf("For queenside castling, enter O-O-O\n\n");
    std::printf("To quit game, enter exit. Tessaline will then write the\n");
    std::printf("current game into a file, \"chess.txt\", then exit\n");
}

// King-move spellings of castling, tried in this order; each counts only
// while its castling code is in the opponent's list.
struct KingMoveCastling {
    const char* kingMove;
    int code;
    const char* castlingForm;
};
constexpr KingMoveCastling KingMoveSpellings[] = {
    {"e1c1", OppCastleWhiteLong, "ooo"},
    {"e1g1", OppCastleWhiteShort, "oo"},
    {"e8g8", OppCastleBlackShort, "oo"},
    {"e8c8", OppCastleBlackLong, "ooo"},
};
constexpr const char* QueenSideForms[] = {"ooo", "o-o-o", "OOO", "O-O-O"};
constexpr const char* KingSideForms[] = {"oo", "o-o", "OO", "O-O"};
constexpr const char* CommandWords[] = {"exit", "quit", "help", "easy", "hard"};

// The engine castling move whose cells the opponent code's table mirrors:
// starting cells of king and rook, then their destinations.
struct CastlingCells {
    int kingFrom, rookFrom, kingTo, rookTo;
};
constexpr CastlingCells OppCastlingCells[] = {
    {0, 0, 0, 0},      // unused
    {95, 98, 97, 96},  // 1: e8g8
    {95, 91, 93, 94},  // 2: e8c8
    {94, 91, 92, 93},  // 3: e1g1
    {94, 98, 96, 95},  // 4: e1c1
};
constexpr CastlingCells EngineCastlingCells[] = {
    {25, 28, 27, 26},  // 129: e1g1
    {25, 21, 23, 24},  // 130: e1c1
    {24, 21, 22, 23},  // 131: e8g8
    {24, 28, 26, 25},  // 132: e8c8
};

void MoveCastlingPieces(const CastlingCells& cells, int king, int rook) {
    Board[cells.rookFrom] = Empty;
    Board[cells.kingFrom] = Empty;
    Board[cells.kingTo] = king;
    Board[cells.rookTo] = rook;
}

bool IsCell(int square) {
    return square >= 0 && square < BoardCells;
}

}  // namespace

void ParseMoveText(const char* line, int& from, int& to, ParseMode mode) {
    while (*line == ' ') ++line;
    // Only the first few characters matter; beyond the text they read 0.
    char text[ParsedChars + 1] = {};
    std::strncpy(text, line, ParsedChars);

    if (mode == ParseMode::BookData) {
        // Book data is never a command.
        if (StartsWithAny(text, CommandWords, static_cast<int>(std::size(CommandWords)))) {
            from = to = 0;
            return;
        }
    } else {
        if (StartsWith(text, "exit") || StartsWith(text, "quit")) WriteGameRecord();
        if (StartsWith(text, "help")) {
            PrintHelp();
            from = to = 0;
            return;
        }
        if (StartsWith(text, "easy")) HardMode = 0;
        if (StartsWith(text, "hard")) HardMode = 1;
    }

    for (const KingMoveCastling& spelling : KingMoveSpellings) {
        if (std::strncmp(text, spelling.kingMove, 4) == 0 && IsListedCastling(spelling.code)) {
            std::memset(text, 0, sizeof text);
            std::strcpy(text, spelling.castlingForm);
            break;
        }
    }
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

bool IsTakeBackCommand(const char* line) {
    return std::strcmp(line, "undo") == 0 || std::strcmp(line, "UNDO") == 0 ||
           std::strcmp(line, "remove") == 0 || std::strcmp(line, "REMOVE") == 0;
}

void BuildOppMoveList() {
    BuildPieceLists();
    GenOppMoves();
    OppMoveCount = 0;
    for (int slot = Ply * PlySlots; slot <= OppMoveIndex && OppMoveCount < OppMoveListSize;
         ++slot) {
        OppMoveList[OppMoveCount++] = Move{MoveFrom[slot], MoveTo[slot]};
    }
    // The user may castle whenever king and rook stand at home with the
    // cells between them empty: no rights and no attacked cells are kept.
    auto addCastling = [](int code) {
        if (OppMoveCount < OppMoveListSize) OppMoveList[OppMoveCount++] = Move{code, code};
    };
    if (Board[95] == OppKing) {
        if (Board[98] == OppRook && Board[96] == Empty && Board[97] == Empty) {
            addCastling(OppCastleBlackShort);
        }
        if (Board[91] == OppRook && Board[92] == Empty && Board[93] == Empty &&
            Board[94] == Empty) {
            addCastling(OppCastleBlackLong);
        }
    } else if (Board[94] == OppKing) {
        if (Board[98] == OppRook && Board[95] == Empty && Board[96] == Empty &&
            Board[97] == Empty) {
            addCastling(OppCastleWhiteLong);
        }
        if (Board[91] == OppRook && Board[92] == Empty && Board[93] == Empty) {
            addCastling(OppCastleWhiteShort);
        }
    }
}

int IsUserMoveLegal() {
    if (UserMove.from == 0) return 0;  // "help" and short lines give no move
    for (int i = 0; i < OppMoveCount; ++i) {
        if (OppMoveList[i] == UserMove) return 1;
    }
    return 0;
}

void ApplyUserMove(int from, int to) {
    // Promotions read the cell named by from, also for castling codes: those
    // cells lie outside the playing area and never hold a pawn.
    if (IsCell(from) && Board[from] == OppPawn && to < OppPromotionBelow) {
        Board[from] = OppPromotionPiece;
    }
    if (IsCell(from) && Board[from] == OwnPawn && to > OwnPromotionAbove) Board[from] = OwnQueen;

    if (from >= OppCastleBlackShort && from <= OppCastleWhiteLong) {
        MoveCastlingPieces(OppCastlingCells[from], OppKing, OppRook);
    } else if (from >= CastleWhiteShort && from <= CastleBlackLong) {
        // Only the book compiler replays engine castling here.
        MoveCastlingPieces(EngineCastlingCells[from - CastleWhiteShort], OwnKing, OwnRook);
        EngineMayCastle = 0;
    } else if (IsCell(from) && IsCell(to)) {
        Board[to] = Board[from];
        Board[from] = Empty;
    }
}

}  // namespace tess
