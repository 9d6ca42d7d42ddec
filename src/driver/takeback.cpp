// Taking back a move pair: the board is rebuilt from a stored signature.

#include "driver/game.hpp"

#include <cstdio>

#include "board/board.hpp"
#include "board/movetext.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"

namespace tess {

void ConsoleGame::TakeBack() {
    if (GameSignatures.Count() < 2) {
        std::printf("couldn't undo a move - at start of game\n");
        return;
    }
    GameSignatures.DropNewest(1);
    Clock.TimeBank = 0;
    SetUpFromSignature(GamePosition, GameSignatures.Entry(GameSignatures.Count()));
    --EngineMoveCount;
    // With the engine as White the user's move of the current pair was taken
    // back too; the record must show it as not yet made.
    if (GamePosition.EngineColor == 1 && EngineMoveCount >= 1)
        UserMoveHistory[EngineMoveCount][0] = '\0';
    BuildOppMoveList(GamePosition, GameMoveStack());
}

}  // namespace tess
