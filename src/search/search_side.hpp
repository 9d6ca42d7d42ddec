// What the search's Own/Opp twins differ in, gathered in one traits struct so
// that each pair of procedures is written once as a template on the side. It
// extends the board's SideTraits, so a search body reads every trait of its
// side through T (and of the other side through E = SearchSide<T::Enemy>).
//
// Scores are always from the engine's side. The side to move improves its own
// bound (alpha for the engine, beta for the opponent) and is cut off by the
// other one. With Sign = +1 for the engine and -1 for the opponent, "better
// for the side to move" is Sign*a > Sign*b, and a margin "in the side's
// favour" is x + Sign*m.
#pragma once

#include <cstdint>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/side.hpp"
#include "eval/tables.hpp"
#include "search/control.hpp"
#include "search/margins.hpp"
#include "search/state.hpp"
#include "search/ttable.hpp"
#include "search/worker.hpp"

namespace tess {

template <Side S>
struct SearchSide;

template <>
struct SearchSide<Side::Own> : SideTraits<Side::Own> {
    static constexpr int Sign = 1;
    static constexpr TranspositionTable::Mover TableMover = TranspositionTable::Mover::Engine;
    // Score when this side may capture the enemy king at ply p.
    static int KingWon(int p) { return OppKingLost(p); }
    // Bound returned by the ply guard: the side's cut-off bound.
    static int GuardBound(int, int beta) { return beta; }
    // Is this side's king attacked now; is the enemy king attacked now.
    static int InCheck(Worker& w) { return IsAttackedByOpp(w.pos, w.stack, w.pos.OwnKingSquare); }
    static int EnemyInCheck(Worker& w) {
        return IsAttackedByOwn(w.pos, w.stack, w.pos.OppKingSquare);
    }
    static void GenMoves(Worker& w) { GenOwnMoves(w.pos, w.stack); }
    static void GenCaptures(Worker& w) { GenOwnCaptures(w.pos, w.stack); }
    // The engine's quiet generation is where the search polls (the clock;
    // the user's line while pondering).
    static void GenQuiets(Worker& w) {
        GenOwnQuiets(w.pos, w.stack);
        w.Poll();
    }
    static void GenCapturesOn(Worker& w, int square) { GenOwnCapturesOn(w.pos, w.stack, square); }
    static int IsMove(Worker& w, int from, int to) { return w.IsOwnSearchMove(from, to); }
    static int IsQuiet(Worker& w, int from, int to) { return IsOwnQuiet(w.pos, w.stack, from, to); }
    static int Make(Worker& w, int from, int to, int material, MoveUndo& undo) {
        return w.MakeOwnMove(from, to, material, undo);
    }
    static void Unmake(Worker& w, const MoveUndo& undo) { w.UnmakeOwnMove(undo); }
};

template <>
struct SearchSide<Side::Opp> : SideTraits<Side::Opp> {
    static constexpr int Sign = -1;
    static constexpr TranspositionTable::Mover TableMover = TranspositionTable::Mover::Opponent;
    static int KingWon(int p) { return OwnKingLost(p); }
    static int GuardBound(int alpha, int) { return alpha; }
    static int InCheck(Worker& w) { return IsAttackedByOwn(w.pos, w.stack, w.pos.OppKingSquare); }
    static int EnemyInCheck(Worker& w) {
        return IsAttackedByOpp(w.pos, w.stack, w.pos.OwnKingSquare);
    }
    static void GenMoves(Worker& w) { GenOppMoves(w.pos, w.stack); }
    static void GenCaptures(Worker& w) { GenOppCaptures(w.pos, w.stack); }
    static void GenQuiets(Worker& w) { GenOppQuiets(w.pos, w.stack); }
    static void GenCapturesOn(Worker& w, int square) { GenOppCapturesOn(w.pos, w.stack, square); }
    static int IsMove(Worker& w, int from, int to) { return w.IsOppSearchMove(from, to); }
    static int IsQuiet(Worker& w, int from, int to) { return IsOppQuiet(w.pos, w.stack, from, to); }
    static int Make(Worker& w, int from, int to, int material, MoveUndo& undo) {
        return w.MakeOppMove(from, to, material, undo);
    }
    static void Unmake(Worker& w, const MoveUndo& undo) { w.UnmakeOppMove(undo); }
};

// The table entries of side S to move at the worker's current node. Nothing
// is stored once the search has been told to stop. Note the window order of
// Store: the side's own bound at entry first, then the other bound now.
template <Side S>
int ProbeTable(Worker& w, std::uint64_t key, int& score, int& from, int& to) {
    return w.table->Probe(SearchSide<S>::TableMover, KeyLow(key), KeyHigh(key), w.RemainingDepth(),
                          score, from, to);
}
template <Side S>
void StoreTable(Worker& w, std::uint64_t key, int from, int to, int mine, int theirs, int score) {
    if (w.SearchState.load(std::memory_order_relaxed) != SearchRunning) return;
    const int alpha = S == Side::Own ? mine : theirs;
    const int beta = S == Side::Own ? theirs : mine;
    w.table->Store(SearchSide<S>::TableMover, KeyLow(key), KeyHigh(key), w.RemainingDepth(), from,
                   to, alpha, beta, score);
}
template <Side S>
void RemoveFromTable(Worker& w, std::uint64_t key) {
    w.table->Remove(SearchSide<S>::TableMover, KeyLow(key), KeyHigh(key));
}
// Starts loading the table bucket that a probe will read.
template <Side S>
void PrefetchTable(Worker& w, std::uint64_t key) {
    w.table->Prefetch(SearchSide<S>::TableMover, KeyLow(key));
}

// a is strictly better than b for side S (engine: greater; opponent: smaller).
template <Side S>
constexpr bool Better(int a, int b) {
    return SearchSide<S>::Sign * a > SearchSide<S>::Sign * b;
}
// a is at least as good as b for side S.
template <Side S>
constexpr bool AtLeast(int a, int b) {
    return SearchSide<S>::Sign * a >= SearchSide<S>::Sign * b;
}
// x moved by m in side S's favour.
template <Side S>
constexpr int Favour(int x, int m) {
    return x + SearchSide<S>::Sign * m;
}

// A capture just made by side S gives away material once the recaptures on
// its square are played out. Only a mover worth more than its victim is
// tested, and never a pawn reaching the far rank.
template <Side S>
bool Worker::LosesExchange(const MoveUndo& undo) {
    using T = SearchSide<S>;
    if (ExchangeValue[undo.mover] <= ExchangeValue[undo.captured]) return false;
    if (undo.promoted) return false;
    const int r = Exchange<T::Enemy>(-ExchangeWindow, ExchangeWindow,
                                     T::Sign * ExchangeValue[undo.captured], undo.to);
    // The exchange ends in the other side's favour.
    return Better<T::Enemy>(r, 0);
}

// Narrows the window (alpha, beta) by a table entry of kind bound holding
// score; true when the stored score decides the node by itself.
inline bool TableBoundDecides(int bound, int score, int& alpha, int& beta) {
    switch (bound) {
    case BoundLower:
        if (score >= beta) return true;
        if (score > alpha) alpha = score;
        return false;
    case BoundUpper:
        if (score <= alpha) return true;
        if (score < beta) beta = score;
        return false;
    case BoundExact: return true;
    default: return false;
    }
}

// 1 when the HashKey equals the key of the node two, four, ... plies back
// (starting four plies above p) on the current line.
inline bool Worker::RepeatsOnLine(int p) const {
    for (int q = p - 4; q >= 1; q -= 2)
        if (PathKeys[q] == pos.HashKey) return true;
    return false;
}

}  // namespace tess
