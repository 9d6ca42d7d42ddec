// The strong search behind the engine: the request's position set up on
// the strong board, the clock, input and reports passed through its hooks,
// and its moves and scores given back in the classic forms every front end
// reads (engine-relative cells, the classic score scale).
#include "engine/strong.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "board/fen.hpp"
#include "board/gamemove.hpp"
#include "board/movetext.hpp"
#include "book/probe.hpp"
#include "eval/tables.hpp"
#include "search/control.hpp"
#include "search/state.hpp"
#include "strong/movegen.hpp"
#include "strong/position.hpp"
#include "strong/search.hpp"

namespace tess {

namespace {

// The game's positions a repetition may reach back over: the fifty-move
// rule's span.
constexpr std::size_t RepetitionReach = 100;

// The classic form of a strong move made by the engine (engineMove) or by
// the opponent, on a board seen from the side of engineColor.
Move ClassicMove(strong::Move m, int engineColor, bool engineMove) {
    if (!m) return Move{};
    if (m.IsCastling()) {
        const bool kingSide = strong::FileOf(m.To()) > strong::FileOf(m.From());
        int code = 0;
        if (engineMove)
            code = EngineCastling(engineColor, kingSide);
        else if (engineColor == 1)
            code = kingSide ? OppCastleBlackShort : OppCastleBlackLong;
        else
            code = kingSide ? OppCastleWhiteShort : OppCastleWhiteLong;
        return Move{code, code};
    }
    return Move{CellOfSquare(m.From(), engineColor), CellOfSquare(m.To(), engineColor)};
}

// A line from the root, the engine moving first.
std::vector<Move> ClassicLine(const std::vector<strong::Move>& line, int engineColor) {
    std::vector<Move> moves;
    moves.reserve(line.size());
    for (std::size_t k = 0; k < line.size(); ++k)
        moves.push_back(ClassicMove(line[k], engineColor, k % 2 == 0));
    return moves;
}

// The strong form of a classic engine move of root (no move when it is
// none there). A promotion is to a queen, as the classic form knows no
// other.
strong::Move StrongMove(const Position& root, const strong::Board& board, Move m) {
    if (m.from == 0) return strong::Move();
    const std::string text = MoveTextOf(root, m);
    return text.empty() ? strong::Move() : strong::FindMove(board, text);
}

// The keys of the game's positions before the root, oldest first, over the
// span a repetition may reach.
std::vector<strong::Key> EarlierKeys(const std::vector<Position>* game) {
    std::vector<strong::Key> keys;
    if (game == nullptr || game->size() < 2) return keys;
    const std::size_t end = game->size() - 1;  // the last one is the root
    const std::size_t begin = end > RepetitionReach ? end - RepetitionReach : 0;
    for (std::size_t i = begin; i < end; ++i) keys.push_back(strong::FromPosition((*game)[i]).HashKey());
    return keys;
}

class StrongSearch : public SearchAlgorithm, private strong::SearchHooks {
  public:
    SearchResult Think(const SearchRequest& request) override;
    void Stop() override { searcher_.Stop(); }
    bool PonderHit() override;
    bool Stopping() const override { return searcher_.Stopping(); }
    bool OnOpponentsTime() const override {
        return onOpponentsTime_.load(std::memory_order_relaxed);
    }
    std::int64_t Nodes() const override { return searcher_.Nodes() - nodesBefore_; }
    int SetThreads(int count) override { return searcher_.SetThreads(count); }
    int Threads() const override { return searcher_.Threads(); }
    void Clear() override { searcher_.Clear(); }
    void MovePlayed() override {}
    Move GuessReply(const SearchRequest& request, Move candidate, int depth) override;
    std::vector<Move> RootMoves(const Position& position) override;

    bool OwnsTable() const override { return true; }
    bool ResizeTable(std::int64_t megabytes) override {
        return searcher_.SetHashMegabytes(static_cast<std::size_t>(megabytes));
    }
    std::int64_t TableMegabytes() const override {
        return static_cast<std::int64_t>(searcher_.HashMegabytes());
    }
    int TableFull() const override { return searcher_.HashFull(); }
    void ClearTable() override { searcher_.ClearHash(); }
    void SetEvaluation(EvaluationKind kind,
                       std::shared_ptr<const strong::nnue::Network> network) override {
        searcher_.SetEvaluation(kind == EvaluationKind::Network ? strong::EvaluationKind::Network
                                                                : strong::EvaluationKind::Hand,
                                std::move(network));
    }

  private:
    // The hooks of the running search.
    bool Poll() override;
    IterationVerdict Iteration(const strong::IterationInfo& info) override;
    void CurrentMove(int depth, strong::Move move, int number) override;

    bool NodeLimitReached() const {
        return !OnOpponentsTime() && request_->nodes > 0 && Nodes() >= request_->nodes;
    }
    SearchReport ReportNow(SearchReport::Kind kind, int depth) const;
    void Report(const SearchReport& report) const {
        if (request_->control != nullptr) request_->control->Report(report);
    }

    strong::Searcher searcher_;
    const SearchRequest* request_ = nullptr;
    std::atomic<bool> onOpponentsTime_{false};
    bool ponderHit_ = false;
    std::int64_t nodesBefore_ = 0;
    std::int32_t startMs_ = 0;
    int seldepth_ = 0;
    // The first move of the last line reported.
    strong::Move lastReported_;
};

SearchReport StrongSearch::ReportNow(SearchReport::Kind kind, int depth) const {
    SearchReport report;
    report.kind = kind;
    report.depth = depth;
    report.seldepth = seldepth_;
    report.nodes = Nodes();
    report.ms = std::max<std::int32_t>(SteadyMilliseconds() - startMs_, 0);
    report.hashfull = searcher_.HashFull();
    return report;
}

bool StrongSearch::Poll() {
    if (NodeLimitReached()) return true;
    if (!OnOpponentsTime() && request_->time != nullptr && request_->time->Expired()) return true;
    if (request_->control != nullptr) request_->control->Poll();
    return false;
}

IterationVerdict StrongSearch::Iteration(const strong::IterationInfo& info) {
    const int engineColor = request_->position.EngineColor;
    const strong::ScoredLine& best = info.lines.front();
    IterationVerdict verdict = IterationVerdict::Continue;
    if (request_->time != nullptr) {
        IterationFacts facts;
        facts.first = info.depth == 1;
        facts.failedLow = info.failedLow;
        facts.onOpponentsTime = OnOpponentsTime();
        facts.best = ClassicMove(best.moves.front(), engineColor, true);
        facts.score = ClassicScore(best.score);
        verdict = request_->time->AfterIteration(facts);
    }
    if (verdict == IterationVerdict::EndUnreported) return verdict;

    seldepth_ = info.seldepth;
    SearchReport report = ReportNow(SearchReport::Kind::Iteration, info.depth);
    report.lines = static_cast<int>(info.lines.size());
    for (std::size_t k = 0; k < info.lines.size(); ++k) {
        report.line = static_cast<int>(k) + 1;
        report.score = ClassicScore(info.lines[k].score);
        report.lowerBound = info.lines[k].bound == strong::LowerBound;
        report.moves = ClassicLine(info.lines[k].moves, engineColor);
        Report(report);
    }
    lastReported_ = best.moves.front();

    if (verdict == IterationVerdict::EndReported) return verdict;
    if (!OnOpponentsTime() && std::abs(best.score) >= strong::MateBound)
        return IterationVerdict::EndReported;
    if (NodeLimitReached()) return IterationVerdict::EndReported;
    return IterationVerdict::Continue;
}

void StrongSearch::CurrentMove(int depth, strong::Move move, int number) {
    SearchReport report = ReportNow(SearchReport::Kind::CurrentMove, depth);
    report.moves.push_back(ClassicMove(move, request_->position.EngineColor, true));
    report.moveNumber = number;
    Report(report);
}

bool StrongSearch::PonderHit() {
    if (!OnOpponentsTime() || request_ == nullptr || request_->mode != SearchMode::Ponder)
        return Stopping();
    onOpponentsTime_.store(false, std::memory_order_relaxed);
    ponderHit_ = true;
    const bool spent = request_->time != nullptr && request_->time->PonderHit();
    // The counts and the shown time start again.
    nodesBefore_ = searcher_.Nodes();
    startMs_ = SteadyMilliseconds();
    if (spent) Stop();
    return Stopping();
}

SearchResult StrongSearch::Think(const SearchRequest& request) {
    request_ = &request;
    onOpponentsTime_.store(request.mode != SearchMode::Move, std::memory_order_relaxed);
    ponderHit_ = false;
    nodesBefore_ = 0;
    startMs_ = SteadyMilliseconds();
    seldepth_ = 0;
    lastReported_ = strong::Move();
    TimePolicy* const time = request.time;
    if (time != nullptr) time->Start();

    const Position& root = request.position;
    const int engineColor = root.EngineColor;
    const strong::Board board = strong::FromPosition(root);
    SearchResult result;

    // The root moves: every legal one, or those the request allows.
    strong::SearchLimits limits;
    strong::MoveList legal;
    strong::GenerateMoves(board, legal);
    for (const Move m : request.rootMoves) {
        const strong::Move sm = StrongMove(root, board, m);
        if (sm && std::find(limits.rootMoves.begin(), limits.rootMoves.end(), sm) ==
                      limits.rootMoves.end())
            limits.rootMoves.push_back(sm);
    }
    const int rootCount = request.rootMoves.empty() ? legal.size()
                                                     : static_cast<int>(limits.rootMoves.size());
    if (rootCount == 0) {
        request_ = nullptr;
        return result;
    }
    const bool own = request.mode == SearchMode::Move;

    // An only move takes no time, so the time policy may credit it.
    if (own && rootCount == 1) {
        if (time != nullptr) time->OnlyMovePlayed();
        result.best = ClassicMove(request.rootMoves.empty() ? legal[0] : limits.rootMoves[0],
                                  engineColor, true);
        request_ = nullptr;
        return result;
    }

    // The book, as the classic search plays it.
    if (own && request.book != nullptr && request.book->BookLife != 0) {
        Position probed = root;
        Move chosen{};
        if (request.book->Probe(probed, chosen) == 1) {
            if (time != nullptr) time->BookMovePlayed();
            const strong::Move sm = StrongMove(root, board, chosen);
            const bool allowed =
                sm && (limits.rootMoves.empty() ||
                       std::find(limits.rootMoves.begin(), limits.rootMoves.end(), sm) !=
                           limits.rootMoves.end());
            if (allowed) {
                result.best = chosen;
                request_ = nullptr;
                return result;
            }
        }
    }
    if (time != nullptr) time->Start();

    limits.depth = std::clamp(request.depth, 1, MaxSearchDepth);
    limits.multiPV = std::max(request.multiPV, 1);
    limits.earlier = EarlierKeys(request.game);
    const strong::SearchOutcome outcome = searcher_.Run(board, limits, *this);

    if (outcome.stopped && !OnOpponentsTime() && outcome.depth >= 2 && time != nullptr)
        time->Interrupted();
    if (OnOpponentsTime() && request.mode == SearchMode::Ponder && !outcome.stopped)
        Report(ReportNow(SearchReport::Kind::PonderLimit, outcome.depth));

    result.best = ClassicMove(outcome.best, engineColor, true);
    result.reply = ClassicMove(outcome.reply, engineColor, false);
    result.heldReply = result.reply;
    result.depth = outcome.depth;
    result.nodes = Nodes();
    if (!outcome.lines.empty()) {
        result.score = ClassicScore(outcome.lines.front().score);
        result.line = ClassicLine(outcome.lines.front().moves, engineColor);
        if (outcome.lines.size() > 1) {
            for (const strong::ScoredLine& line : outcome.lines)
                result.lines.push_back(
                    RootLine{ClassicScore(line.score), ClassicLine(line.moves, engineColor)});
        }
    }
    if (outcome.cutDepth > 0) {
        result.cutDepth = outcome.cutDepth;
        result.cutScore = ClassicScore(outcome.cutLine.score);
        result.cutLowerBound = outcome.cutLine.bound == strong::LowerBound;
        result.line = ClassicLine(outcome.cutLine.moves, engineColor);
        // The last line shown must start with the move played.
        if (outcome.best != lastReported_) {
            SearchReport report = ReportNow(SearchReport::Kind::CutIteration, outcome.cutDepth);
            report.score = result.cutScore;
            report.lowerBound = result.cutLowerBound;
            report.moves = result.line;
            Report(report);
        }
    }
    result.state = outcome.stopped ? SearchStop : SearchRunning;
    result.ponderHit = ponderHit_;
    onOpponentsTime_.store(false, std::memory_order_relaxed);
    request_ = nullptr;
    return result;
}

Move StrongSearch::GuessReply(const SearchRequest& request, Move candidate, int depth) {
    // request.position has the opponent to move on the engine's board: the
    // same placement with the other side to move.
    const Position& pos = request.position;
    std::string fen = WriteFen(pos);
    const std::size_t side = fen.find(' ');
    if (side == std::string::npos) return Move{};
    fen[side + 1] = pos.EngineColor == 1 ? 'b' : 'w';
    // The en-passant square was the opponent's to take, not the engine's.
    strong::Board board;
    if (!board.FromFen(fen).empty()) return Move{};
    if (candidate.from != 0) {
        const MoveText text = MoveToText(pos, candidate.from, candidate.to);
        strong::Move m = strong::FindMove(board, text.c_str());
        if (!m) m = strong::FindMove(board, std::string(text.c_str()) + "q");
        if (m) return candidate;
    }
    strong::SearchLimits limits;
    limits.depth = std::clamp(depth, 1, MaxSearchDepth);
    strong::SearchHooks none;
    const strong::SearchOutcome outcome = searcher_.Run(board, limits, none);
    return ClassicMove(outcome.best, pos.EngineColor, false);
}

std::vector<Move> StrongSearch::RootMoves(const Position& position) {
    const strong::Board board = strong::FromPosition(position);
    strong::MoveList legal;
    strong::GenerateMoves(board, legal);
    std::vector<Move> moves;
    for (const strong::Move m : legal) {
        // One classic move stands for a pawn's four promotions.
        if (m.IsPromotion() && m.PromotionType() != strong::Queen) continue;
        moves.push_back(ClassicMove(m, position.EngineColor, true));
    }
    return moves;
}

}  // namespace

int ClassicScore(int score) {
    if (score >= strong::MateBound) {
        // Mate at ply p: the classic search takes the king at ply p + 1.
        const int p = strong::MateValue - score;
        return OppKingLostBase - MatePlyStep * (p + 1);
    }
    if (score <= -strong::MateBound) {
        // Mated at ply p: the opponent takes the king one ply later, and
        // the classic count starts a ply further on.
        const int p = strong::MateValue + score;
        return OwnKingLostBase + MatePlyStep * (p + 2);
    }
    const int scaled = score * PawnValue;
    return scaled >= 0 ? (scaled + 50) / 100 : -((-scaled + 50) / 100);
}

std::unique_ptr<SearchAlgorithm> MakeStrongSearch() { return std::make_unique<StrongSearch>(); }

}  // namespace tess
