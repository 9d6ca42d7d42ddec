// Fuzz target: the game's handling of the user's lines (parsing, legality,
// applying accepted moves, take-back) in positions reached by play.
#include <cstring>

#include "board/movetext.hpp"
#include "driver/input.hpp"
#include "fuzz_support.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"

namespace {

using namespace tess;

// The console game with a simple engine side.
class GameLines : public ConsoleGame {
  public:
    int Play(const std::uint8_t* data, std::size_t size);

  private:
    void PlayEngineMove();
};

// The engine's side of the game: the first generated move that does not
// leave its king attacked, played on the board as the game loop plays it.
void GameLines::PlayEngineMove() {
    BuildPieceLists(GamePosition);
    MoveStack& stack = GameMoveStack();
    stack.Ply = 1;
    GenOwnMoves(GamePosition, stack);
    const int last = stack.OwnMoveIndex;
    for (int i = PlySlots; i <= last; ++i) {
        const int from = stack.MoveFrom[i], to = stack.MoveTo[i];
        const int mover = GamePosition.Board[from], captured = GamePosition.Board[to];
        GamePosition.Board[to] = mover;
        GamePosition.Board[from] = Empty;
        BuildPieceLists(GamePosition);
        const bool legal =
            !IsAttackedByOpp(GamePosition, stack, GamePosition.OwnKingSquare);
        GamePosition.Board[from] = mover;
        GamePosition.Board[to] = captured;
        BuildPieceLists(GamePosition);
        if (!legal) continue;
        GamePosition.Board[to] = (mover == OwnPawn && to > 90) ? OwnQueen : mover;
        GamePosition.Board[from] = Empty;
        ++EngineMoveCount;
        break;
    }
    BuildPieceLists(GamePosition);
    GameSignatures.Append(GamePosition);
    BuildOppMoveList(GamePosition, GameMoveStack());
}

int GameLines::Play(const std::uint8_t* data, std::size_t size) {
    GamePosition.EngineColor = (data[0] & 1) ? 2 : 1;
    SetUpBoard(GamePosition);
    GamePosition.EngineMayCastle = 1;
    GameSignatures.Clear();
    EngineMoveCount = 0;
    HardMode = 1;
    BuildPieceLists(GamePosition);
    if (GamePosition.EngineColor == 2) {
        BuildOppMoveList(GamePosition, GameMoveStack());
        GameSignatures.Append(GamePosition);
    } else {
        PlayEngineMove();
    }
    fuzz::FeedInput(*this, data + 1, size - 1);
    char line[LineChars + 1];
    try {
        for (int n = 0; n < 200 && ReadInputLine(line); ++n) {
            if (IsTakeBackCommand(line)) {
                TakeBack();
                continue;
            }
            ParseMoveText(line, UserMove.from, UserMove.to);
            if (!IsUserMoveLegal()) continue;
            ApplyUserMove(GamePosition, UserMove.from, UserMove.to);
            PlayEngineMove();
        }
    } catch (const tess::ProgramEnd&) {
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Prepare();
    if (size == 0) return 0;
    static GameLines game;
    return game.Play(data, size);
}
