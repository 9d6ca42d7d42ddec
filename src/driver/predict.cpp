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
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/ttable.hpp"
#include "search/worker.hpp"

namespace tess {

namespace {

// Horizon of the short search that guesses the reply when the principal
// variation offers none.
constexpr int PredictionDepth = 5;

bool IsCell(int square) { return square >= 0 && square < BoardCells; }

// Puts the two remembered cells back (the king square goes with the king).
void RestoreGuessCells() {
    GamePosition.Board[PredictedReply.from] = SavedFromCell;
    GamePosition.Board[PredictedReply.to] = SavedToCell;
    if (SavedFromCell == OppKing) GamePosition.OppKingSquare = PredictedReply.from;
}

}  // namespace

void PredictReply() {
    PredictedReply = Move{};
    GamePosition.OppPromotionPiece = OppQueen;  // a guessed promotion is always a queen

    Worker& engine = Engine();
    const Move expected = engine.PVTable[1][1];
    if (expected.from != 0) PredictedReply = expected;
    // The guess is checked and searched on the game's position.
    engine.pos = GamePosition;
    const bool stillPossible = PredictedReply.from != 0 && IsCell(PredictedReply.from) &&
                               IsCell(PredictedReply.to) &&
                               engine.IsOppSearchMove(PredictedReply.from, PredictedReply.to) != 0;
    if (!stillPossible) {
        // The user's best move by a short search of the user's side, which
        // counts time like the engine's own search; it starts as under a
        // null move, so no check extension applies at its first node.
        SearchRequest request = GameRequest(false);
        // A strength level's node budget is for the engine's own moves.
        request.maxNodes = 0;
        PredictedReply = engine.SearchReply(request, PredictionDepth);
        engine.AgeHistory();
        if (PredictedReply.from == 0) {
            GameTable().Clear();
            PredictedReply = engine.SearchReply(request, PredictionDepth);
        }
    }

    if (PredictedReply.from != 0) {
        SavedFromCell = GamePosition.Board[PredictedReply.from];
        SavedToCell = GamePosition.Board[PredictedReply.to];
        if (SavedFromCell == OppKing) GamePosition.OppKingSquare = PredictedReply.to;
        ApplyUserMove(GamePosition, PredictedReply.from, PredictedReply.to);
    }

    char text[MoveTextSize];
    if (GameBook.BookLife == 0 && OwnCanCapture(GamePosition, GamePosition.OppKingSquare) == 0) {
        std::snprintf(text, sizeof text, "%s",
                      MoveToText(GamePosition, PredictedReply.from, PredictedReply.to).c_str());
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
