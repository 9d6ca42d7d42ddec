// Full-width alpha-beta nodes. One body serves both twins: the engine's node
// maximises, the opponent's minimises, scores are always the engine's.
#include "search/worker.hpp"

#include <algorithm>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/movegen.hpp"
#include "eval/cache.hpp"
#include "eval/tables.hpp"
#include "search/limits.hpp"
#include "search/margins.hpp"
#include "search/search_side.hpp"
#include "search/state.hpp"

namespace tess {

namespace {

// What trying one move ended in.
enum class Tried { Continue, Cutoff, LeaveStage };

}  // namespace

// Per-side endgame test for the null move: the sum of the side's pieces
// other than pawns and king (every piece-list entry counts, so a square
// listed twice counts twice), and whether any was found.
template <Side S>
bool Worker::NullMoveAllowedInEndgame(int rem) {
    using T = SideTraits<S>;
    const auto& list = T::PieceList(pos);
    const int end = T::ListEnd(pos);
    int sum = 0;
    bool found = false;
    for (int k = 0; k < end; ++k) {
        const int code = pos.Board[list[k]];
        if ((code & T::Flag) && code != T::Pawn && code != T::King) {
            sum += evals.PieceValue[code];
            found = true;
        }
    }
    if (!found) return false;
    return !(sum <= evals.PieceValue[T::Rook] && rem > NullEndgameMaxRem);
}

template <Side S>
int Worker::Search(int alpha, int beta, int material) {
    using T = SearchSide<S>;

    // Step 1: depth guard. After a node limit's stop no node is entered:
    // the bound changes nothing above.
    if (stack.Ply > NodePlyGuard || stoppedByNodes_) return T::GuardBound(alpha, beta);

    // Step 2: entry. The table bucket (step 8) and, for a stand pat at the
    // horizon, the evaluation cache entry start loading now.
    const int p = ++stack.Ply;
    PrefetchTable<S>(*this, pos.HashKey);
    evals.EvalCache.Prefetch(KeyLow(pos.HashKey));
    stack.OppKingCapturable = 0;
    stack.OwnKingCapturable = 0;
    CountNode();
    if (p > SelDepthPly) SelDepthPly = p;
    PVTable[p][0].from = 0;
    int ext = 0;
    bool noLegalMoveYet = true;
    int& mine = S == Side::Own ? alpha : beta;
    int& theirs = S == Side::Own ? beta : alpha;
    const int mineAtEntry = mine;
    const std::uint64_t entryKey = pos.HashKey;
    auto leave = [&](int v) {
        NominalDepth -= ext;
        --stack.Ply;
        return v;
    };
    auto rem = [&] { return NominalDepth - p; };

    // Step 3: the previous move left the mover's king in check.
    if (InCheckAtPly[p - 1] && T::EnemyInCheck(*this)) return leave(T::KingWon(p));

    // Step 4: no check known yet; remember the key on the current line.
    InCheckAtPly[p] = 0;
    PathKeys[p] = pos.HashKey;

    // Step 5: repetition along the current line.
    if (RepeatsOnLine(p)) {
        RemoveFromTable<S>(*this, pos.HashKey);
        RemoveFromTable<T::Enemy>(*this, PathKeys[p - 1]);
        return leave(DrawScore);
    }

    // Step 6: check extension, withheld from a side far behind in material.
    if (!NullMoveAtPly[p - 1] && T::InCheck(*this)) {
        ext = 1;
        ++NominalDepth;
        InCheckAtPly[p] = 1;
        if (T::Sign * material < -ExtensionMaterialLimit) {
            ext = 0;
            --NominalDepth;
        }
        noLegalMoveYet = false;
    }

    // Step 7: static cut-offs near the horizon.
    if (rem() == 0) {
        if (AtLeast<S>(Favour<S>(material, -MarginByRem[0]), theirs)) return leave(material);
    } else if (rem() >= 1 && rem() <= StaticCutMaxRem && !InCheckAtPly[p] &&
               !NullMoveAtPly[p - 1]) {
        if (AtLeast<S>(Favour<S>(material, -MarginByRem[rem()]), theirs)) return leave(material);
    }

    // Step 8: transposition table.
    int hashFrom = 0, hashTo = 0;
    {
        int score = 0;
        const int bound = ProbeTable<S>(*this, pos.HashKey, score, hashFrom, hashTo);
        if (TableBoundDecides(bound, score, alpha, beta)) return leave(score);
    }

    // Step 9: enhanced transposition cut-off: a child already known to cut.
    if (rem() >= EtcMinRem) {
        T::GenMoves(*this);
        if (T::EnemyKingCapturable(stack)) return leave(T::KingWon(p));
        const int last = T::MoveIndex(stack);
        for (int i = p * PlySlots; i <= last; ++i) {
            MoveUndo undo;
            T::Make(*this, stack.MoveFrom[i], stack.MoveTo[i], material, undo);
            const int r = ProbeNode<T::Enemy>(alpha, beta);
            T::Unmake(*this, undo);
            if (AtLeast<S>(r, theirs)) return leave(r);
        }
    }

    // Step 10: stand pat at the horizon.
    if (rem() == 0) {
        if (AtLeast<S>(Favour<S>(material, -HorizonMargin), theirs)) return leave(material);
        if (Better<S>(Favour<S>(material, HorizonMargin), mine)) {
            const int e = material + EvaluateHere();
            if (AtLeast<S>(e, theirs)) return leave(e);
            if (Better<S>(e, mine)) mine = e;
        }
    }

    // Step 11: null move.
    if (!NullMoveAtPly[p - 1] && !InCheckAtPly[p] && rem() >= 1 &&
        Better<S>(Favour<S>(material, HorizonMargin), mine) &&
        (!evals.EndgameFlag || NullMoveAllowedInEndgame<S>(rem()))) {
        const int reduction =
            rem() > NullReductionDeepAbove ? NullReductionDeep : NullReductionShallow;
        NullMoveAtPly[p] = 1;
        NominalDepth -= reduction;
        const int r = NominalDepth - 1 >= p ? Search<T::Enemy>(alpha, beta, material)
                                            : Quiesce<T::Enemy>(alpha, beta, material);
        NominalDepth += reduction;
        NullMoveAtPly[p] = 0;
        if (Better<S>(r, mine)) {
            mine = r;
            if (AtLeast<S>(r, theirs)) return leave(r);
        }
    }

    Move best{};
    int result = 0;
    // Steps 4 and 5 of searching one move: the value r of a move taken back.
    auto settle = [&](int from, int to, int captured, int r) {
        const bool raised = Better<S>(r, mine);
        if (raised) {
            mine = r;
            if (captured == Empty) CreditQuietMove(from, to);
        }
        if (AtLeast<S>(r, theirs)) {
            StoreTable<S>(*this, entryKey, from, to, mineAtEntry, theirs, r);
            result = r;
            return Tried::Cutoff;
        }
        if (raised) {
            UpdatePV(from, to);
            best = Move{from, to};
        }
        return Tried::Continue;
    };
    // Searching one move (hash move, capture, killer or quiet move). At the
    // horizon a capture must first come within reach of the window and pass
    // the exchange test.
    auto tryMove = [&](int from, int to, bool capture) {
        MoveUndo undo;
        const int after = T::Make(*this, from, to, material, undo);
        int r;
        if (rem() >= 1) {
            r = Search<T::Enemy>(alpha, beta, after);
            if (noLegalMoveYet && !T::InCheck(*this)) noLegalMoveYet = false;
        } else if (Better<S>(Favour<S>(after, HorizonMargin), mine)) {
            if (capture && LosesExchange<S>(undo)) {
                T::Unmake(*this, undo);
                return Tried::Continue;
            }
            r = Quiesce<T::Enemy>(alpha, beta, after);
        } else if (capture) {
            // Captures come best first: no later one reaches the window.
            T::Unmake(*this, undo);
            return Tried::LeaveStage;
        } else {
            r = after;
        }
        T::Unmake(*this, undo);
        return settle(from, to, undo.captured, r);
    };

    // Step 12: hash move.
    if (hashFrom != 0 && T::IsMove(*this, hashFrom, hashTo)) {
        if (T::EnemyKingCapturable(stack)) return leave(T::KingWon(p));
        stack.MoveFrom[p * PlySlots] = hashFrom;
        stack.MoveTo[p * PlySlots] = hashTo;
        if (tryMove(hashFrom, hashTo, false) == Tried::Cutoff) return leave(result);
    }

    // Step 13: captures, best first.
    T::GenCaptures(*this);
    if (T::EnemyKingCapturable(stack)) return leave(T::KingWon(p));
    {
        const int last = T::MoveIndex(stack);
        MovePicker picker(stack, last);
        for (int i = picker.Next(); i >= 0; i = picker.Next()) {
            const int from = stack.MoveFrom[i], to = stack.MoveTo[i];
            if (from == hashFrom && to == hashTo) continue;
            const Tried t = tryMove(from, to, true);
            if (t == Tried::Cutoff) return leave(result);
            if (t == Tried::LeaveStage) break;
        }
    }

    Move killerTried{};
    if (rem() >= 1) {
        // Step 14: killer move.
        const Move killer = KillerMove[p];
        if (killer.from != 0 && pos.Board[killer.to] == Empty && killer.from != hashFrom &&
            killer.to != hashTo && T::IsQuiet(*this, killer.from, killer.to)) {
            stack.MoveFrom[p * PlySlots] = killer.from;
            stack.MoveTo[p * PlySlots] = killer.to;
            killerTried = killer;
            if (tryMove(killer.from, killer.to, false) == Tried::Cutoff) return leave(result);
        }

        // Step 15: castling, engine only.
        if constexpr (S == Side::Own) {
            if (pos.EngineMayCastle == 1) {
                for (const bool kingSide : {true, false}) {
                    const int c = EngineCastling(pos.EngineColor, kingSide);
                    if (!CanEngineCastle(pos, stack, c)) continue;
                    stack.MoveFrom[p * PlySlots] = c;
                    stack.MoveTo[p * PlySlots] = c;
                    MoveUndo undo;
                    MakeCastleMove(c, undo);
                    const int r = Search<T::Enemy>(alpha, beta, material);
                    UnmakeCastleMove(undo);
                    noLegalMoveYet = false;
                    if (settle(c, c, Empty, r) == Tried::Cutoff) return leave(result);
                }
            }
        }

        // Step 16: quiet moves, with futility near the horizon.
        T::GenQuiets(*this);
        const int r0 = rem();
        const bool futile =
            r0 <= FutilityMaxRem && AtLeast<S>(Favour<S>(mine, -MarginByRem[r0 - 1]), material);
        if (futile) noLegalMoveYet = false;
        const int last = T::MoveIndex(stack);
        const int enemyKing = T::EnemyKingSquare(pos);
        MovePicker picker(stack, last);
        // A futile node skips every move that cannot reach the enemy king;
        // the board does not change between picks, so the skipped moves can
        // be left out before picking.
        if (futile) {
            picker.Filter([&](int i) {
                return !CannotAttack(pos.Board[stack.MoveFrom[i]], stack.MoveTo[i], enemyKing);
            });
        }
        for (int i = picker.Next(); i >= 0; i = picker.Next()) {
            const int from = stack.MoveFrom[i], to = stack.MoveTo[i];
            if (from == hashFrom && to == hashTo) continue;
            if (from == killerTried.from && to == killerTried.to) continue;
            if (tryMove(from, to, false) == Tried::Cutoff) return leave(result);
            if (SearchState != SearchRunning) break;
        }
    }

    // Step 17: end of node.
    if (noLegalMoveYet && rem() >= 1 && !InCheckAtPly[p]) return leave(DrawScore);
    if (mine == mineAtEntry) best = Move{};
    StoreTable<S>(*this, entryKey, best.from, best.to, mineAtEntry, theirs, mine);
    return leave(mine);
}

template int Worker::Search<Side::Own>(int, int, int);
template int Worker::Search<Side::Opp>(int, int, int);

}  // namespace tess
