#include "search/analysis.hpp"

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/fen.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "book/probe.hpp"
#include "eval/cache.hpp"
#include "eval/tables.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/think.hpp"
#include "search/ttable.hpp"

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
    TimeBank = 0;
    BookLife = 0;
    Pondering = 0;
    SearchState = SearchRunning;
    TimePerMove = UnlimitedSeconds;
    Increment = 0;
    BaseMoveTime = UnlimitedSeconds;
    ChosenMove = Move{};
    InitMaterialTables();
    return SetUpFromFen(fen);
}

}  // namespace tess
