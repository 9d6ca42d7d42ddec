// The game record "chess.txt": tag lines, then one line per move pair.

#include "driver/game.hpp"

#include <cstdio>

#include "board/board.hpp"
#include "board/version.hpp"
#include "search/state.hpp"

namespace tess {

namespace {

constexpr const char* RecordFileName = "chess.txt";

}  // namespace

void ConsoleGame::WriteGameRecord() {
    std::FILE* file = std::fopen(RecordFileName, "w");
    if (file == nullptr) {
        std::fprintf(stderr, "Couldn't open file \"chess.txt\" for writing!\n");
        EndProgram();
    }
    const bool engineWhite = GamePosition.EngineColor == 1;
    std::fprintf(file, "[Event \"\"]\n");
    std::fprintf(file, "[Site  \"\"]\n");
    std::fprintf(file, "[Date \"\"]\n");
    if (engineWhite) {
        std::fprintf(file, "[White \"Tessaline v%s\"]\n", EngineVersion);
        std::fprintf(file, "[Black \"\"]\n");
    } else {
        std::fprintf(file, "[White \"\"]\n");
        std::fprintf(file, "[Black \"Tessaline v%s\"]\n", EngineVersion);
    }
    std::fprintf(file, "[Result \"\"]\n");

    // Pairs played so far: the engine's moves, without the temporary raise
    // of the count while it thinks on the user's time.
    int pairs = EngineMoveCount - PonderCountRaise;
    if (pairs > HistoryEntries - 1) pairs = HistoryEntries - 1;
    for (int i = 1; i <= pairs; ++i) {
        const char* engineText = EngineMoveHistory[i].data();
        const char* userText = UserMoveHistory[i].data();
        std::fprintf(file, "%d. %s %s\n", i, engineWhite ? engineText : userText,
                     engineWhite ? userText : engineText);
    }
    std::fclose(file);
    EndProgram();
}

}  // namespace tess
