// Every margin, reduction, window width and depth limit of the search, by
// the step that uses it. Scores are in PieceValue units (a pawn is 105);
// "rem" is the remaining depth NominalDepth - Ply.
#pragma once

namespace tess {

// Iterations (think.cpp).
// Half-width of the aspiration window around the last iteration's score.
constexpr int AspirationHalfWidth = 30;
// A score beyond this ends the iterations: a mate was found.
constexpr int MateScoreThreshold = 8000;

// Root search (root.cpp).
// Score given to the best move of an iteration when it is brought forward.
constexpr int BestMoveBonus = 1000;
// Aspiration widening after a root move falls outside the window: first by
// a small step, then a large one, then to the open bound.
constexpr int WidenSmall = 28;
constexpr int WidenLarge = 175;
constexpr int WidenStageSmall = 1;
constexpr int WidenStageLarge = 2;
constexpr int WidenStageOpen = 3;

// Node search (alphabeta.cpp).
// Deepest ply from which a guarded node may still be entered.
constexpr int NodePlyGuard = 60;
// Margins by remaining depth. A node whose material alone stands this far
// beyond the window returns it (static cut-off at rem 0..3); a quiet stage at
// rem 1..4 whose material stands this far short of the window only tries
// moves that may give check (futility, one row lower).
constexpr int MarginByRem[] = {150, 50, 500, 900};
constexpr int StaticCutMaxRem = 3;
constexpr int FutilityMaxRem = 4;
// Margin around the window for the horizon stand-pat, the horizon capture
// stop and the null-move material condition.
constexpr int HorizonMargin = 150;
// A side this far behind in material gets no check extension.
constexpr int ExtensionMaterialLimit = 500;
// Enhanced transposition cut-off from this remaining depth on.
constexpr int EtcMinRem = 5;
// Null-move reduction: deep nodes reduce more.
constexpr int NullReductionDeep = 3;
constexpr int NullReductionShallow = 2;
constexpr int NullReductionDeepAbove = 5;
// In the endgame, a side whose pieces are worth no more than a rook makes no
// null move above this remaining depth.
constexpr int NullEndgameMaxRem = 7;

// Capture-only search (quiesce.cpp).
// A static score this far beyond the window settles a capture-only node;
// a capture that cannot come this close to the window is not worth trying.
constexpr int QuiesceMargin = 150;
// The exchange test is a null-width question around an even trade.
constexpr int ExchangeWindow = 1;

}  // namespace tess
