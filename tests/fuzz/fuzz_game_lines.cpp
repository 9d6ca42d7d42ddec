// Fuzz target: the game's handling of the user's lines (parsing, legality,
// applying accepted moves, take-back) in positions reached by play.
#include <cstring>

#include "board/movetext.hpp"
#include "driver/history.hpp"
#include "driver/input.hpp"
#include "driver/takeback.hpp"
#include "fuzz_support.hpp"
#include "search/limits.hpp"

namespace {

using namespace tess;

// The engine's side of the game: the first generated move that does not
// leave its king attacked, played on the board as the game loop plays it.
void PlayEngineMove() {
    BuildPieceLists();
    Ply = 1;
    NominalDepth = 2;
    GenOwnMoves();
    const int last = OwnMoveIndex;
    for (int i = PlySlots; i <= last; ++i) {
        const int from = MoveFrom[i], to = MoveTo[i];
        const int mover = Board[from], captured = Board[to];
        Board[to] = mover;
        Board[from] = Empty;
        BuildPieceLists();
        const bool legal = !IsAttackedByOpp(OwnKingSquare);
        Board[from] = mover;
        Board[to] = captured;
        BuildPieceLists();
        if (!legal) continue;
        Board[to] = (mover == OwnPawn && to > 90) ? OwnQueen : mover;
        Board[from] = Empty;
        ++EngineMoveCount;
        break;
    }
    BuildPieceLists();
    AppendSignature();
    BuildOppMoveList();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Prepare();
    if (size == 0) return 0;
    EngineColor = (data[0] & 1) ? 2 : 1;
    SetUpBoard();
    EngineMayCastle = 1;
    SignatureCount = 0;
    EngineMoveCount = 0;
    SearchState = 0;
    HardMode = 1;
    BuildPieceLists();
    if (EngineColor == 2) {
        BuildOppMoveList();
        AppendSignature();
    } else {
        PlayEngineMove();
    }
    fuzz::FeedInput(data + 1, size - 1);
    char line[LineChars + 1];
    try {
        for (int n = 0; n < 200 && ReadInputLine(line); ++n) {
            if (IsTakeBackCommand(line)) {
                TakeBack();
                continue;
            }
            ParseMoveText(line, UserMove.from, UserMove.to);
            if (!IsUserMoveLegal()) continue;
            ApplyUserMove(UserMove.from, UserMove.to);
            PlayEngineMove();
        }
    } catch (const tess::ProgramEnd&) {
    }
    return 0;
}
