// What the two protocol front ends share.
#include "engine/frontend.hpp"

#include <algorithm>
#include <cstdio>

#include "board/fen.hpp"
#include "board/gamemove.hpp"
#include "board/linetext.hpp"
#include "book/probe.hpp"
#include "eval/tables.hpp"
#include "search/margins.hpp"
#include "search/state.hpp"
#include "strong/movegen.hpp"

namespace tess {

namespace {

constexpr int CentipawnsPerPawn = 100;

// Rounds value / divisor to the nearest whole number, halves away from zero.
int RoundedQuotient(int value, int divisor) {
    const int magnitude = (value < 0 ? -value : value) + divisor / 2;
    return value < 0 ? -(magnitude / divisor) : magnitude / divisor;
}

}  // namespace

void SendLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ShownScore ShowScore(int score) {
    if (score > MateScoreThreshold) {
        // The engine takes the king at ply q: OppKingLostBase - 7q; the mate
        // is the move before, in q / 2 moves.
        const int q = RoundedQuotient(OppKingLostBase - score, MatePlyStep);
        return {true, std::max(1, q / 2)};
    }
    if (score <= -Infinity) return {true, 0};  // mated at the root
    if (score < -MateScoreThreshold) {
        // The opponent takes the engine's king at ply q: 7q + OwnKingLostBase.
        const int q = RoundedQuotient(score - OwnKingLostBase, MatePlyStep);
        return {true, -std::max(1, (q - 2) / 2)};
    }
    return {false, RoundedQuotient(score * CentipawnsPerPawn, PawnValue)};
}

static_assert(MaxShownMoves == static_cast<std::size_t>(MaxPVMoves));

std::string MoveWord(strong::Move m, bool chess960) { return strong::MoveText(m, chess960); }

strong::Move ReadMoveWord(const strong::Board& board, std::string_view text, bool chess960) {
    const strong::Move m = strong::FindMove(board, text, chess960);
    return m ? m : strong::FindCastlingMove(board, text);
}

std::string LineWords(const std::vector<strong::Move>& line, std::size_t max, bool chess960) {
    std::string text;
    for (std::size_t k = 0; k < line.size() && k < max; ++k) {
        if (!text.empty()) text += ' ';
        text += MoveWord(line[k], chess960);
    }
    return text;
}

std::vector<strong::Move> BookMoves(const BookFiles& files, const strong::Board& board,
                                    unsigned draws) {
    std::vector<strong::Move> moves;
    Position pos;
    if (!SetUpGameFromFen(pos, board.ToFen()).empty()) return moves;
    for (unsigned seed = 0; seed < draws; ++seed) {
        BookState probe;
        probe.Files = files;
        Position copy = pos;
        Move move;
        if (probe.ProbeSeeded(copy, seed, move) == 0) break;
        const std::string text = MoveTextOf(pos, move);
        const strong::Move m = text.empty() ? strong::Move() : strong::FindMove(board, text);
        if (m && std::find(moves.begin(), moves.end(), m) == moves.end()) moves.push_back(m);
    }
    return moves;
}

int LegalMoveCount(const strong::Board& board) {
    strong::MoveList legal;
    strong::GenerateMoves(board, legal);
    return legal.size();
}

bool BudgetTimePolicy::PonderHit() {
    const std::int32_t pondered = Elapsed();
    start_ = Milliseconds();
    return budget_.hardMs > 0 && pondered > budget_.hardMs;
}

IterationVerdict BudgetTimePolicy::AfterIteration(const IterationFacts& facts) {
    if (facts.onOpponentsTime || budget_.softMs == 0 || Elapsed() < SoftLimit())
        return IterationVerdict::Continue;
    return IterationVerdict::EndReported;
}

bool InputPoller::ReadLine(std::string& line) { return ReadTextLine(input_, line, lineChars_); }

}  // namespace tess
