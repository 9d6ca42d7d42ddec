// Reading the user's moves and commands.
#include "driver/input.hpp"

#include <cstdio>
#include <cstring>

#include "board/movetext.hpp"
#include "driver/diagram.hpp"
#include "driver/game.hpp"
#include "search/state.hpp"

namespace tess {

namespace {

// Characters of a line that the command words are looked for in.
constexpr int CommandChars = 7;

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void PrintHelp() {
    std::printf("\nEnter moves in algebraic notation, e.g e2e4\n");
    std::printf("For kingside castling, enter O-O\n");
    std::printf("For queenside castling, enter O-O-O\n\n");
    std::printf("To quit game, enter exit. Tessaline will then write the\n");
    std::printf("current game into a file, \"chess.txt\", then exit\n");
}

}  // namespace

void ConsoleGame::ParseMoveText(const char* line, int& from, int& to) {
    while (*line == ' ') ++line;
    // The zero fill matters: strncpy adds no terminator when seven or more characters are copied,
    // so the eighth byte stays as the end of text.
    char text[CommandChars + 1] = {};
    std::strncpy(text, line, CommandChars);

    // Only the prefix counts, so "exit now" ends the game too; WriteGameRecord does not return.
    if (StartsWith(text, "exit") || StartsWith(text, "quit")) WriteGameRecord();
    if (StartsWith(text, "help")) {
        PrintHelp();
        // A zero from makes IsUserMoveLegal answer 0, so the command is not taken for a move.
        from = to = 0;
        return;
    }
    if (StartsWith(text, "board")) {
        // Searched in the whole line, since text cuts "board unicode" to "board u".
        const bool unicode = std::strstr(line, "unicode") != nullptr;
        std::fputs(BoardDiagram(UserTurnPosition(), UserFullmoveNumber(), unicode).c_str(), stdout);
        from = to = 0;
        return;
    }
    // No return here: the mode changes and the line still goes through ReadMoveText, which sets
    // from and to.
    if (StartsWith(text, "easy")) HardMode = 0;
    if (StartsWith(text, "hard")) HardMode = 1;
    ReadMoveText(GamePosition, line, from, to);
}

// Compares whole lines, so "Undo", " undo" or "undo 1" do not match.
bool IsTakeBackCommand(const char* line) {
    return std::strcmp(line, "undo") == 0 || std::strcmp(line, "UNDO") == 0 ||
           std::strcmp(line, "remove") == 0 || std::strcmp(line, "REMOVE") == 0;
}

int ConsoleGame::IsUserMoveLegal() {
    if (UserMove.from == 0) return 0;  // "help" and short lines give no move
    return IsListedOppMove(GamePosition, UserMove) ? 1 : 0;
}

}  // namespace tess
