// Fuzz target: the game's handling of the user's lines (parsing, legality,
// applying accepted moves, take-back) in positions reached by play.
#include <cstring>

#include "board/movetext.hpp"
#include "driver/history.hpp"
#include "driver/input.hpp"
#include "driver/takeback.hpp"
#include "fuzz_support.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"

namespace {

using namespace tess;

// The engine's side of the game: the first generated move that does not
// leave its king attacked, played on the board as the game loop plays it.
void PlayEngineMove() {
    BuildPieceLists(Pos);
    Stack.Ply = 1;
    NominalDepth = 2;
    GenOwnMoves(Pos, Stack);
    const int last = Stack.OwnMoveIndex;
    for (int i = PlySlots; i <= last; ++i) {
        const int from = Stack.MoveFrom[i], to = Stack.MoveTo[i];
        const int mover = Pos.Board[from], captured = Pos.Board[to];
        Pos.Board[to] = mover;
        Pos.Board[from] = Empty;
        BuildPieceLists(Pos);
        const bool legal = !IsAttackedByOpp(Pos, Stack, Pos.OwnKingSquare);
        Pos.Board[from] = mover;
        Pos.Board[to] = captured;
        BuildPieceLists(Pos);
        if (!legal) continue;
        Pos.Board[to] = (mover == OwnPawn && to > 90) ? OwnQueen : mover;
        Pos.Board[from] = Empty;
        ++EngineMoveCount;
        break;
    }
    BuildPieceLists(Pos);
    AppendSignature();
    BuildOppMoveList(Pos, Stack);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Prepare();
    if (size == 0) return 0;
    Pos.EngineColor = (data[0] & 1) ? 2 : 1;
    SetUpBoard(Pos);
    Pos.EngineMayCastle = 1;
    SignatureCount = 0;
    EngineMoveCount = 0;
    SearchState = 0;
    HardMode = 1;
    BuildPieceLists(Pos);
    if (Pos.EngineColor == 2) {
        BuildOppMoveList(Pos, Stack);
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
            ApplyUserMove(Pos, UserMove.from, UserMove.to);
            PlayEngineMove();
        }
    } catch (const tess::ProgramEnd&) {
    }
    return 0;
}
