// The win/draw/loss model.
//
// For a score s (centipawns) the chance to win is 1 / (1 + exp(-(s - a) / b))
// and the chance to lose is the same at -s; a draw is the rest. a is the
// score at which a win becomes as likely as not, b how fast the chance grows
// around it; both are cubics in the material left, fitted by maximum
// likelihood to the strong search's self-play results (5,000 nodes a move).
#include "engine/wdl.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace tess {

namespace {

// The polynomials' variable is the material as a share of the start's.
constexpr int WdlMaterialScale = 78;
// Coefficients of a(x) and b(x), lowest power first (tools/wdlfit.py).
constexpr std::array<double, 4> WdlA = {615.5096, -2512.5224, 4006.4720, -2026.0710};
constexpr std::array<double, 4> WdlB = {235.6644, -994.3206, 1906.3367, -1024.6430};
constexpr int PerMille = 1000;
// The material's units: a pawn, a knight or bishop, a rook, a queen.
constexpr int PawnUnits = 1;
constexpr int MinorUnits = 3;
constexpr int RookUnits = 5;
constexpr int QueenUnits = 9;

double Cubic(const std::array<double, 4>& c, double x) {
    return ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
}

}  // namespace

int WdlMaterial(const strong::Board& board) {
    using namespace strong;
    return PawnUnits * PopCount(board.Pieces(Pawn)) +
           MinorUnits * PopCount(board.Pieces(Knight) | board.Pieces(Bishop)) +
           RookUnits * PopCount(board.Pieces(Rook)) + QueenUnits * PopCount(board.Pieces(Queen));
}

Wdl WdlOf(const EngineScore& score, int material) {
    if (score.mate) return score.value > 0 ? Wdl{PerMille, 0, 0} : Wdl{0, 0, PerMille};
    const double x = std::clamp(material, 0, WdlMaterialScale) / double(WdlMaterialScale);
    const double a = Cubic(WdlA, x);
    const double b = Cubic(WdlB, x);
    const auto chance = [&](double s) {
        return static_cast<int>(std::lround(PerMille / (1 + std::exp(-(s - a) / b))));
    };
    Wdl wdl{chance(score.value), 0, chance(-score.value)};
    // Both rounded up past 1000: the smaller gives way, so that a score and
    // its negation stay mirror images.
    if (wdl.win + wdl.loss > PerMille)
        (wdl.win < wdl.loss ? wdl.win : wdl.loss) = PerMille - std::max(wdl.win, wdl.loss);
    wdl.draw = PerMille - wdl.win - wdl.loss;
    return wdl;
}

}  // namespace tess
