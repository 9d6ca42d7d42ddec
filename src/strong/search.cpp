// The strong search.
#include "strong/search.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "strong/eval.hpp"
#include "strong/movegen.hpp"
#include "strong/see.hpp"
#include "strong/tunables.hpp"

namespace tess::strong {

namespace {

// A piece and the square it moved to, as an index into the move-ordering
// tables: colour and type (12 pieces) times 64 squares.
constexpr int PieceSquareCount = 12 * SquareCount;
constexpr int NoPieceSquare = -1;

int PieceSquareOf(Piece p, Square to) { return (ColorOf(p) * 6 + TypeOf(p)) * SquareCount + to; }

// History scores stay within +-HistoryLimit.
constexpr int HistoryLimit = 16384;

// A static evaluation not taken (the side to move is in check).
constexpr int NoEval = -InfiniteValue;

// Polls of the main thread: one every this many nodes.
constexpr int PollInterval = 2048;

// Move ordering bands.
constexpr int TableMoveOrder = 1 << 30;
constexpr int GoodCaptureOrder = 1 << 28;
constexpr int KillerOrder = 1 << 26;
constexpr int BadCaptureOrder = -(1 << 28);
constexpr int UnderPromotionOrder = -(1 << 29);

// The margins, depth limits and reductions (AspirationDelta, FutilityBase
// and the rest) are in strong/tunables.hpp: constants here, variables in the
// tuning build.

// Late move reductions: ReductionBase + ln(depth) ln(moves) / ReductionDivisor,
// both in hundredths. The tuning build works the formula out at each call,
// since its settings change between searches.
constexpr double ReductionUnit = 100.0;
double ReductionOf(double logDepth, double logMoves) {
    return ReductionBase / ReductionUnit + logDepth * logMoves / (ReductionDivisor / ReductionUnit);
}
struct ReductionTable {
    std::array<double, 64> logs{};
    std::array<std::array<int, 64>, 64> r{};
    ReductionTable() {
        for (int i = 1; i < 64; ++i) logs[i] = std::log(i);
        for (int d = 1; d < 64; ++d)
            for (int m = 1; m < 64; ++m) r[d][m] = static_cast<int>(ReductionOf(logs[d], logs[m]));
    }
};
const ReductionTable Reductions;

int Reduction(int depth, int moveCount) {
    const int d = std::min(depth, 63), m = std::min(moveCount, 63);
    if constexpr (TuningBuild)
        return d > 0 && m > 0
                   ? static_cast<int>(ReductionOf(Reductions.logs[d], Reductions.logs[m]))
                   : 0;
    return Reductions.r[d][m];
}

// Late move pruning: quiet moves after this many are not searched.
int LateMoveCount(int depth, bool improving) { return (3 + depth * depth) / (improving ? 1 : 2); }

int HistoryBonus(int depth) { return std::min(16 * depth * depth + 32 * depth + 16, 1600); }

// Moves a history score towards the limit by bonus (negative: a malus).
void UpdateHistory(std::int16_t& h, int bonus) {
    h = static_cast<std::int16_t>(h + bonus - h * std::abs(bonus) / HistoryLimit);
}

// Scores to and from the table: mates are stored as distances from the
// node, not from the root.
int ScoreToTable(int score, int ply) {
    return score >= MateBound ? score + ply : score <= -MateBound ? score - ply : score;
}
int ScoreFromTable(int score, int ply) {
    return score >= MateBound ? score - ply : score <= -MateBound ? score + ply : score;
}

bool IsQuiet(Move m) { return !m.IsCapture() && !m.IsPromotion(); }

// What a node's best score is, searched in the window (alpha, beta).
Bound ResultBound(int score, int alpha, int beta) {
    return score >= beta ? LowerBound : score > alpha ? ExactBound : UpperBound;
}

struct StackEntry {
    // The move made from this ply, and its piece and target square. The
    // histories know a move by where its piece lands: for castling, the
    // king's destination (not the rook's square, which the move names).
    Move move;
    int pieceSquare = NoPieceSquare;
    int staticEval = NoEval;
    std::array<Move, 2> killers{};
    // Plies since the last null move (repetitions do not reach across one).
    int pliesFromNull = 0;
    // A move left out of this node's search (the singular test's).
    Move excluded;
};

struct RootMove {
    Move move;
    int score = -InfiniteValue;
    int previousScore = -InfiniteValue;
    Bound bound = ExactBound;
    std::vector<Move> pv;
};

}  // namespace

// Each thread's search: its board, stack, lines and move-ordering tables.
class SearchThread {
  public:
    SearchThread(Searcher& owner, int index)
        : owner_(owner), index_(index), tables_(std::make_unique<OrderingTables>()) {}

    void Clear() { *tables_ = OrderingTables{}; }

    // Runs the iterations of a search. The main thread (hooks given) fills
    // outcome and decides when the search ends.
    void Iterate(const Board& root, const SearchLimits& limits, SearchHooks* hooks,
                 SearchOutcome* outcome);

    std::int64_t Nodes() const { return nodes_.load(std::memory_order_relaxed); }
    // The count starts again (before a helper is woken, so that the count
    // of every thread never holds a search before).
    void ResetNodes() { nodes_.store(0, std::memory_order_relaxed); }
    int SelDepth() const { return seldepth_; }

  private:
    struct OrderingTables {
        // Quiet moves by side, from and to.
        std::array<std::array<std::int16_t, SquareCount * SquareCount>, ColorCount> quiet{};
        // Captures by the capturing piece and square, and the piece taken.
        std::array<std::array<std::int16_t, PieceTypeCount>, PieceSquareCount> capture{};
        // Quiet moves by the move one and two plies before.
        std::array<std::array<std::int16_t, PieceSquareCount>, PieceSquareCount> continuation{};
        // The reply that refuted each move last time.
        std::array<Move, PieceSquareCount> counter{};
    };

    class MovePicker;

    int Search(int alpha, int beta, int depth, int ply, bool cutNode);
    int Quiesce(int alpha, int beta, int ply);
    // The root moves pvIndex_ on, searched to depth in (alpha, beta).
    int RootSearch(int alpha, int beta, int depth);
    // Searches line pvIndex_ of an iteration to depth in an aspiration
    // window; returns its score.
    int SearchLine(int depth, bool& failedLow);

    bool IsDraw(int ply) const;
    void CountNode();
    // The nodes before the next poll (the main thread) or look at the node
    // limit (a helper, which ends its own search when none are left).
    void ClaimPollNodes() {
        if (hooks_ != nullptr) {
            pollCountdown_ = owner_.ClaimNodes(hooks_->NodesBeforePoll(PollInterval), true);
            return;
        }
        pollCountdown_ = owner_.ClaimNodes(PollInterval, false);
        if (pollCountdown_ == 0) {
            ownStop_ = true;
            pollCountdown_ = PollInterval;
        }
    }
    bool Stopping() const { return ownStop_ || owner_.Stopping(); }
    void MakeMove(Move m, Undo& undo, int ply);
    void UnmakeMove(Move m, const Undo& undo);
    void MakeNullMove(Undo& undo, int ply);
    void UnmakeNullMove(const Undo& undo);
    // The static evaluation of the position at ply (the current one).
    int StaticEval(int ply);
    int QuietScore(Move m, Piece piece, int ply) const;
    void UpdateQuietStats(Move best, int ply, int depth, const Move* tried, int triedCount);
    void UpdateCaptureStats(Move best, int depth, const Move* tried, int triedCount);
    void UpdatePV(int ply, Move m);
    IterationInfo InfoOfIteration(int depth, bool failedLow) const;

    Searcher& owner_;
    const int index_;
    SearchHooks* hooks_ = nullptr;
    Board board_;
    std::unique_ptr<OrderingTables> tables_;
    // The keys of the positions before the current one: the game's, then
    // the search path's.
    std::vector<Key> keys_;
    // Entries 0-3 stand before the root so that ply - 4 is always an entry.
    static constexpr int StackOffset = 4;
    std::array<StackEntry, MaxPly + StackOffset + 2> stack_{};
    StackEntry& At(int ply) { return stack_[ply + StackOffset]; }
    const StackEntry& At(int ply) const { return stack_[ply + StackOffset]; }
    std::array<std::array<Move, MaxPly + 1>, MaxPly + 1> pv_{};
    // The network of the running search (null: the hand-written
    // evaluation), and its accumulators by ply. An entry is brought up to
    // date from its parent only when its position is evaluated: many nodes
    // never are (table cut-offs, pruned moves).
    struct NetworkEntry {
        nnue::Accumulator accumulator;
        // What the move into this ply changed.
        nnue::Change change;
        bool ready = false;
    };
    const nnue::Network* network_ = nullptr;
    std::unique_ptr<std::array<NetworkEntry, MaxPly + 2>> networkStack_ =
        std::make_unique<std::array<NetworkEntry, MaxPly + 2>>();
    std::array<int, MaxPly + 1> pvLength_{};
    std::vector<RootMove> rootMoves_;
    int pvIndex_ = 0;
    int rootDepth_ = 0;
    int seldepth_ = 0;
    std::atomic<std::int64_t> nodes_{0};
    int pollCountdown_ = PollInterval;
    // A helper ends its own search once no node of the limit is left to claim.
    bool ownStop_ = false;
    // A best move found in an iteration that was then cut short.
    int cutDepth_ = 0;
    ScoredLine cutLine_;
    Move previousBest_;
};

// Picks a node's moves best first: the table's move, captures that do not
// lose material (by victim, then by their history), killers and the
// counter-move, quiet moves by their histories, then losing captures and
// under-promotions. Losing captures are found when first picked.
class SearchThread::MovePicker {
  public:
    // capturesOnly: the quiescence's moves (all moves when in check).
    MovePicker(const SearchThread& t, Move tableMove, int ply, bool capturesOnly)
        : thread_(t) {
        const Board& b = t.board_;
        if (capturesOnly && !b.InCheck())
            GenerateCaptures(b, list_);
        else
            GenerateMoves(b, list_);
        const StackEntry& here = t.At(ply);
        const int before = t.At(ply - 1).pieceSquare;
        const Move counter = before != NoPieceSquare ? t.tables_->counter[before] : Move();
        for (int i = 0; i < list_.size(); ++i) {
            const Move m = list_[i];
            int s;
            if (m == tableMove) {
                s = TableMoveOrder;
            } else if (m.IsPromotion() && m.PromotionType() != Queen) {
                s = UnderPromotionOrder;
            } else if (m.IsCapture() || m.IsPromotion()) {
                const PieceType victim =
                    m.Flag() == EnPassantFlag ? Pawn
                    : m.IsCapture()           ? TypeOf(b.PieceOn(m.To()))
                                              : Pawn;
                const Piece mover = b.PieceOn(m.From());
                s = GoodCaptureOrder + 16 * SeeValue[victim] +
                    (m.IsPromotion() ? SeeValue[Queen] : 0) +
                    t.tables_->capture[PieceSquareOf(mover, m.To())][victim] / 64;
            } else if (m == here.killers[0]) {
                s = KillerOrder + 2;
            } else if (m == here.killers[1]) {
                s = KillerOrder + 1;
            } else if (m == counter) {
                s = KillerOrder;
            } else {
                s = t.QuietScore(m, b.PieceOn(m.From()), ply);
            }
            scores_[i] = s;
        }
    }

    // The next move, or no move when all have been given.
    Move Next() {
        for (;;) {
            if (next_ >= list_.size()) return Move();
            int best = next_;
            for (int i = next_ + 1; i < list_.size(); ++i)
                if (scores_[i] > scores_[best]) best = i;
            const Move m = list_[best];
            const int s = scores_[best];
            // A capture that loses material waits for the end.
            if (s >= GoodCaptureOrder && s < TableMoveOrder && !m.IsPromotion() &&
                !SeeAtLeast(thread_.board_, m, 0)) {
                scores_[best] = BadCaptureOrder + (s - GoodCaptureOrder);
                continue;
            }
            std::swap(scores_[best], scores_[next_]);
            list_.Swap(best, next_);
            return list_[next_++];
        }
    }

  private:
    const SearchThread& thread_;
    MoveList list_;
    std::array<int, MaxMoves> scores_{};
    int next_ = 0;
};


void SearchThread::CountNode() {
    // A node entered once the search is stopping (a re-search asked for
    // before the caller has looked) is not searched, and not counted: the
    // counts stay within a node limit.
    if (Stopping()) return;
    nodes_.store(nodes_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (--pollCountdown_ > 0) return;
    if (hooks_ != nullptr && hooks_->Poll()) owner_.Stop();
    ClaimPollNodes();
}

void SearchThread::MakeMove(Move m, Undo& undo, int ply) {
    StackEntry& here = At(ply);
    here.move = m;
    here.pieceSquare = PieceSquareOf(board_.PieceOn(m.From()), m.Destination());
    keys_.push_back(board_.HashKey());
    if (network_ != nullptr) {
        const nnue::PieceSets before = nnue::PieceSets::Of(board_);
        board_.MakeMove(m, undo);
        NetworkEntry& child = (*networkStack_)[ply + 1];
        child.change = nnue::ChangeBetween(before, nnue::PieceSets::Of(board_));
        child.ready = false;
    } else {
        board_.MakeMove(m, undo);
    }
    At(ply + 1).pliesFromNull = here.pliesFromNull + 1;
}

void SearchThread::UnmakeMove(Move m, const Undo& undo) {
    board_.UnmakeMove(m, undo);
    keys_.pop_back();
}

void SearchThread::MakeNullMove(Undo& undo, int ply) {
    keys_.push_back(board_.HashKey());
    board_.MakeNullMove(undo);
    NetworkEntry& child = (*networkStack_)[ply + 1];
    child.change = nnue::Change{};
    child.ready = false;
    At(ply + 1).pliesFromNull = 0;
}

void SearchThread::UnmakeNullMove(const Undo& undo) {
    board_.UnmakeNullMove(undo);
    keys_.pop_back();
}

int SearchThread::StaticEval(int ply) {
    if (network_ == nullptr) return Evaluate(board_);
    auto& stack = *networkStack_;
    // The root's entry is always ready.
    int from = ply;
    while (!stack[from].ready) --from;
    for (int k = from + 1; k <= ply; ++k) {
        nnue::Apply(*network_, stack[k - 1].accumulator, stack[k].change, stack[k].accumulator);
        stack[k].ready = true;
    }
    const int eval = nnue::Output(*network_, stack[ply].accumulator, board_.SideToMove());
    return std::clamp(eval, -EvalLimit + 1, EvalLimit - 1);
}

bool SearchThread::IsDraw(int ply) const {
    if (board_.InsufficientMaterial()) return true;
    if (board_.FiftyMoveRuleReached()) {
        // A mate given by the move that reached the limit still counts.
        if (!board_.InCheck()) return true;
        MoveList list;
        GenerateMoves(board_, list);
        return !list.empty();
    }
    const Key key = board_.HashKey();
    const std::size_t n = keys_.size();
    const std::size_t reach = std::min<std::size_t>(
        n, static_cast<std::size_t>(std::min(board_.HalfmoveClock(), At(ply).pliesFromNull)));
    for (std::size_t back = 2; back <= reach; back += 2)
        if (keys_[n - back] == key) return true;
    return false;
}

inline int SearchThread::QuietScore(Move m, Piece piece, int ply) const {
    const int ps = PieceSquareOf(piece, m.Destination());
    int s = tables_->quiet[ColorOf(piece)][m.From() * SquareCount + m.Destination()];
    const int one = At(ply - 1).pieceSquare, two = At(ply - 2).pieceSquare;
    if (one != NoPieceSquare) s += tables_->continuation[one][ps];
    if (two != NoPieceSquare) s += tables_->continuation[two][ps];
    return s;
}

void SearchThread::UpdateQuietStats(Move best, int ply, int depth, const Move* tried,
                                    int triedCount) {
    StackEntry& here = At(ply);
    if (here.killers[0] != best) {
        here.killers[1] = here.killers[0];
        here.killers[0] = best;
    }
    const int one = At(ply - 1).pieceSquare, two = At(ply - 2).pieceSquare;
    if (one != NoPieceSquare) tables_->counter[one] = best;
    const int bonus = HistoryBonus(depth);
    const Color us = board_.SideToMove();
    const auto update = [&](Move m, int b) {
        const int ps = PieceSquareOf(board_.PieceOn(m.From()), m.Destination());
        UpdateHistory(tables_->quiet[us][m.From() * SquareCount + m.Destination()], b);
        if (one != NoPieceSquare) UpdateHistory(tables_->continuation[one][ps], b);
        if (two != NoPieceSquare) UpdateHistory(tables_->continuation[two][ps], b);
    };
    update(best, bonus);
    for (int i = 0; i < triedCount; ++i)
        if (tried[i] != best) update(tried[i], -bonus);
}

void SearchThread::UpdateCaptureStats(Move best, int depth, const Move* tried, int triedCount) {
    const int bonus = HistoryBonus(depth);
    const auto update = [&](Move m, int b) {
        const PieceType victim =
            m.Flag() == EnPassantFlag || !m.IsCapture() ? Pawn : TypeOf(board_.PieceOn(m.To()));
        UpdateHistory(tables_->capture[PieceSquareOf(board_.PieceOn(m.From()), m.To())][victim],
                      b);
    };
    if (!IsQuiet(best)) update(best, bonus);
    for (int i = 0; i < triedCount; ++i)
        if (tried[i] != best) update(tried[i], -bonus);
}

void SearchThread::UpdatePV(int ply, Move m) {
    pv_[ply][0] = m;
    const int childLength = ply + 1 <= MaxPly ? pvLength_[ply + 1] : 0;
    for (int i = 0; i < childLength && i + 1 < MaxPly; ++i) pv_[ply][i + 1] = pv_[ply + 1][i];
    pvLength_[ply] = std::min(childLength + 1, MaxPly);
}

int SearchThread::Quiesce(int alpha, int beta, int ply) {
    CountNode();
    if (Stopping()) return 0;
    const bool pvNode = beta - alpha > 1;
    pvLength_[ply] = 0;
    seldepth_ = std::max(seldepth_, ply);
    if (IsDraw(ply)) return 0;
    const bool inCheck = board_.InCheck();
    if (ply >= MaxPly - 1) return inCheck ? 0 : StaticEval(ply);

    const Key key = board_.HashKey();
    TableEntry entry;
    const bool hit = owner_.table_.Probe(key, entry);
    const int tableScore = hit ? ScoreFromTable(entry.score, ply) : 0;
    if (hit && !pvNode &&
        (entry.bound == ExactBound || (entry.bound == LowerBound && tableScore >= beta) ||
         (entry.bound == UpperBound && tableScore <= alpha)))
        return tableScore;

    int bestScore = -InfiniteValue;
    int standPat = NoEval;
    if (!inCheck) {
        standPat = hit ? entry.eval : StaticEval(ply);
        bestScore = standPat;
        if (hit && (entry.bound == ExactBound ||
                    (entry.bound == LowerBound && tableScore > standPat) ||
                    (entry.bound == UpperBound && tableScore < standPat)))
            bestScore = tableScore;
        if (bestScore >= beta) {
            if (!hit) owner_.table_.Store(key, Move(), ScoreToTable(bestScore, ply), standPat, 0,
                                         LowerBound);
            return bestScore;
        }
        alpha = std::max(alpha, bestScore);
    }

    MovePicker picker(*this, hit ? entry.move : Move(), ply, true);
    Move bestMove;
    int moveCount = 0;
    const int startAlpha = alpha;
    while (const Move m = picker.Next()) {
        ++moveCount;
        if (!inCheck && bestScore > -MateBound) {
            if (m.IsPromotion() && m.PromotionType() != Queen) continue;
            const PieceType victim = m.Flag() == EnPassantFlag ? Pawn
                                     : m.IsCapture()           ? TypeOf(board_.PieceOn(m.To()))
                                                               : Pawn;
            if (!m.IsPromotion() && standPat + SeeValue[victim] + QuiesceFutilityMargin <= alpha) {
                bestScore = std::max(bestScore, standPat + SeeValue[victim]);
                continue;
            }
            if (!SeeAtLeast(board_, m, 0)) continue;
        }
        Undo undo;
        MakeMove(m, undo, ply);
        const int score = -Quiesce(-beta, -alpha, ply + 1);
        UnmakeMove(m, undo);
        if (Stopping()) return 0;
        if (score > bestScore) {
            bestScore = score;
            if (score > alpha) {
                bestMove = m;
                if (pvNode) UpdatePV(ply, m);
                if (score >= beta) break;
                alpha = score;
            }
        }
    }
    if (inCheck && moveCount == 0) return -MateValue + ply;

    const Bound bound = ResultBound(bestScore, startAlpha, beta);
    owner_.table_.Store(key, bestMove, ScoreToTable(bestScore, ply), standPat == NoEval ? 0 : standPat,
                        0, bound);
    return bestScore;
}

int SearchThread::Search(int alpha, int beta, int depth, int ply, bool cutNode) {
    const bool pvNode = beta - alpha > 1;
    if (depth <= 0) return Quiesce(alpha, beta, ply);
    CountNode();
    if (Stopping()) return 0;
    pvLength_[ply] = 0;
    seldepth_ = std::max(seldepth_, ply);

    if (IsDraw(ply)) return 0;
    const bool inCheck = board_.InCheck();
    if (ply >= MaxPly - 1) return inCheck ? 0 : StaticEval(ply);
    // No mate from here can beat one already found nearer the root.
    alpha = std::max(alpha, -MateValue + ply);
    beta = std::min(beta, MateValue - ply - 1);
    if (alpha >= beta) return alpha;

    // The singular test searches this same node without its table move:
    // the table's entry is the full node's, so it is neither read nor
    // written.
    const Move excluded = At(ply).excluded;
    const Key key = board_.HashKey();
    TableEntry entry;
    const bool hit = !excluded && owner_.table_.Probe(key, entry);
    const int tableScore = hit ? ScoreFromTable(entry.score, ply) : 0;
    const Move tableMove = hit ? entry.move : Move();
    if (hit && !pvNode && entry.depth >= depth && board_.HalfmoveClock() < 90 &&
        (entry.bound == ExactBound || (entry.bound == LowerBound && tableScore >= beta) ||
         (entry.bound == UpperBound && tableScore <= alpha))) {
        if (tableScore >= beta && tableMove && IsQuiet(tableMove) && IsLegal(board_, tableMove))
            UpdateQuietStats(tableMove, ply, depth, nullptr, 0);
        return tableScore;
    }

    StackEntry& here = At(ply);
    At(ply + 1).killers = {};
    int eval = NoEval;
    bool improving = false;
    if (!inCheck) {
        // The singular test's node keeps the evaluation it already has.
        if (!excluded) here.staticEval = hit ? entry.eval : StaticEval(ply);
        eval = here.staticEval;
        if (hit && (entry.bound == ExactBound ||
                    (entry.bound == LowerBound && tableScore > eval) ||
                    (entry.bound == UpperBound && tableScore < eval)))
            eval = tableScore;
        if (!hit && !excluded) owner_.table_.Store(key, Move(), 0, here.staticEval, -1, NoBound);
        const int twoBack = At(ply - 2).staticEval;
        improving = twoBack != NoEval && here.staticEval > twoBack;
    } else {
        here.staticEval = NoEval;
    }

    const Color us = board_.SideToMove();
    const bool hasPieces = (board_.Pieces(us) & ~board_.Pieces(us, Pawn) & ~board_.Pieces(us, King)) != 0;

    if (!pvNode && !inCheck && !excluded) {
        // Reverse futility: far enough above beta that a quiet move keeps it.
        if (depth <= ReverseFutilityDepth &&
            eval - ReverseFutilityMargin * (depth - improving) >= beta && eval < MateBound)
            return eval;
        // Razoring: far below alpha, only captures can help.
        if (depth <= 2 && eval + RazorMargin * depth < alpha) {
            const int score = Quiesce(alpha, alpha + 1, ply);
            if (score <= alpha) return score;
        }
        // Null move: passing still holds beta.
        if (depth >= NullMoveDepth && eval >= beta && hasPieces && At(ply - 1).move &&
            here.staticEval >= beta - 20 * depth) {
            const int r = 3 + depth / 3 + std::min((eval - beta) / 200, 3);
            here.move = Move();
            here.pieceSquare = NoPieceSquare;
            Undo undo;
            MakeNullMove(undo, ply);
            const int score = -Search(-beta, -beta + 1, depth - r, ply + 1, !cutNode);
            UnmakeNullMove(undo);
            if (Stopping()) return 0;
            if (score >= beta) return score >= MateBound ? beta : score;
        }
    }

    // Internal iterative reduction: with no move from the table this node
    // is probably new; search it shallower first.
    if ((pvNode || cutNode) && depth >= InternalReductionDepth && !tableMove && !excluded) --depth;

    MovePicker picker(*this, tableMove, ply, false);
    std::array<Move, 64> quietsTried;
    std::array<Move, 32> capturesTried;
    int quietCount = 0, captureCount = 0;
    int moveCount = 0;
    int bestScore = -InfiniteValue;
    Move bestMove;
    const int startAlpha = alpha;
    bool skipQuiets = false;

    while (const Move m = picker.Next()) {
        if (m == excluded) continue;
        const bool quiet = IsQuiet(m);
        // Every mate is a check, and the move count and futility that leave
        // out quiet moves judge only what a quiet move can gain: a quiet
        // move that gives check is spared both, also once the rest are
        // skipped (a losing one still meets the exchange test). Whether it
        // checks is asked only where a quiet move would be left out.
        int checks = -1;
        const auto willCheck = [&] {
            if (checks < 0) checks = board_.GivesCheck(m) ? 1 : 0;
            return checks == 1;
        };
        if (quiet && skipQuiets && !willCheck()) continue;
        ++moveCount;
        const int history = quiet ? QuietScore(m, board_.PieceOn(m.From()), ply) : 0;

        if (ply > 0 && bestScore > -MateBound && hasPieces) {
            const int lmrDepth = std::max(depth - 1 - Reduction(depth, moveCount), 0);
            if (quiet) {
                if (depth <= LateMovePruningDepth && moveCount > LateMoveCount(depth, improving) &&
                    !willCheck()) {
                    skipQuiets = true;
                    continue;
                }
                if (!inCheck && lmrDepth <= FutilityDepth &&
                    here.staticEval + FutilityBase + FutilityPerDepth * lmrDepth <= alpha &&
                    !willCheck()) {
                    skipQuiets = true;
                    continue;
                }
                if (lmrDepth <= SeeQuietDepth &&
                    !SeeAtLeast(board_, m, -SeeQuietMargin * lmrDepth * lmrDepth / 2))
                    continue;
            } else if (depth <= SeeCaptureDepth &&
                       !SeeAtLeast(board_, m, -SeeCaptureMargin * depth)) {
                continue;
            }
        }

        // Singular extension: when every other move falls well short of the
        // table move's score, the table move is extended. When even the
        // others reach beta, several moves refute the node (a multi-cut);
        // when only the table move's bound does, it is searched a ply less.
        int extension = 0;
        if (m == tableMove && depth >= SingularDepth && ply < 2 * rootDepth_ &&
            entry.bound != UpperBound && entry.depth >= depth - SingularTableDepthGap &&
            std::abs(tableScore) < MateBound) {
            const int singularBeta = tableScore - SingularMarginPerDepth * depth;
            here.excluded = m;
            const int score = Search(singularBeta - 1, singularBeta, (depth - 1) / 2, ply, cutNode);
            here.excluded = Move();
            if (Stopping()) return 0;
            if (score < singularBeta) {
                extension = 1;
            } else if (singularBeta >= beta) {
                return singularBeta;
            } else if (tableScore >= beta) {
                extension = -1;
            }
        }

        Undo undo;
        MakeMove(m, undo, ply);
        const bool givesCheck = board_.InCheck();
        if (givesCheck && extension == 0) extension = 1;
        const int newDepth = depth - 1 + extension;
        int score = 0;
        if (moveCount == 1) {
            score = -Search(-beta, -alpha, newDepth, ply + 1, !pvNode && !cutNode);
        } else {
            int reduced = newDepth;
            if (depth >= ReductionDepth && moveCount > 1 + (pvNode ? 1 : 0)) {
                int r = Reduction(depth, moveCount);
                if (quiet) {
                    r += !pvNode;
                    r += !improving;
                    r += cutNode;
                    r -= m == here.killers[0] || m == here.killers[1];
                    r -= history / HistoryReductionDivisor;
                } else {
                    r = r / 2;
                }
                if (givesCheck || inCheck) --r;
                reduced = std::clamp(newDepth - r, 1, newDepth);
            }
            score = -Search(-alpha - 1, -alpha, reduced, ply + 1, true);
            if (score > alpha && reduced < newDepth)
                score = -Search(-alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
            if (pvNode && score > alpha && score < beta)
                score = -Search(-beta, -alpha, newDepth, ply + 1, false);
        }
        UnmakeMove(m, undo);
        if (Stopping()) return 0;

        if (score > bestScore) {
            bestScore = score;
            if (score > alpha) {
                bestMove = m;
                if (pvNode) UpdatePV(ply, m);
                if (score >= beta) break;
                alpha = score;
            }
        }
        if (m != bestMove) {
            if (quiet && quietCount < static_cast<int>(quietsTried.size()))
                quietsTried[quietCount++] = m;
            else if (!quiet && captureCount < static_cast<int>(capturesTried.size()))
                capturesTried[captureCount++] = m;
        }
    }

    if (moveCount == 0) {
        // No move searched: the singular test's only move was the one left
        // out, or mate, stalemate, or every move pruned (which cannot
        // happen to the first move, as nothing prunes before a score is
        // found).
        if (excluded) return alpha;
        return inCheck ? -MateValue + ply : 0;
    }

    if (bestScore >= beta) {
        if (IsQuiet(bestMove))
            UpdateQuietStats(bestMove, ply, depth, quietsTried.data(), quietCount);
        UpdateCaptureStats(bestMove, depth, capturesTried.data(), captureCount);
    }

    if (excluded) return bestScore;
    const Bound bound = ResultBound(bestScore, startAlpha, beta);
    owner_.table_.Store(key, bestMove, ScoreToTable(bestScore, ply),
                        here.staticEval == NoEval ? 0 : here.staticEval, depth, bound);
    return bestScore;
}

int SearchThread::RootSearch(int alpha, int beta, int depth) {
    CountNode();
    pvLength_[0] = 0;
    const int startAlpha = alpha;
    int bestScore = -InfiniteValue;
    Move bestMove;
    const bool inCheck = board_.InCheck();
    At(1).killers = {};
    const int staticEval = inCheck ? NoEval : StaticEval(0);
    At(0).staticEval = staticEval;
    const int count = static_cast<int>(rootMoves_.size());
    for (int i = pvIndex_; i < count; ++i) {
        RootMove& rm = rootMoves_[i];
        const Move m = rm.move;
        const int moveNumber = i - pvIndex_ + 1;
        if (hooks_ != nullptr && depth > 1) hooks_->CurrentMove(depth, m, moveNumber);
        Undo undo;
        MakeMove(m, undo, 0);
        const bool givesCheck = board_.InCheck();
        const int newDepth = depth - 1 + (givesCheck ? 1 : 0);
        int score = 0;
        if (moveNumber == 1) {
            score = -Search(-beta, -alpha, newDepth, 1, false);
        } else {
            int reduced = newDepth;
            if (depth >= ReductionDepth && moveNumber > 3 && IsQuiet(m) && !givesCheck && !inCheck)
                reduced = std::clamp(newDepth - Reduction(depth, moveNumber) + 1, 1, newDepth);
            score = -Search(-alpha - 1, -alpha, reduced, 1, true);
            if (score > alpha && reduced < newDepth)
                score = -Search(-alpha - 1, -alpha, newDepth, 1, true);
            if (score > alpha && score < beta) score = -Search(-beta, -alpha, newDepth, 1, false);
        }
        UnmakeMove(m, undo);
        if (Stopping()) break;

        if (moveNumber == 1 || score > alpha) {
            rm.score = score;
            rm.bound = ResultBound(score, alpha, beta);
            rm.pv.assign(1, m);
            for (int k = 0; k < pvLength_[1]; ++k) rm.pv.push_back(pv_[1][k]);
            // A new best move in an iteration that may yet be cut short.
            if (pvIndex_ == 0 && score > alpha && m != previousBest_) {
                cutDepth_ = depth;
                cutLine_ = ScoredLine{score, rm.bound, rm.pv};
            }
        } else {
            rm.score = -InfiniteValue;
        }
        if (score > bestScore) {
            bestScore = score;
            if (score > alpha) {
                bestMove = m;
                if (score >= beta) break;
                alpha = score;
            }
        }
    }
    if (!Stopping() && pvIndex_ == 0) {
        const Bound bound = ResultBound(bestScore, startAlpha, beta);
        owner_.table_.Store(board_.HashKey(), bestMove, ScoreToTable(bestScore, 0),
                            staticEval == NoEval ? 0 : staticEval, depth, bound);
    }
    return bestScore;
}

int SearchThread::SearchLine(int depth, bool& failedLow) {
    const int previous = rootMoves_[pvIndex_].previousScore;
    int delta = AspirationDelta;
    int alpha = -InfiniteValue, beta = InfiniteValue;
    if (depth >= AspirationDepth && previous > -InfiniteValue) {
        alpha = std::max(previous - delta, -InfiniteValue);
        beta = std::min(previous + delta, InfiniteValue);
    }
    for (;;) {
        const int score = RootSearch(alpha, beta, depth);
        std::stable_sort(rootMoves_.begin() + pvIndex_, rootMoves_.end(),
                         [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
        if (Stopping()) return score;
        if (score <= alpha) {
            failedLow = true;
            beta = (alpha + beta) / 2;
            alpha = std::max(score - delta, -InfiniteValue);
        } else if (score >= beta) {
            beta = std::min(score + delta, InfiniteValue);
        } else {
            return score;
        }
        delta += delta / 2;
        if (delta > 1000) {
            alpha = -InfiniteValue;
            beta = InfiniteValue;
        }
    }
}

IterationInfo SearchThread::InfoOfIteration(int depth, bool failedLow) const {
    IterationInfo info;
    info.depth = depth;
    info.seldepth = seldepth_;
    info.failedLow = failedLow;
    const int lines = std::min<int>(owner_.multiPV_, static_cast<int>(rootMoves_.size()));
    for (int k = 0; k < lines; ++k) {
        const RootMove& rm = rootMoves_[k];
        info.lines.push_back(ScoredLine{rm.score, rm.bound, rm.pv});
    }
    return info;
}

void SearchThread::Iterate(const Board& root, const SearchLimits& limits, SearchHooks* hooks,
                           SearchOutcome* outcome) {
    hooks_ = hooks;
    board_ = root;
    network_ = owner_.evaluation_ == EvaluationKind::Network ? owner_.network_.get() : nullptr;
    if (network_ != nullptr) {
        nnue::Refresh(*network_, board_, (*networkStack_)[0].accumulator);
        (*networkStack_)[0].ready = true;
    }
    keys_ = limits.earlier;
    keys_.reserve(keys_.size() + MaxPly + 2);
    stack_.fill(StackEntry{});
    // The game's own repetitions reach back to the last capture or pawn move.
    At(0).pliesFromNull = board_.HalfmoveClock();
    nodes_.store(0, std::memory_order_relaxed);
    seldepth_ = 0;
    ownStop_ = false;
    ClaimPollNodes();
    cutDepth_ = 0;
    previousBest_ = Move();

    // The root moves, in the picker's order.
    rootMoves_.clear();
    {
        TableEntry entry;
        const bool hit = owner_.table_.Probe(root.HashKey(), entry);
        MovePicker picker(*this, hit ? entry.move : Move(), 0, false);
        while (const Move m = picker.Next()) {
            if (!limits.rootMoves.empty() &&
                std::find(limits.rootMoves.begin(), limits.rootMoves.end(), m) ==
                    limits.rootMoves.end())
                continue;
            rootMoves_.push_back(RootMove{m, -InfiniteValue, -InfiniteValue, ExactBound, {m}});
        }
    }
    if (rootMoves_.empty()) return;

    const int lastDepth = std::clamp(limits.depth, 1, MaxIterations);
    const int lines = std::min<int>(std::max(limits.multiPV, 1), static_cast<int>(rootMoves_.size()));
    for (int depth = 1; depth <= lastDepth; ++depth) {
        // Half the helpers search one iteration deeper than the main thread.
        const int searched = hooks_ == nullptr && index_ % 2 == 1 ? std::min(depth + 1, MaxIterations) : depth;
        rootDepth_ = searched;
        for (RootMove& rm : rootMoves_) rm.previousScore = rm.score;
        bool failedLow = false;
        for (pvIndex_ = 0; pvIndex_ < lines; ++pvIndex_) {
            seldepth_ = 0;
            SearchLine(searched, failedLow);
            if (Stopping()) break;
            std::stable_sort(rootMoves_.begin(), rootMoves_.begin() + pvIndex_ + 1,
                             [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
        }
        pvIndex_ = 0;
        if (Stopping()) break;
        if (hooks_ == nullptr) continue;

        // The main thread's completed iteration.
        cutDepth_ = 0;
        previousBest_ = rootMoves_.front().move;
        outcome->depth = depth;
        const IterationInfo info = InfoOfIteration(depth, failedLow);
        outcome->lines = info.lines;
        const IterationVerdict verdict = hooks_->Iteration(info);
        if (verdict != IterationVerdict::Continue) break;
    }
    if (hooks_ == nullptr) return;

    outcome->stopped = Stopping();
    // A cut iteration counts only after a completed one.
    if (outcome->depth == 0) cutDepth_ = 0;
    if (cutDepth_ > 0 && !cutLine_.moves.empty()) {
        outcome->cutDepth = cutDepth_;
        outcome->cutLine = cutLine_;
        outcome->best = cutLine_.moves.front();
        outcome->reply = cutLine_.moves.size() > 1 ? cutLine_.moves[1] : Move();
    } else if (!outcome->lines.empty()) {
        const std::vector<Move>& line = outcome->lines.front().moves;
        outcome->best = line.front();
        outcome->reply = line.size() > 1 ? line[1] : Move();
    } else {
        outcome->best = rootMoves_.front().move;
    }
    // Without a reply in the line, the table may know one.
    if (!outcome->reply && outcome->best) {
        Undo undo;
        board_.MakeMove(outcome->best, undo);
        TableEntry entry;
        if (owner_.table_.Probe(board_.HashKey(), entry) && entry.move &&
            IsLegal(board_, entry.move))
            outcome->reply = entry.move;
        board_.UnmakeMove(outcome->best, undo);
    }
    hooks_ = nullptr;
}

// A helper thread: waits for a search, runs its iterations until the
// search is stopped, and waits again.
class Searcher::Helper {
  public:
    Helper(Searcher& owner, int index) : owner_(owner), thread_(owner, index) {
        worker_ = std::thread([this] { Loop(); });
    }
    ~Helper() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            exit_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }

    void Start(const Board& root, const SearchLimits& limits) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            root_ = root;
            limits_ = limits;
            searching_ = true;
        }
        wake_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return !searching_; });
    }

    SearchThread& Thread() { return thread_; }
    const SearchThread& Thread() const { return thread_; }

  private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return searching_ || exit_; });
            if (exit_) return;
            lock.unlock();
            thread_.Iterate(root_, limits_, nullptr, nullptr);
            owner_.searchingHelpers_.fetch_sub(1, std::memory_order_release);
            lock.lock();
            searching_ = false;
            wake_.notify_all();
        }
    }

    Searcher& owner_;
    SearchThread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool searching_ = false;
    bool exit_ = false;
    Board root_;
    SearchLimits limits_;
    std::thread worker_;
};

Searcher::Searcher() : main_(std::make_unique<SearchThread>(*this, 0)) {}

Searcher::~Searcher() = default;

int Searcher::ClaimNodes(int usual, bool main) {
    if (nodeLimit_ <= 0) return usual;
    if (Nodes() >= nodeLimit_) {
        Stop();
        return usual;
    }
    // A claim is half a thread's share of what is unclaimed. The claims
    // together never pass the limit: a thread that held an early, large
    // claim while the others closed in would otherwise search on past it.
    std::int64_t pool = unclaimed_.load(std::memory_order_relaxed);
    while (pool > 0) {
        const std::int64_t claim = std::clamp<std::int64_t>(pool / (2 * Threads()), 1, usual);
        if (unclaimed_.compare_exchange_weak(pool, pool - claim, std::memory_order_relaxed))
            return static_cast<int>(claim);
    }
    // All is claimed and this thread's claims are searched: a helper ends its
    // own search, and the main thread waits for the helpers' last claims.
    if (!main) return 0;
    while (!Stopping() && Nodes() < nodeLimit_ &&
           searchingHelpers_.load(std::memory_order_acquire) > 0)
        std::this_thread::yield();
    Stop();
    return usual;
}

SearchOutcome Searcher::Run(const Board& board, const SearchLimits& limits, SearchHooks& hooks) {
    stop_.store(false, std::memory_order_relaxed);
    nodeLimit_ = limits.nodes;
    unclaimed_.store(limits.nodes, std::memory_order_relaxed);
    searchingHelpers_.store(static_cast<int>(helpers_.size()), std::memory_order_release);
    multiPV_ = std::max(limits.multiPV, 1);
    table_.NewSearch();
    main_->ResetNodes();
    for (auto& h : helpers_) h->Thread().ResetNodes();
    for (auto& h : helpers_) h->Start(board, limits);
    SearchOutcome outcome;
    main_->Iterate(board, limits, &hooks, &outcome);
    Stop();
    for (auto& h : helpers_) h->Wait();
    return outcome;
}

std::int64_t Searcher::Nodes() const {
    std::int64_t nodes = main_->Nodes();
    for (const auto& h : helpers_) nodes += h->Thread().Nodes();
    return nodes;
}

int Searcher::SetThreads(int count) {
    count = std::max(count, 1);
    while (Threads() > count) helpers_.pop_back();
    try {
        while (Threads() < count) helpers_.push_back(std::make_unique<Helper>(*this, Threads()));
    } catch (const std::system_error&) {
        // No more threads to be had: the helpers made so far.
    }
    return Threads();
}

int Searcher::Threads() const { return 1 + static_cast<int>(helpers_.size()); }

void Searcher::SetEvaluation(EvaluationKind kind, std::shared_ptr<const nnue::Network> network) {
    if (!network) network = nnue::BuiltInNetwork();
    // The table's entries keep the evaluation they were stored with.
    if (kind != evaluation_ || network != network_) table_.Clear();
    evaluation_ = kind;
    network_ = std::move(network);
}

void Searcher::Clear() {
    table_.Clear();
    main_->Clear();
    for (auto& h : helpers_) h->Thread().Clear();
}

}  // namespace tess::strong
