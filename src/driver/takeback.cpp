// Taking back a move pair: the board is rebuilt from a stored signature.
#include "driver/takeback.hpp"

#include <cstdio>

#include "board/board.hpp"
#include "board/movetext.hpp"
#include "driver/game.hpp"
#include "driver/history.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"

namespace tess {

void TakeBack() {
    --SignatureCount;
    if (SignatureCount < 1) {
        ++SignatureCount;
        std::printf("couldn't undo a move - at start of game\n");
        return;
    }
    TimeBank = 0;
    SetUpFromSignature(Pos, SignatureHistory[SignatureCount].data());
    --EngineMoveCount;
    // With the engine as White the user's move of the current pair was taken
    // back too; the record must show it as not yet made.
    if (Pos.EngineColor == 1 && EngineMoveCount >= 1) UserMoveHistory[EngineMoveCount][0] = '\0';
    BuildOppMoveList(Pos, Stack);
}

}  // namespace tess
