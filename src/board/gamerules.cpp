// What a game's own rules add to a search of its current position.
#include "board/gamerules.hpp"

#include "board/gamemove.hpp"

namespace tess {

std::vector<Move> RootMovesByRights(const Position& root) {
    const bool white = root.EngineColor == 1;
    const bool kingSide = root.CastlingRights[white ? WhiteKingSide : BlackKingSide];
    const bool queenSide = root.CastlingRights[white ? WhiteQueenSide : BlackQueenSide];
    // Without the flag the search castles on neither wing; with both rights
    // it may castle on either.
    if (root.EngineMayCastle != 1 || (kingSide && queenSide)) return {};
    return LegalMoves(root);
}

void FillRepetitions(const std::vector<Position>& line, GameHistory& history) {
    history.Clear();
    const int root = static_cast<int>(line.size()) - 1;
    // Positions root - 1, root - 3, ... have the opponent to move; the newest
    // of them is kept as the history's newest entry, RepetitionWindow more
    // before it.
    int first = root - 1 - 2 * RepetitionWindow;
    if (first < 0) first = (root - 1) % 2 == 0 ? 0 : 1;
    for (int k = first; k <= root - 1; k += 2) {
        Position turned = line[k];
        TurnBoard(turned);
        history.Append(turned);
    }
}

}  // namespace tess
