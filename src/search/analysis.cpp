#include "search/analysis.hpp"

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/fen.hpp"
#include "board/movegen.hpp"
#include "book/probe.hpp"
#include "driver/game.hpp"
#include "driver/handshake.hpp"
#include "driver/input.hpp"
#include "driver/notation.hpp"
#include "eval/cache.hpp"
#include "eval/tables.hpp"
#include "eval/ttable.hpp"
#include "eval/zobrist.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/think.hpp"

namespace tess {

void InitAnalysisTables() {
    InitDistanceTables();
    FillCaptureScores();
    FillHistoryBonus();
    ResetZobristState();
    InitZobristTable();
}

std::string SetUpAnalysis(const std::string& fen) {
    ClearTranspositionTable();
    ClearCaches();
    ResetMovegenState();
    ResetAttackState();
    ResetSearchState();
    SignatureCount = 0;
    TimeBank = 0;
    BookLife = 0;
    Pondering = 0;
    HardMode = 1;
    SearchState = SearchRunning;
    TimePerMove = UnlimitedSeconds;
    Increment = 0;
    BaseMoveTime = UnlimitedSeconds;
    ChosenMove = Move{};
    UserMove = Move{};
    return SetUpFromFen(fen);
}

}  // namespace tess
