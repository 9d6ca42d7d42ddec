// Capture-only search below the horizon, the recapture search on one square
// that serves as an exchange test, and the one-node table probes of the
// enhanced transposition cut-off.
#include "search/worker.hpp"

#include "board/attack.hpp"
#include "board/movegen.hpp"
#include "eval/cache.hpp"
#include "eval/evaluate.hpp"
#include "eval/tables.hpp"
#include "search/margins.hpp"
#include "search/search_side.hpp"
#include "search/state.hpp"

namespace tess {

template <Side S>
int Worker::Quiesce(int alpha, int beta, int material) {
    using T = SearchSide<S>;
    // Step 1: ply guard; none entered after a node limit's stop.
    if (stack.Ply > NodePlyGuard || stoppedByNodes_) return T::GuardBound(alpha, beta);
    // Step 2: enter. The table bucket (step 6) and the evaluation cache
    // entry (step 7) start loading now.
    const int p = ++stack.Ply;
    PrefetchTable<S>(*this, pos.HashKey);
    evals.EvalCache.Prefetch(KeyLow(pos.HashKey));
    PVTable[p][0].from = 0;
    int& mine = S == Side::Own ? alpha : beta;
    int& theirs = S == Side::Own ? beta : alpha;
    auto leave = [&](int v) {
        --stack.Ply;
        return v;
    };
    // Step 3: the previous mover left its king in check. This return comes
    // before the node is counted.
    if (InCheckAtPly[p - 1] && T::EnemyInCheck(*this)) return leave(T::KingWon(p));
    // Step 4: count the node; the side to move is not in check here.
    InCheckAtPly[p] = 0;
    CountNode();
    if (p > SelDepthPly) SelDepthPly = p;
    // Step 5: material alone is beyond the window.
    if (AtLeast<S>(Favour<S>(material, -QuiesceMargin), theirs)) return leave(material);
    // Step 6: table probe (the stored move is not used).
    int score = 0, hashFrom = 0, hashTo = 0;
    const int bound = ProbeTable<S>(*this, pos.HashKey, score, hashFrom, hashTo);
    if (TableBoundDecides(bound, score, alpha, beta)) return leave(score);
    // Step 7: stand pat.
    if (Better<S>(Favour<S>(material, QuiesceMargin), mine)) {
        const int e = material + EvaluateHere();
        if (AtLeast<S>(e, theirs)) return leave(e);
        if (Better<S>(e, mine)) mine = e;
    }
    // Step 8: generate the captures; one that takes the king wins at once.
    T::GenCaptures(*this);
    if (T::EnemyKingCapturable(stack)) return leave(T::KingWon(p));
    // Step 9: captures best first.
    const int last = T::MoveIndex(stack);
    MovePicker picker(stack, last);
    for (int i = picker.Next(); i >= 0; i = picker.Next()) {
        MoveUndo undo;
        const int after = T::Make(*this, stack.MoveFrom[i], stack.MoveTo[i], material, undo);
        // Delta cut: captures come best first, no later one does better.
        if (!Better<S>(Favour<S>(after, QuiesceMargin), mine)) {
            T::Unmake(*this, undo);
            return leave(mine);
        }
        if (LosesExchange<S>(undo)) {
            T::Unmake(*this, undo);
            continue;
        }
        const int r = Quiesce<T::Enemy>(alpha, beta, after);
        T::Unmake(*this, undo);
        if (Better<S>(r, mine)) {
            mine = r;
            if (AtLeast<S>(r, theirs)) return leave(r);
            UpdatePV(undo.from, undo.to);
        }
    }
    return leave(mine);
}

template <Side S>
int Worker::Exchange(int alpha, int beta, int balance, int square) {
    using T = SearchSide<S>;
    if (stoppedByNodes_) return T::GuardBound(alpha, beta);
    // Only the opponent's twin has a ply guard; the engine's is always
    // entered from a guarded node and so stays within one ply of it.
    if constexpr (S == Side::Opp) {
        if (stack.Ply > NodePlyGuard) return alpha;
    }
    const int p = ++stack.Ply;
    CountNode();
    if (p > SelDepthPly) SelDepthPly = p;
    InCheckAtPly[p] = 0;
    int& mine = S == Side::Own ? alpha : beta;
    int& theirs = S == Side::Own ? beta : alpha;
    auto leave = [&](int v) {
        --stack.Ply;
        return v;
    };
    if (AtLeast<S>(balance, theirs)) return leave(balance);
    // The side to move may stop capturing.
    if (Better<S>(balance, mine)) mine = balance;
    T::GenCapturesOn(*this, square);
    if (T::EnemyKingCapturable(stack)) return leave(T::KingWon(p));
    const int last = T::MoveIndex(stack);
    MovePicker picker(stack, last);
    for (int i = picker.Next(); i >= 0; i = picker.Next()) {
        MoveUndo undo;
        T::Make(*this, stack.MoveFrom[i], stack.MoveTo[i], 0, undo);
        int after = Favour<S>(balance, ExchangeValue[undo.captured]);
        if (undo.promoted)
            after = Favour<S>(after, evals.PieceValue[T::Queen] - evals.PieceValue[T::Pawn]);
        if (AtLeast<S>(mine, after)) {
            T::Unmake(*this, undo);
            return leave(mine);
        }
        const int r = Exchange<T::Enemy>(alpha, beta, after, square);
        T::Unmake(*this, undo);
        if (Better<S>(r, mine)) {
            mine = r;
            if (AtLeast<S>(r, theirs)) return leave(r);
            UpdatePV(undo.from, undo.to);
        }
    }
    return leave(mine);
}

template <Side S>
int Worker::ProbeNode(int alpha, int beta) {
    using T = SearchSide<S>;
    if (stoppedByNodes_) return T::GuardBound(alpha, beta);
    const int p = ++stack.Ply;
    stack.OppKingCapturable = 0;
    stack.OwnKingCapturable = 0;
    InCheckAtPly[p] = 0;
    CountNode();
    if (p > SelDepthPly) SelDepthPly = p;
    PVTable[p][0].from = 0;
    PathKeys[p] = pos.HashKey;
    int ext = 0;
    auto leave = [&](int v) {
        NominalDepth -= ext;
        --stack.Ply;
        return v;
    };
    // Only the opponent's probe looks for an engine move that left the
    // engine's king in check.
    if constexpr (S == Side::Opp) {
        if (InCheckAtPly[p - 1] && T::EnemyInCheck(*this)) return leave(T::KingWon(p));
    }
    if (RepeatsOnLine(p)) return leave(DrawScore);
    // Check extension, without the material condition of the full node.
    if (!NullMoveAtPly[p - 1] && T::InCheck(*this)) {
        ext = 1;
        ++NominalDepth;
        InCheckAtPly[p] = 1;
    }
    int score = 0, hashFrom = 0, hashTo = 0;
    const int bound = ProbeTable<S>(*this, pos.HashKey, score, hashFrom, hashTo);
    if (bound == BoundExact || (bound == BoundLower && score >= beta) ||
        (bound == BoundUpper && score <= alpha))
        return leave(score);
    // A value that can never cut the calling node off.
    return leave(S == Side::Own ? Infinity : -Infinity);
}

int Worker::EvaluateHere() {
    return Evaluate(pos, stack, evals, KeyLow(pos.HashKey), KeyHigh(pos.HashKey),
                    KeyLow(pos.PawnHashKey), KeyHigh(pos.PawnHashKey));
}

template int Worker::Quiesce<Side::Own>(int, int, int);
template int Worker::Quiesce<Side::Opp>(int, int, int);
template int Worker::Exchange<Side::Own>(int, int, int, int);
template int Worker::Exchange<Side::Opp>(int, int, int, int);
template int Worker::ProbeNode<Side::Own>(int, int);
template int Worker::ProbeNode<Side::Opp>(int, int);

}  // namespace tess
