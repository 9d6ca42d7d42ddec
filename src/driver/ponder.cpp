// Thinking on the user's time: the user's line read while the engine
// searches, and the ponder hit.

#include "driver/game.hpp"

#include <cstdio>

#include "board/board.hpp"
#include "board/movetext.hpp"
#include "driver/input.hpp"
#include "driver/linereader.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"

namespace tess {

namespace {

// Reads lines until one gives a legal move (true) or is a take-back command
// (false). The end of input leaves the game like "quit".
}  // namespace

bool ConsoleGame::ReadPonderLine() {
    char line[LineChars + 1];
    for (;;) {
        if (!ReadInputLine(line)) WriteGameRecord();
        if (line[0] == '\0' && PredictedReply.from != 0) {
            std::snprintf(line, sizeof line, "%s",
                          MoveToText(GamePosition, PredictedReply.from, PredictedReply.to).c_str());
            std::printf("You're playing %s? Ok..\n", line);
        }
        if (IsTakeBackCommand(line)) return false;
        ParseMoveText(line, UserMove.from, UserMove.to);
        if (IsUserMoveLegal()) return true;
        if (UserMove.from != 0) std::printf("Tess says: Illegal!!\n");
    }
}

int ConsoleGame::InputWaiting() {
    if (!GameEngine().OnOpponentsTime()) return 0;
    // "easy": no thinking ahead, the user's line is read at once.
    if (HardMode == 0) return 1;
    if (InputLineBuffered()) return 1;
    // A failing query counts as waiting input: the line is then read.
    return LineReaderReadiness() != 0 ? 1 : 0;
}

void ConsoleGame::CheckUserInput() {
    Engine& engine = GameEngine();
    if (InputWaiting() == 0 || engine.Stopping()) return;
    if (!ReadPonderLine()) {
        TakeBackPending = 1;
        engine.Stop();
        return;
    }
    // The game loop has raised EngineMoveCount by one for this search.
    const int pairCount = EngineMoveCount - 1;
    StoreUserMoveText(pairCount, MoveToText(GamePosition, UserMove.from, UserMove.to).c_str());
    if (UserMove == PredictedReply && GamePosition.OppPromotionPiece == OppQueen) {
        // Ponder hit: the running search becomes the engine's real search.
        // The user's reply to the last engine move the game allows ends it.
        if (pairCount >= MaxEngineMoves) EndProgram();
        EngineMoveCount += 1;
        // In easy mode the search has only just started: its time counts.
        Clock.CountPonderedTime = HardMode == 1;
        engine.PonderHit();
        std::printf("0 0 0 0 ?\n");
        return;
    }
    engine.Stop();  // another move: the game loop plays UserMove
}

}  // namespace tess
