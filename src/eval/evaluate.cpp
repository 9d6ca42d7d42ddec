// Static positional evaluation.
//
// Every term is computed once per side by a body templated on the side and
// seen from that side (positive is good for it); Evaluate adds the engine's
// terms and subtracts the opponent's. The sum is kept in tenths of a pawn
// unit and divided by 10 at the end. Material is not counted here: the search
// keeps the running material balance.
#include "eval/evaluate.hpp"

#include <algorithm>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/movegen.hpp"
#include "board/side.hpp"
#include "eval/cache.hpp"
#include "eval/tables.hpp"

namespace tess {

namespace {

constexpr int TenthsPerUnit = 10;

// Piece terms (tenths).
constexpr int KnightOutpostFactor = 150;
constexpr int OtherOutpostFactor = 100;
constexpr int UndevelopedBishopPenalty = 110;
constexpr int KingDistancePenalty = 16;  // per square of min(file, rank) distance
constexpr int DoubledRookBonus = 120;
constexpr int RookOpenFileBonus = 160;
constexpr int RookHalfOpenFileBonus = 80;
constexpr int QueenOpenFileBonus = 80;
constexpr int QueenHalfOpenFileBonus = 40;
constexpr int SeventhRankBonus = 320;
constexpr int SecondOnSeventhBonus = 640;  // the second rook or queen there
constexpr int BishopPairBase = 320;
constexpr int BishopPairWeightCost = 10;  // per unit of own attacking weight

// Attacking weight: starts at 1; +1 per knight, bishop, rook, +3 per queen.
constexpr int WeightStart = 1;
constexpr int MinorWeight = 1;
constexpr int QueenWeight = 3;
// Below this multiplier the king centralises instead of hiding.
constexpr int KingWeightOffset = 2;
constexpr int KingSafetyThreshold = 1;

// King terms (tenths).
constexpr int KingCentreDistanceCost = 46;
constexpr int KingAwayFromHome = 31;
constexpr int KingShieldSingle = 16;
constexpr int KingShieldNone = 31;
constexpr int KingFileUncovered = 41;
constexpr int KingFlanksUncovered = 36;
constexpr int KingAttackCost = 12;  // times the square of the attacker count

// Pawn terms (tenths).
constexpr int PawnDuoBonus = 60;
constexpr int PassedPawnUnit = 25;  // times the square of the rank
constexpr std::array<int, 5> StackedPawnCost = {0, 0, 70, 280, 640};  // by pawns on a file
constexpr int IsolatedOnOpenFile = 220;
constexpr int IsolatedOnClosedFile = 100;
constexpr int BackwardOnOpenFile = 70;
constexpr int BackwardOnClosedFile = 50;
// Central pawn weights by real file a..h.
constexpr std::array<int, 8> CentralPawnWeight = {0, 0, 40, 80, 80, 20, 0, 0};

// Board geometry, in the engine's view (rank 1 is squares 21-28).
constexpr int RankStep = 10;
constexpr int FirstFileSquare = 21;  // the files by their rank-1 squares, 21 to 28
constexpr int LastFileSquare = 28;
constexpr int TurnedBoardSum = 119;  // a square and its cell on the turned board add up to this
constexpr int BackRankEnd = 29;      // squares below are on rank 1
constexpr int AboveFirstRank = 30;   // squares above are on ranks 2-8
constexpr int DuoRankStart = 50;     // squares above are on ranks 4-8
constexpr int SeventhRankFirst = 81;
constexpr int SeventhRankLast = 88;
constexpr int BelowLastRank = 89;  // squares below are on ranks 1-7
constexpr int AboveTopRank = 99;   // squares below are on ranks 1-8
constexpr int OutpostReach = 3;    // ranks ahead searched for a chasing pawn
// King squares that count as sheltered: files 1, 2, 7 and 8 of ranks 1 and 2.
constexpr std::array<int, 8> KingHomeSquares = {21, 22, 27, 28, 31, 32, 37, 38};

// The evaluation's view of one side. Bounds are written for the engine; for
// the opponent they are turned over with Rel (cell -> 119 - cell).
template <Side S>
struct EvalSide : SideTraits<S> {
    static constexpr bool IsOwnSide = S == Side::Own;
    // +1 for the engine, whose pieces move up the board; -1 for the opponent.
    static constexpr int Fwd = IsOwnSide ? 1 : -1;
    static constexpr int Up = RankStep * Fwd;
    // One rank ahead and one file to the left or right, as this side sees it.
    static constexpr int AheadLeft = (RankStep - 1) * Fwd;
    static constexpr int AheadRight = (RankStep + 1) * Fwd;
    // A cell as the engine would see it on this side's board.
    static constexpr int Rel(int sq) { return IsOwnSide ? sq : TurnedBoardSum - sq; }
    // Still below this side's last rank (ranks 1-7 from its side).
    static constexpr bool BeforeLastRank(int sq) { return Rel(sq) < BelowLastRank; }
    // Still above this side's first rank (ranks 2-8 from its side).
    static constexpr bool AfterFirstRank(int sq) { return Rel(sq) > AboveFirstRank; }
    static constexpr bool OnBackRank(int sq) { return Rel(sq) < BackRankEnd; }
    static constexpr bool OnSeventhRank(int sq) {
        return Rel(sq) >= SeventhRankFirst && Rel(sq) <= SeventhRankLast;
    }
    // Ranks 4 and above from this side, where pawn duos count.
    static constexpr bool DuoRank(int sq) { return Rel(sq) > DuoRankStart; }
    // Pawn advance beyond this side's second rank (0 to 5).
    static constexpr int PawnAdvance(int sq) { return Rel(sq) / RankStep - 3; }
    // Rank 1-8 from this side.
    static constexpr int RankFromSide(int sq) { return Rel(sq) / RankStep - 1; }
    static constexpr bool HomeSquare(int sq) {
        const int r = Rel(sq);
        for (const int home : KingHomeSquares)
            if (r == home) return true;
        return false;
    }
    static const std::array<int, 100>& KnightSquare() {
        if constexpr (IsOwnSide)
            return OwnKnightSquare;
        else
            return OppKnightSquare;
    }
    static const std::array<int, 100>& Outpost() {
        if constexpr (IsOwnSide)
            return OwnOutpost;
        else
            return OppOutpost;
    }
    // Number of this side's pieces attacking sq.
    static int CountAttackers(Position& pos, MoveStack& ms, int sq) {
        if constexpr (IsOwnSide)
            return CountOwnAttackers(pos, ms, sq);
        else
            return CountOppAttackers(pos, ms, sq);
    }
    // Their sum over five squares next to centre, in one pass over the list.
    static int CountAttackersNear(Position& pos, MoveStack& ms, int centre,
                                  const int (&squares)[5]) {
        if constexpr (IsOwnSide)
            return CountOwnAttackersNear(pos, ms, centre, squares);
        else
            return CountOppAttackersNear(pos, ms, centre, squares);
    }
};

// Running totals of one side's pass over its piece list.
struct SideTally {
    int sum = 0;  // tenths, from this side's view
    int weight = WeightStart;
    int onSeventh = 0;
    int bishops = 0;
};

constexpr std::array<int, 4> RookRays = {10, 1, -1, -10};
constexpr std::array<int, 4> BishopRays = {11, -9, -11, 9};

// The pawn terms: they read nothing but the board.
struct PawnView {
    const Position& pos;

    // True when a pawn of code `pawn` stands on from, from + step, ... while
    // `inside` holds.
    template <typename Bound>
    bool PawnOnWalk(int from, int step, int pawn, Bound inside) const {
        for (int sq = from; inside(sq); sq += step)
            if (pos.Board[sq] == pawn) return true;
        return false;
    }

    // 1 unless a pawn of side S stands on a file next to s, from s's rank back
    // to the side's second rank and, with alsoAhead, on up to its seventh rank.
    template <Side S>
    int NoFriendlyNeighbour(int s, bool alsoAhead) const {
        using T = EvalSide<S>;
        const auto behind = [](int sq) { return T::AfterFirstRank(sq); };
        const auto ahead = [](int sq) { return T::BeforeLastRank(sq); };
        for (const int n : {s - 1, s + 1}) {
            if (PawnOnWalk(n, -T::Up, T::Pawn, behind)) return 0;
            if (alsoAhead && PawnOnWalk(n, T::Up, T::Pawn, ahead)) return 0;
        }
        return 1;
    }

    // No friendly pawn anywhere on a neighbouring file (ranks 2 to 7).
    template <Side S>
    int PawnIsolated(int s) const {
        return NoFriendlyNeighbour<S>(s, true);
    }

    // No friendly pawn on a neighbouring file on the same rank or behind.
    template <Side S>
    int PawnBackward(int s) const {
        return NoFriendlyNeighbour<S>(s, false);
    }

    // No enemy pawn ahead on the same or a neighbouring file.
    template <Side S>
    int PawnPassed(int s) const {
        using T = EvalSide<S>;
        const auto ahead = [](int sq) { return T::BeforeLastRank(sq); };
        for (const int start : {s + T::Up, s + T::AheadLeft, s + T::AheadRight})
            if (PawnOnWalk(start, T::Up, T::EnemyPawn, ahead)) return 0;
        return 1;
    }

    // Per file, what one side's pawns on it add up to.
    struct FilePawns {
        int count = 0;
        int isolated = 0;
        int backward = 0;
    };

    // Terms of one pawn of side S on s (tenths, from that side's view).
    template <Side S>
    int ScorePawn(int s, int centralWeight, FilePawns& f) const {
        using T = EvalSide<S>;
        int sum = 0;
        if (T::DuoRank(s)) {
            if (pos.Board[s + 1] == T::Pawn) sum += PawnDuoBonus;
            if (pos.Board[s - 1] == T::Pawn) sum += PawnDuoBonus;
        }
        ++f.count;
        if (PawnIsolated<S>(s))
            ++f.isolated;
        else if (PawnBackward<S>(s))
            ++f.backward;
        sum += T::PawnAdvance(s) * centralWeight;
        if (PawnPassed<S>(s)) {
            const int rank = T::RankFromSide(s);
            sum += rank * rank * PassedPawnUnit;
        }
        return sum;
    }

    // Doubled, isolated and backward pawns of one side on one file.
    static int FileStructure(const FilePawns& f, bool enemyFileFree) {
        int sum = 0;
        if (f.count < static_cast<int>(StackedPawnCost.size())) sum -= StackedPawnCost[f.count];
        sum -= f.isolated * (enemyFileFree ? IsolatedOnOpenFile : IsolatedOnClosedFile);
        sum -= f.backward * (enemyFileFree ? BackwardOnOpenFile : BackwardOnClosedFile);
        return sum;
    }

    // Central weight of the engine-relative file whose rank-1 square is b; the
    // turned board puts the real files in reverse order.
    int CentralWeight(int b) const {
        const int file = b - FirstFileSquare;
        return CentralPawnWeight[pos.EngineColor == 2 ? 7 - file : file];
    }
};

// The piece and king terms of one position; the move stack's next ply is
// their scratch (mobility counts and the attacker cache).
struct Evaluator {
    Position& pos;
    MoveStack& ms;

    // Counts the squares a slider on s reaches along four rays: empty cells and
    // a final enemy piece. The count is formed in the side's write index.
    template <Side S>
    int CountSliderMoves(int s, const std::array<int, 4>& rays) {
        using T = EvalSide<S>;
        int count = 0;
        for (const int ray : rays) {
            int sq = s + ray;
            while (pos.Board[sq] == Empty) {
                ++count;
                sq += ray;
            }
            if (pos.Board[sq] & T::EnemyFlag) ++count;
        }
        // Counted locally, left in the index as counting there would leave it.
        T::MoveIndex(ms) = ms.Ply * PlySlots + count;
        return count;
    }

    // Outpost bonus for a piece on s that no enemy pawn on a neighbouring file,
    // up to three ranks ahead, can chase away.
    template <Side S>
    int OutpostBonus(int s, int factor) {
        using T = EvalSide<S>;
        const int weight = T::Outpost()[s];
        if (weight == 0) return 0;
        for (int ahead = 0; ahead < OutpostReach; ++ahead) {
            const int base = s + ahead * T::Up;
            if (pos.Board[base + T::AheadLeft] == T::EnemyPawn ||
                pos.Board[base + T::AheadRight] == T::EnemyPawn)
                return 0;
        }
        return weight * factor;
    }

    template <Side S>
    void ScoreKnight(int s, SideTally& t) {
        using T = EvalSide<S>;
        t.weight += MinorWeight;
        t.sum += T::KnightSquare()[s];
        t.sum += OutpostBonus<S>(s, KnightOutpostFactor);
        t.sum += KingProximity[T::EnemyKingSquare(pos)][s];
    }

    template <Side S>
    void ScoreBishop(int s, SideTally& t) {
        using T = EvalSide<S>;
        t.weight += MinorWeight;
        ++t.bishops;
        t.sum += BishopMobility[CountSliderMoves<S>(s, BishopRays)];
        t.sum += OutpostBonus<S>(s, OtherOutpostFactor);
        if (T::OnBackRank(s)) t.sum -= UndevelopedBishopPenalty;
    }

    enum class FileKind { Closed, HalfOpen, Open };

    // The first pawn ahead of s (up to this side's seventh rank) decides: own
    // pawn closed, enemy pawn half-open, none open. Other pieces are looked past.
    template <Side S>
    FileKind FileAhead(int s) {
        using T = EvalSide<S>;
        for (int sq = s + T::Up; T::BeforeLastRank(sq); sq += T::Up) {
            if (pos.Board[sq] == T::Pawn) return FileKind::Closed;
            if (pos.Board[sq] == T::EnemyPawn) return FileKind::HalfOpen;
        }
        return FileKind::Open;
    }

    template <Side S>
    void ScoreRookOrQueen(int s, bool isRook, SideTally& t) {
        using T = EvalSide<S>;
        const int enemyKing = T::EnemyKingSquare(pos);
        t.weight += isRook ? MinorWeight : QueenWeight;
        if (isRook) t.sum += RookMobility[CountSliderMoves<S>(s, RookRays)];
        t.sum -=
            KingDistancePenalty * std::min(FileDistance[enemyKing][s], RankDistance[enemyKing][s]);
        // Both sides look up the board (towards 98) for a rook doubling the file:
        // ahead of the engine's pieces, behind the opponent's.
        int sq = s + RankStep;
        while (sq < AboveTopRank && pos.Board[sq] == Empty) sq += RankStep;
        if (sq < AboveTopRank && pos.Board[sq] == T::Rook) t.sum += DoubledRookBonus;
        switch (FileAhead<S>(s)) {
        case FileKind::Open: t.sum += isRook ? RookOpenFileBonus : QueenOpenFileBonus; break;
        case FileKind::HalfOpen:
            t.sum += isRook ? RookHalfOpenFileBonus : QueenHalfOpenFileBonus;
            break;
        case FileKind::Closed: break;
        }
        if (T::OnSeventhRank(s)) {
            ++t.onSeventh;
            t.sum += t.onSeventh == 2 ? SecondOnSeventhBonus : SeventhRankBonus;
        }
        t.sum += OutpostBonus<S>(s, OtherOutpostFactor);
    }

    // Scores the knights, bishops, rooks and queens of one side's list, each
    // listed square once.
    template <Side S>
    SideTally ScorePieces() {
        using T = EvalSide<S>;
        SideTally t;
        const auto& list = T::PieceList(pos);
        const int end = T::ListEnd(pos);
        const std::uint32_t stamp = ms.NextVisitStamp();
        for (int i = 0; i < end; ++i) {
            const int s = list[i];
            if (ms.VisitMark[s] == stamp) continue;
            ms.VisitMark[s] = stamp;
            const int code = pos.Board[s];
            if (code == T::Knight)
                ScoreKnight<S>(s, t);
            else if (code == T::Bishop)
                ScoreBishop<S>(s, t);
            else if (code == T::Rook)
                ScoreRookOrQueen<S>(s, true, t);
            else if (code == T::Queen)
                ScoreRookOrQueen<S>(s, false, t);
        }
        return t;
    }

    // 0 on the four centre squares up to 6 in the corners: per rank and file
    // index 0-7, 3 2 1 0 0 1 2 3.
    int CentreDistance(int sq) {
        const auto part = [](int i) { return i <= 3 ? 3 - i : i - 4; };
        return part(sq / RankStep - 2) + part(sq % RankStep - 1);
    }

    // King safety of side S, scaled by the enemy's attacking weight; with little
    // enemy material the king is drawn to the centre instead.
    template <Side S>
    int KingTerm(int enemyWeight) {
        using T = EvalSide<S>;
        const int k = T::KingSquare(pos);
        // A board without this side's king has no king term.
        if (k < FirstPlayingCell || k > LastPlayingCell) return 0;
        const int m = enemyWeight - KingWeightOffset;
        if (m <= KingSafetyThreshold) return -KingCentreDistanceCost * CentreDistance(k);

        int safety = T::HomeSquare(k) ? 0 : -KingAwayFromHome;

        int shield = 0;
        for (const int d : {-1, 1, T::AheadLeft, T::Up, T::AheadRight})
            if (pos.Board[k + d] & T::Flag) ++shield;
        if (shield == 1)
            safety -= KingShieldSingle;
        else if (shield == 0)
            safety -= KingShieldNone;

        const auto ahead = [](int sq) { return T::BeforeLastRank(sq); };
        const PawnView pawns{pos};
        if (!pawns.PawnOnWalk(k + T::Up, T::Up, T::Pawn, ahead)) {
            safety -= KingFileUncovered;
            if (!pawns.PawnOnWalk(k + T::AheadLeft, T::Up, T::Pawn, ahead) &&
                !pawns.PawnOnWalk(k + T::AheadRight, T::Up, T::Pawn, ahead))
                safety -= KingFlanksUncovered;
        }

        // Counted in this order; the last attacker found stays in LastAttacker of
        // the raised ply, which callers can see.
        const int zone[5] = {k + 1, k - 1, k + T::AheadLeft, k + T::Up, k + T::AheadRight};
        const int attackers = EvalSide<T::Enemy>::CountAttackersNear(pos, ms, k, zone);
        safety -= KingAttackCost * attackers * attackers;

        return m * safety;
    }

    // Bishop pair bonus, smaller the more attacking material the side keeps.
    static int BishopPairBonus(const SideTally& t) {
        return t.bishops == 2 ? BishopPairBase - BishopPairWeightCost * t.weight : 0;
    }
};

}  // namespace

int CountOwnRookMoves(Position& pos, MoveStack& ms, int s) {
    return Evaluator{pos, ms}.CountSliderMoves<Side::Own>(s, RookRays);
}
int CountOwnBishopMoves(Position& pos, MoveStack& ms, int s) {
    return Evaluator{pos, ms}.CountSliderMoves<Side::Own>(s, BishopRays);
}
int CountOppRookMoves(Position& pos, MoveStack& ms, int s) {
    return Evaluator{pos, ms}.CountSliderMoves<Side::Opp>(s, RookRays);
}
int CountOppBishopMoves(Position& pos, MoveStack& ms, int s) {
    return Evaluator{pos, ms}.CountSliderMoves<Side::Opp>(s, BishopRays);
}

int OwnPawnIsolated(const Position& pos, int s) { return PawnView{pos}.PawnIsolated<Side::Own>(s); }
int OwnPawnBackward(const Position& pos, int s) { return PawnView{pos}.PawnBackward<Side::Own>(s); }
int OwnPawnPassed(const Position& pos, int s) { return PawnView{pos}.PawnPassed<Side::Own>(s); }
int OppPawnIsolated(const Position& pos, int s) { return PawnView{pos}.PawnIsolated<Side::Opp>(s); }
int OppPawnBackward(const Position& pos, int s) { return PawnView{pos}.PawnBackward<Side::Opp>(s); }
int OppPawnPassed(const Position& pos, int s) { return PawnView{pos}.PawnPassed<Side::Opp>(s); }

int EvaluatePawns(const Position& pos, EvalState& ev, std::uint32_t pawnLow,
                  std::uint32_t pawnHigh) {
    const bool cached = pawnLow != 0 || pawnHigh != 0;
    int value = 0;
    if (cached && ev.PawnCache.Probe(pawnLow, pawnHigh, value)) return value;

    const PawnView pawns{pos};
    int sum = 0;
    for (int b = FirstFileSquare; b <= LastFileSquare; ++b) {
        PawnView::FilePawns own;
        PawnView::FilePawns opp;
        const int w = pawns.CentralWeight(b);
        for (int s = b + RankStep; s < BelowLastRank; s += RankStep) {
            if (pos.Board[s] == OwnPawn)
                sum += pawns.ScorePawn<Side::Own>(s, w, own);
            else if (pos.Board[s] == OppPawn)
                sum -= pawns.ScorePawn<Side::Opp>(s, w, opp);
        }
        sum += PawnView::FileStructure(own, opp.count == 0);
        sum -= PawnView::FileStructure(opp, own.count == 0);
    }

    if (cached) ev.PawnCache.Store(pawnLow, pawnHigh, sum);
    return sum;
}

int Evaluate(Position& pos, MoveStack& ms, EvalState& ev, std::uint32_t hashLow,
             std::uint32_t hashHigh, std::uint32_t pawnLow, std::uint32_t pawnHigh) {
    const bool cached = hashLow != 0 || hashHigh != 0;
    int value = 0;
    if (cached && ev.EvalCache.Probe(hashLow, hashHigh, value)) return value;
    // The pawn cache entry read at the end starts loading now.
    ev.PawnCache.Prefetch(pawnLow);

    // One ply up: the attacker counts use the next ply's LastAttacker slot
    // and the mobility counts the next ply's move-list base.
    ++ms.Ply;
    ms.OppKingCapturable = 0;
    ms.OwnKingCapturable = 0;

    Evaluator e{pos, ms};
    const SideTally own = e.ScorePieces<Side::Own>();
    const SideTally opp = e.ScorePieces<Side::Opp>();
    int sum = own.sum - opp.sum;
    sum += e.KingTerm<Side::Own>(opp.weight);
    sum -= e.KingTerm<Side::Opp>(own.weight);
    sum += Evaluator::BishopPairBonus(own) - Evaluator::BishopPairBonus(opp);

    --ms.Ply;
    sum += EvaluatePawns(pos, ev, pawnLow, pawnHigh);

    const int result = sum / TenthsPerUnit;
    if (cached) ev.EvalCache.Store(hashLow, hashHigh, result);
    return result;
}

}  // namespace tess
