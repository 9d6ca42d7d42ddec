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
#include "search/alphabeta.hpp"
#include "search/control.hpp"
#include "search/margins.hpp"
#include "search/quiesce.hpp"
#include "search/state.hpp"
#include "search/ttable.hpp"

namespace tess {

template <Side S>
struct SearchSide;

template <>
struct SearchSide<Side::Own> : SideTraits<Side::Own> {
    static constexpr int Sign = 1;
    // Score when this side may capture the enemy king at ply p.
    static int KingWon(int p) { return OppKingLost(p); }
    // Bound returned by the ply guard: the side's cut-off bound.
    static int GuardBound(int, int beta) { return beta; }
    // Is this side's king attacked now; is the enemy king attacked now.
    static int InCheck() { return IsAttackedByOpp(Pos, Stack, Pos.OwnKingSquare); }
    static int EnemyInCheck() { return IsAttackedByOwn(Pos, Stack, Pos.OppKingSquare); }
    static void GenMoves() { GenOwnMoves(Pos, Stack); }
    static void GenCaptures() { GenOwnCaptures(Pos, Stack); }
    // The engine's quiet generation is where the search polls its control
    // (the clock; the user's line while pondering).
    static void GenQuiets() {
        GenOwnQuiets(Pos, Stack);
        ActiveSearchControl().Poll();
    }
    static void GenCapturesOn(int square) { GenOwnCapturesOn(Pos, Stack, square); }
    static int IsMove(int from, int to) { return IsOwnSearchMove(from, to); }
    static int IsQuiet(int from, int to) { return IsOwnQuiet(Pos, Stack, from, to); }
    static int Make(int from, int to, int material, MoveUndo& undo) {
        return MakeOwnMove(from, to, material, undo);
    }
    static void Unmake(const MoveUndo& undo) { UnmakeOwnMove(undo); }
    static int Probe(std::uint64_t key, int& score, int& from, int& to) {
        return ProbeOwnEntry(KeyLow(key), KeyHigh(key), score, from, to);
    }
    // mine: the side's own bound at entry; theirs: the other bound now.
    static void Store(std::uint64_t key, int from, int to, int mine, int theirs, int score) {
        StoreOwnEntry(KeyLow(key), KeyHigh(key), from, to, mine, theirs, score);
    }
    static void Remove(std::uint64_t key) { RemoveOwnEntry(KeyLow(key), KeyHigh(key)); }
    // Starts loading the table bucket that Probe will read.
    static void Prefetch(std::uint64_t key) { PrefetchOwnEntry(KeyLow(key)); }
    static int Search(int alpha, int beta, int material) {
        return SearchOwn(alpha, beta, material);
    }
    static int Quiesce(int alpha, int beta, int material) {
        return QuiesceOwn(alpha, beta, material);
    }
    static int Exchange(int alpha, int beta, int balance, int square) {
        return ExchangeOwn(alpha, beta, balance, square);
    }
    static int ProbeNode(int alpha, int beta) { return ProbeOwnNode(alpha, beta); }
};

template <>
struct SearchSide<Side::Opp> : SideTraits<Side::Opp> {
    static constexpr int Sign = -1;
    static int KingWon(int p) { return OwnKingLost(p); }
    static int GuardBound(int alpha, int) { return alpha; }
    static int InCheck() { return IsAttackedByOwn(Pos, Stack, Pos.OppKingSquare); }
    static int EnemyInCheck() { return IsAttackedByOpp(Pos, Stack, Pos.OwnKingSquare); }
    static void GenMoves() { GenOppMoves(Pos, Stack); }
    static void GenCaptures() { GenOppCaptures(Pos, Stack); }
    static void GenQuiets() { GenOppQuiets(Pos, Stack); }
    static void GenCapturesOn(int square) { GenOppCapturesOn(Pos, Stack, square); }
    static int IsMove(int from, int to) { return IsOppSearchMove(from, to); }
    static int IsQuiet(int from, int to) { return IsOppQuiet(Pos, Stack, from, to); }
    static int Make(int from, int to, int material, MoveUndo& undo) {
        return MakeOppMove(from, to, material, undo);
    }
    static void Unmake(const MoveUndo& undo) { UnmakeOppMove(undo); }
    static int Probe(std::uint64_t key, int& score, int& from, int& to) {
        return ProbeOppEntry(KeyLow(key), KeyHigh(key), score, from, to);
    }
    static void Store(std::uint64_t key, int from, int to, int mine, int theirs, int score) {
        StoreOppEntry(KeyLow(key), KeyHigh(key), from, to, mine, theirs, score);
    }
    static void Remove(std::uint64_t key) { RemoveOppEntry(KeyLow(key), KeyHigh(key)); }
    static void Prefetch(std::uint64_t key) { PrefetchOppEntry(KeyLow(key)); }
    static int Search(int alpha, int beta, int material) {
        return SearchOpp(alpha, beta, material);
    }
    static int Quiesce(int alpha, int beta, int material) {
        return QuiesceOpp(alpha, beta, material);
    }
    static int Exchange(int alpha, int beta, int balance, int square) {
        return ExchangeOpp(alpha, beta, balance, square);
    }
    static int ProbeNode(int alpha, int beta) { return ProbeOppNode(alpha, beta); }
};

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
bool LosesExchange(const MoveUndo& undo) {
    using T = SearchSide<S>;
    if (ExchangeValue[undo.mover] <= ExchangeValue[undo.captured]) return false;
    if (undo.promoted) return false;
    const int r = SearchSide<T::Enemy>::Exchange(-ExchangeWindow, ExchangeWindow,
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

// The live keys as the evaluation takes them.
int EvaluateHere();

// 1 when the HashKey equals the key of the node two, four, ... plies back
// (starting four plies above p) on the current line.
inline bool RepeatsOnLine(int p) {
    for (int q = p - 4; q >= 1; q -= 2)
        if (PathKeys[q] == Pos.HashKey) return true;
    return false;
}

}  // namespace tess
