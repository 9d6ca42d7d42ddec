// The predicted user reply: guessed after each engine move and placed on the
// board so that the engine can think about its answer on the user's time.

#include "driver/game.hpp"

#include <cstdio>

#include "board/attack.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "book/probe.hpp"
#include "driver/input.hpp"
#include "engine/engine.hpp"
#include "search/limits.hpp"

namespace tess {

namespace {

// Horizon of the short search that guesses the reply when the principal
// variation offers none.
constexpr int PredictionDepth = 5;

}  // namespace

// Puts the two remembered cells back (the king square goes with the king).
void ConsoleGame::RestoreGuessCells() {
    GamePosition.Board[PredictedReply.from] = SavedFromCell;
    GamePosition.Board[PredictedReply.to] = SavedToCell;
    if (SavedFromCell == OppKing) GamePosition.OppKingSquare = PredictedReply.from;
}

void ConsoleGame::PredictReply(Move expected) {
    GamePosition.OppPromotionPiece = OppQueen;  // a guessed promotion is always a queen
    // The user's best move by a short search of the user's side when the
    // expected one is not to be had; a strength level's node budget is for
    // the engine's own moves only.
    PredictedReply = GameEngine().GuessReply(GameRequest(SearchMode::Move), expected,
                                             PredictionDepth);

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

void ConsoleGame::RemovePrediction() {
    if (PredictedReply.from != 0) RestoreGuessCells();
}

void ConsoleGame::ResetPrediction() {
    PredictedReply = Move{};
    SavedFromCell = Empty;
    SavedToCell = Empty;
}

}  // namespace tess
