// Capture-only search below the horizon, the recapture search on one square
// that serves as an exchange test, and the one-node table probes of the
// enhanced transposition cut-off.
#include "search/quiesce.hpp"

#include "board/attack.hpp"
#include "board/movegen.hpp"
#include "eval/cache.hpp"
#include "eval/evaluate.hpp"
#include "eval/tables.hpp"
#include "search/margins.hpp"
#include "search/search_side.hpp"
#include "search/state.hpp"

namespace tess {

namespace {

template <Side S>
int Quiesce(int alpha, int beta, int material) {
    using T = SearchSide<S>;
    using E = SearchSide<T::Enemy>;
    // Step 1: ply guard.
    if (Stack.Ply > NodePlyGuard) return T::GuardBound(alpha, beta);
    // Step 2: enter. The table bucket (step 6) and the evaluation cache
    // entry (step 7) start loading now.
    const int p = ++Stack.Ply;
    T::Prefetch(Pos.HashKey);
    Evals.EvalCache.Prefetch(KeyLow(Pos.HashKey));
    PVTable[p][0].from = 0;
    int& mine = S == Side::Own ? alpha : beta;
    int& theirs = S == Side::Own ? beta : alpha;
    auto leave = [&](int v) {
        --Stack.Ply;
        return v;
    };
    // Step 3: the previous mover left its king in check. This return comes
    // before the node is counted.
    if (InCheckAtPly[p - 1] && T::EnemyInCheck()) return leave(T::KingWon(p));
    // Step 4: count the node; the side to move is not in check here.
    InCheckAtPly[p] = 0;
    ++NodeCount;
    // Step 5: material alone is beyond the window.
    if (AtLeast<S>(Favour<S>(material, -QuiesceMargin), theirs)) return leave(material);
    // Step 6: table probe (the stored move is not used).
    int score = 0, hashFrom = 0, hashTo = 0;
    const int bound = T::Probe(Pos.HashKey, score, hashFrom, hashTo);
    if (TableBoundDecides(bound, score, alpha, beta)) return leave(score);
    // Step 7: stand pat.
    if (Better<S>(Favour<S>(material, QuiesceMargin), mine)) {
        const int e = material + EvaluateHere();
        if (AtLeast<S>(e, theirs)) return leave(e);
        if (Better<S>(e, mine)) mine = e;
    }
    // Step 8: generate the captures; one that takes the king wins at once.
    T::GenCaptures();
    if (T::EnemyKingCapturable(Stack)) return leave(T::KingWon(p));
    // Step 9: captures best first.
    const int last = T::MoveIndex(Stack);
    MovePicker picker(last);
    for (int i = picker.Next(); i >= 0; i = picker.Next()) {
        MoveUndo undo;
        const int after = T::Make(Stack.MoveFrom[i], Stack.MoveTo[i], material, undo);
        // Delta cut: captures come best first, no later one does better.
        if (!Better<S>(Favour<S>(after, QuiesceMargin), mine)) {
            T::Unmake(undo);
            return leave(mine);
        }
        if (LosesExchange<S>(undo)) {
            T::Unmake(undo);
            continue;
        }
        const int r = E::Quiesce(alpha, beta, after);
        T::Unmake(undo);
        if (Better<S>(r, mine)) {
            mine = r;
            if (AtLeast<S>(r, theirs)) return leave(r);
            UpdatePV(undo.from, undo.to);
        }
    }
    return leave(mine);
}

template <Side S>
int Exchange(int alpha, int beta, int balance, int square) {
    using T = SearchSide<S>;
    using E = SearchSide<T::Enemy>;
    // Only the opponent's twin has a ply guard; the engine's is always
    // entered from a guarded node and so stays within one ply of it.
    if constexpr (S == Side::Opp) {
        if (Stack.Ply > NodePlyGuard) return alpha;
    }
    const int p = ++Stack.Ply;
    ++NodeCount;
    InCheckAtPly[p] = 0;
    int& mine = S == Side::Own ? alpha : beta;
    int& theirs = S == Side::Own ? beta : alpha;
    auto leave = [&](int v) {
        --Stack.Ply;
        return v;
    };
    if (AtLeast<S>(balance, theirs)) return leave(balance);
    // The side to move may stop capturing.
    if (Better<S>(balance, mine)) mine = balance;
    T::GenCapturesOn(square);
    if (T::EnemyKingCapturable(Stack)) return leave(T::KingWon(p));
    const int last = T::MoveIndex(Stack);
    MovePicker picker(last);
    for (int i = picker.Next(); i >= 0; i = picker.Next()) {
        MoveUndo undo;
        T::Make(Stack.MoveFrom[i], Stack.MoveTo[i], 0, undo);
        int after = Favour<S>(balance, ExchangeValue[undo.captured]);
        if (undo.promoted)
            after = Favour<S>(after, Evals.PieceValue[T::Queen] - Evals.PieceValue[T::Pawn]);
        if (AtLeast<S>(mine, after)) {
            T::Unmake(undo);
            return leave(mine);
        }
        const int r = E::Exchange(alpha, beta, after, square);
        T::Unmake(undo);
        if (Better<S>(r, mine)) {
            mine = r;
            if (AtLeast<S>(r, theirs)) return leave(r);
            UpdatePV(undo.from, undo.to);
        }
    }
    return leave(mine);
}

template <Side S>
int ProbeNode(int alpha, int beta) {
    using T = SearchSide<S>;
    const int p = ++Stack.Ply;
    Stack.OppKingCapturable = 0;
    Stack.OwnKingCapturable = 0;
    InCheckAtPly[p] = 0;
    ++NodeCount;
    PVTable[p][0].from = 0;
    PathKeys[p] = Pos.HashKey;
    int ext = 0;
    auto leave = [&](int v) {
        NominalDepth -= ext;
        --Stack.Ply;
        return v;
    };
    // Only the opponent's probe looks for an engine move that left the
    // engine's king in check.
    if constexpr (S == Side::Opp) {
        if (InCheckAtPly[p - 1] && T::EnemyInCheck()) return leave(T::KingWon(p));
    }
    if (RepeatsOnLine(p)) return leave(DrawScore);
    // Check extension, without the material condition of the full node.
    if (!NullMoveAtPly[p - 1] && T::InCheck()) {
        ext = 1;
        ++NominalDepth;
        InCheckAtPly[p] = 1;
    }
    int score = 0, hashFrom = 0, hashTo = 0;
    const int bound = T::Probe(Pos.HashKey, score, hashFrom, hashTo);
    if (bound == BoundExact || (bound == BoundLower && score >= beta) ||
        (bound == BoundUpper && score <= alpha))
        return leave(score);
    // A value that can never cut the calling node off.
    return leave(S == Side::Own ? Infinity : -Infinity);
}

}  // namespace

int EvaluateHere() {
    return Evaluate(Pos, Stack, Evals, KeyLow(Pos.HashKey), KeyHigh(Pos.HashKey),
                    KeyLow(Pos.PawnHashKey), KeyHigh(Pos.PawnHashKey));
}

int QuiesceOwn(int alpha, int beta, int material) {
    return Quiesce<Side::Own>(alpha, beta, material);
}
int QuiesceOpp(int alpha, int beta, int material) {
    return Quiesce<Side::Opp>(alpha, beta, material);
}
int ExchangeOwn(int alpha, int beta, int balance, int square) {
    return Exchange<Side::Own>(alpha, beta, balance, square);
}
int ExchangeOpp(int alpha, int beta, int balance, int square) {
    return Exchange<Side::Opp>(alpha, beta, balance, square);
}
int ProbeOwnNode(int alpha, int beta) { return ProbeNode<Side::Own>(alpha, beta); }
int ProbeOppNode(int alpha, int beta) { return ProbeNode<Side::Opp>(alpha, beta); }

}  // namespace tess
