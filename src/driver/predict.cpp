// The predicted user reply: guessed after each engine move and placed on the
// board so that the engine can think about its answer on the user's time.
#include "driver/predict.hpp"

#include <cstdio>

#include "board/attack.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "book/probe.hpp"
#include "driver/game.hpp"
#include "driver/input.hpp"
#include "search/alphabeta.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/ttable.hpp"

namespace tess {

namespace {

// Horizon of the short search that guesses the reply when the principal
// variation offers none.
constexpr int PredictionDepth = 5;

bool IsCell(int square) { return square >= 0 && square < BoardCells; }

// The user's best move by a short search of the user's side; it starts as
// under a null move, so no check extension applies at its first node.
Move SearchReply() {
    NullMoveAtPly[Stack.Ply] = 1;
    SearchOpp(-Infinity, Infinity, 0);
    NullMoveAtPly[Stack.Ply] = 0;
    return PVTable[Stack.Ply + 1][0];
}

// Puts the two remembered cells back (the king square goes with the king).
void RestoreGuessCells() {
    Pos.Board[PredictedReply.from] = SavedFromCell;
    Pos.Board[PredictedReply.to] = SavedToCell;
    if (SavedFromCell == OppKing) Pos.OppKingSquare = PredictedReply.from;
}

}  // namespace

void PredictReply() {
    PredictedReply = Move{};
    Pos.OppPromotionPiece = OppQueen;  // a guessed promotion is always a queen

    const Move expected = PVTable[1][1];
    if (expected.from != 0) PredictedReply = expected;
    const bool stillPossible = PredictedReply.from != 0 && IsCell(PredictedReply.from) &&
                               IsCell(PredictedReply.to) &&
                               IsOppSearchMove(PredictedReply.from, PredictedReply.to) != 0;
    if (!stillPossible) {
        const int savedDepth = NominalDepth;
        // The short search counts time like the engine's own search.
        Pondering = 0;
        SearchState = SearchRunning;
        NominalDepth = PredictionDepth;
        PredictedReply = SearchReply();
        AgeHistory();
        if (PredictedReply.from == 0) {
            ClearTranspositionTable();
            SearchState = SearchRunning;
            PredictedReply = SearchReply();
        }
        Pondering = 1;
        NominalDepth = savedDepth;
    }

    if (PredictedReply.from != 0) {
        SavedFromCell = Pos.Board[PredictedReply.from];
        SavedToCell = Pos.Board[PredictedReply.to];
        if (SavedFromCell == OppKing) Pos.OppKingSquare = PredictedReply.to;
        ApplyUserMove(Pos, PredictedReply.from, PredictedReply.to);
    }

    char text[MoveTextSize];
    if (BookLife == 0 && IsAttackedByOwn(Pos, Stack, Pos.OppKingSquare) == 0) {
        std::snprintf(text, sizeof text, "%s",
                      MoveToText(Pos, PredictedReply.from, PredictedReply.to).c_str());
        std::printf("Assumed %s\n", text);
        std::printf("\nPlease enter your move (or just enter to play %s)\n", text);
        return;
    }
    if (PredictedReply.from != 0) RestoreGuessCells();
    PredictedReply = Move{};
    std::printf("\nPlease enter your move (or just enter to play %s)\n", "?");
}

void RemovePrediction() {
    if (PredictedReply.from != 0) RestoreGuessCells();
}

void ResetPrediction() {
    PredictedReply = Move{};
    SavedFromCell = Empty;
    SavedToCell = Empty;
}

}  // namespace tess
