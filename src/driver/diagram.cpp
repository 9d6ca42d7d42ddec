// The console's "board" command.
#include "driver/diagram.hpp"

#include <algorithm>

#include "board/fen.hpp"
#include "board/gamemove.hpp"
#include "driver/game.hpp"

namespace tess {

namespace {

// Chess symbols in the order of "KQRBNPkqrbnp".
constexpr const char* PieceLetters = "KQRBNPkqrbnp";
constexpr const char* PieceSymbols[] = {"\u2654", "\u2655", "\u2656", "\u2657",
                                        "\u2658", "\u2659", "\u265A", "\u265B",
                                        "\u265C", "\u265D", "\u265E", "\u265F"};

std::string PieceText(char letter, bool unicode) {
    if (letter == 0) return unicode ? "\u00B7" : ".";
    if (!unicode) return std::string(1, letter);
    for (int i = 0; PieceLetters[i] != '\0'; ++i)
        if (PieceLetters[i] == letter) return PieceSymbols[i];
    return std::string(1, letter);
}

// The castling field as far as the board shows it.
std::string CastlingField(const Position& pos) {
    std::string field;
    for (int right = 0; right < 4; ++right) {
        const GameCastling c = GameCastlingOf(right);
        const bool white = c.color == 1;
        if (PieceLetterAt(pos, c.kingFrom) != (white ? 'K' : 'k') ||
            PieceLetterAt(pos, c.rookFrom) != (white ? 'R' : 'r'))
            continue;
        if (c.color == pos.EngineColor && pos.EngineMayCastle != 1) continue;
        field += "KQkq"[right];
    }
    return field.empty() ? "-" : field;
}

}  // namespace

std::string BoardDiagram(const Position& pos, int fullmoveNumber, bool unicode) {
    // The user plays the colour the engine does not; their side is drawn at
    // the bottom.
    const bool userWhite = pos.EngineColor != 1;
    std::string text = "  +-----------------+\n";
    for (int row = 0; row < 8; ++row) {
        const int rank = userWhite ? 7 - row : row;
        text += static_cast<char>('1' + rank);
        text += " |";
        for (int column = 0; column < 8; ++column) {
            const int file = userWhite ? column : 7 - column;
            text += ' ' + PieceText(PieceLetterAt(pos, rank * 8 + file), unicode);
        }
        text += " |\n";
    }
    text += "  +-----------------+\n   ";
    for (int column = 0; column < 8; ++column) {
        text += ' ';
        text += static_cast<char>(userWhite ? 'a' + column : 'h' - column);
    }
    text += "\n";
    text += std::string(userWhite ? "White" : "Black") + " to move, move " +
            std::to_string(fullmoveNumber) + "\n";
    text += "FEN: " + PlacementField(pos) + (userWhite ? " w " : " b ") + CastlingField(pos) +
            " - 0 " + std::to_string(fullmoveNumber) + "\n";
    return text;
}

Position ConsoleGame::UserTurnPosition() const {
    Position pos = GamePosition;
    if (PonderCountRaise == 1 && PredictedReply.from != 0) {
        pos.Board[PredictedReply.from] = SavedFromCell;
        pos.Board[PredictedReply.to] = SavedToCell;
    }
    return pos;
}

int ConsoleGame::UserFullmoveNumber() const {
    // EngineMoveCount counts the engine's moves made (raised by one while
    // the engine thinks on the user's time). As White the engine has made
    // the move of the user's move number; as Black it has not.
    const int made = EngineMoveCount - PonderCountRaise;
    return GamePosition.EngineColor == 1 ? std::max(made, 1) : made + 1;
}

}  // namespace tess
