// The strong search behind the engine. It speaks standard chess: its
// requests come as a game of the full-rules board and its moves and scores
// go back as they are. The console game, which keeps the designed board,
// reaches it through Think, which converts its forms both ways.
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

// The short search that scores an only move: no deeper than this, and no
// more nodes than this (a few milliseconds).
constexpr int OnlyMoveScoreDepth = 12;
constexpr std::int64_t OnlyMoveScoreNodes = 20000;

// The game's positions a repetition may reach back over: the fifty-move
// rule's span.
constexpr std::size_t RepetitionReach = 100;

// The classic form of a strong move made by the engine (engineMove) or by
// the opponent, on a board seen from the side of engineColor.
Move ClassicMove(strong::Move m, int engineColor, bool engineMove) {
    if (!m) return Move{};
    if (m.IsCastling()) {
        const bool kingSide = m.Flag() == strong::ShortCastleFlag;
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

// The keys of the console game's positions before the root, oldest first,
// over the span a repetition may reach.
std::vector<strong::Key> EarlierKeys(const std::vector<Position>* game) {
    std::vector<strong::Key> keys;
    if (game == nullptr || game->size() < 2) return keys;
    const std::size_t end = game->size() - 1;  // the last one is the root
    const std::size_t begin = end > RepetitionReach ? end - RepetitionReach : 0;
    for (std::size_t i = begin; i < end; ++i) keys.push_back(strong::FromPosition((*game)[i]).HashKey());
    return keys;
}

// A strong score as the protocols show it.
EngineScore ShownStrongScore(int score) {
    if (score >= strong::MateBound) return {true, (strong::MateValue - score + 1) / 2};
    if (score <= -strong::MateBound) return {true, -((strong::MateValue + score) / 2)};
    return {false, score};
}

// An iteration proves a mate of p plies the shortest there is (or a defence
// against one the longest) once its depth is MateProofDepthPerPly times p:
// its reductions and pruning hide mates longer than about half its depth.
// KQK's mate in 8 (15 plies), for one, first shows at depth 34, after mates
// in 16, 10 and 9 at depths 25, 26 and 29.
constexpr int MateProofDepthPerPly = 2;

// Every line of the iteration ends in a mate its depth has proven, so that
// no deeper iteration can show a shorter one (or a longer defence).
bool MatesProven(const strong::IterationInfo& info) {
    for (const strong::ScoredLine& line : info.lines) {
        const int plies = strong::MateValue - std::abs(line.score);
        if (std::abs(line.score) < strong::MateBound || line.bound != strong::ExactBound ||
            MateProofDepthPerPly * plies > info.depth)
            return false;
    }
    return !info.lines.empty();
}

// A shown score in the classic scale the console game prints: centipawns
// become the classic's pawn units, and a mate the classic's score of the
// king taken one ply after it.
int ClassicScoreOf(const EngineScore& score) {
    if (!score.mate) {
        const int scaled = score.value * PawnValue;
        return scaled >= 0 ? (scaled + 50) / 100 : -((-scaled + 50) / 100);
    }
    if (score.value > 0) {
        // Mate at ply p = 2n - 1: the king is taken at ply p + 1.
        const int p = 2 * score.value - 1;
        return OppKingLostBase - MatePlyStep * (p + 1);
    }
    // Mated at ply p = 2n: the opponent takes the king one ply later, and
    // the classic count starts a ply further on.
    const int p = -2 * score.value;
    return OwnKingLostBase + MatePlyStep * (p + 2);
}

// The book's move for the root of game, when the book knows the position
// (the book is the designed board's: a position it cannot set up has no
// book move).
// classicRoot, when given, is the root as the console game holds it.
strong::Move BookMoveFor(const strong::Board& board, const Position* classicRoot,
                         BookState& book) {
    Position root;
    if (classicRoot != nullptr)
        root = *classicRoot;
    else if (!SetUpGameFromFen(root, board.ToFen()).empty())
        return strong::Move();
    const Position before = root;
    Move chosen{};
    if (book.Probe(root, chosen) != 1) return strong::Move();
    return StrongMove(before, board, chosen);
}

class StrongSearch : public SearchAlgorithm, private strong::SearchHooks {
  public:
    SearchResult Think(const SearchRequest& request) override;
    SearchResult ThinkInGame(const SearchRequest& request,
                             const std::vector<strong::Key>& earlier) override;
    EngineResult Go(const EngineRequest& request, int multiPV, const LevelHold& hold);
    SearchResult ThinkHeld(const SearchRequest& request, const std::vector<strong::Key>& earlier,
                           const LevelHold& hold);
    EngineScore OnlyMoveScore(const EngineRequest& request, strong::Move only);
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
    // One search as the core runs it, whichever door it came through.
    struct Task {
        strong::Board board;
        std::vector<strong::Key> earlier;
        // The root moves allowed (empty: every legal move).
        std::vector<strong::Move> rootMoves;
        int depth = MaxSearchDepth;
        std::int64_t nodes = 0;
        SearchMode mode = SearchMode::Move;
        TimePolicy* time = nullptr;
        EngineControl* control = nullptr;
        BookState* book = nullptr;
        int multiPV = 1;
        // The time policy is the console game's: it is told the best move
        // in the designed board's form, for the side of engineColor.
        bool classicFacts = false;
        int engineColor = 1;
        // The console game's root, which its book is probed with.
        const Position* classicRoot = nullptr;
        // Searched for its score alone: an only move is searched too.
        bool scoreOnly = false;
        // A strong level's choice among the lines.
        LevelHold hold;
    };
    // The strong level's pick among result's lines in place of the best
    // (reported as the line played).
    void HoldToLevel(const Task& task, int depth, EngineResult& result) const;

    EngineResult Run(const Task& task);

    // The hooks of the running search.
    bool Poll() override;
    IterationVerdict Iteration(const strong::IterationInfo& info) override;
    void CurrentMove(int depth, strong::Move move, int number) override;

    int NodesBeforePoll(int usual) override;

    bool NodeLimitReached() const {
        return !OnOpponentsTime() && task_->nodes > 0 && Nodes() >= task_->nodes;
    }
    // A report of kind with the search's counts now (and the table's fill,
    // unless withTableFill is off).
    EngineReport ReportNow(EngineReport::Kind kind, int depth, bool withTableFill = true) const;
    void Report(const EngineReport& report) const {
        if (task_->control != nullptr) task_->control->Report(report);
    }

    strong::Searcher searcher_;
    const Task* task_ = nullptr;
    std::atomic<bool> onOpponentsTime_{false};
    bool ponderHit_ = false;
    std::int64_t nodesBefore_ = 0;
    std::int32_t startMs_ = 0;
    int seldepth_ = 0;
    // The first move of the last line reported.
    strong::Move lastReported_;
};

EngineReport StrongSearch::ReportNow(EngineReport::Kind kind, int depth,
                                     bool withTableFill) const {
    EngineReport report;
    report.kind = kind;
    report.depth = depth;
    report.seldepth = seldepth_;
    report.nodes = Nodes();
    report.ms = std::max<std::int32_t>(SteadyMilliseconds() - startMs_, 0);
    if (withTableFill) report.hashfull = searcher_.HashFull();
    return report;
}

bool StrongSearch::Poll() {
    if (NodeLimitReached()) return true;
    if (!OnOpponentsTime() && task_->time != nullptr && task_->time->Expired()) return true;
    if (task_->control != nullptr) task_->control->Poll();
    return false;
}

int StrongSearch::NodesBeforePoll(int usual) {
    if (OnOpponentsTime() || task_->nodes <= 0) return usual;
    // The helpers search beside the main thread, some faster than it: half
    // its share of what is left, so that the polls close in on the limit.
    const std::int64_t left = (task_->nodes - Nodes()) / (2 * searcher_.Threads());
    return static_cast<int>(std::clamp<std::int64_t>(left, 1, usual));
}

IterationVerdict StrongSearch::Iteration(const strong::IterationInfo& info) {
    const strong::ScoredLine& best = info.lines.front();
    IterationVerdict verdict = IterationVerdict::Continue;
    if (task_->time != nullptr) {
        IterationFacts facts;
        facts.first = info.depth == 1;
        facts.failedLow = info.failedLow;
        facts.onOpponentsTime = OnOpponentsTime();
        // A protocol's clock only tells one best move from another: the
        // move's bits stand for it.
        facts.best = task_->classicFacts
                         ? ClassicMove(best.moves.front(), task_->engineColor, true)
                         : Move{best.moves.front().Bits(), 0};
        facts.score = ClassicScoreOf(ShownStrongScore(best.score));
        verdict = task_->time->AfterIteration(facts);
    }
    if (verdict == IterationVerdict::EndUnreported) return verdict;

    seldepth_ = info.seldepth;
    EngineReport report = ReportNow(EngineReport::Kind::Iteration, info.depth);
    report.lines = static_cast<int>(info.lines.size());
    for (std::size_t k = 0; k < info.lines.size(); ++k) {
        report.line = static_cast<int>(k) + 1;
        report.score = ShownStrongScore(info.lines[k].score);
        report.lowerBound = info.lines[k].bound == strong::LowerBound;
        report.moves = info.lines[k].moves;
        Report(report);
    }
    lastReported_ = best.moves.front();

    if (verdict == IterationVerdict::EndReported) return verdict;
    if (!OnOpponentsTime() && MatesProven(info)) return IterationVerdict::EndReported;
    if (NodeLimitReached()) return IterationVerdict::EndReported;
    return IterationVerdict::Continue;
}

void StrongSearch::CurrentMove(int depth, strong::Move move, int number) {
    if (task_->control == nullptr) return;
    // Sent for every root move: without the table's fill, which takes a
    // scan of the table and is not shown with the move.
    EngineReport report = ReportNow(EngineReport::Kind::CurrentMove, depth, false);
    report.moves.push_back(move);
    report.moveNumber = number;
    Report(report);
}

bool StrongSearch::PonderHit() {
    if (!OnOpponentsTime() || task_ == nullptr || task_->mode != SearchMode::Ponder)
        return Stopping();
    onOpponentsTime_.store(false, std::memory_order_relaxed);
    ponderHit_ = true;
    const bool spent = task_->time != nullptr && task_->time->PonderHit();
    // The counts and the shown time start again.
    nodesBefore_ = searcher_.Nodes();
    startMs_ = SteadyMilliseconds();
    if (spent) Stop();
    return Stopping();
}

EngineResult StrongSearch::Run(const Task& task) {
    task_ = &task;
    onOpponentsTime_.store(task.mode != SearchMode::Move, std::memory_order_relaxed);
    ponderHit_ = false;
    nodesBefore_ = 0;
    startMs_ = SteadyMilliseconds();
    seldepth_ = 0;
    lastReported_ = strong::Move();
    TimePolicy* const time = task.time;
    if (time != nullptr) time->Start();
    EngineResult result;

    strong::MoveList legal;
    strong::GenerateMoves(task.board, legal);
    const int rootCount =
        task.rootMoves.empty() ? legal.size() : static_cast<int>(task.rootMoves.size());
    if (rootCount == 0) {
        // The score is still shown, as a search of no depth: mated (mate 0)
        // or stalemated.
        EngineReport report = ReportNow(EngineReport::Kind::Iteration, 0);
        if (task.board.InCheck()) report.score = EngineScore{true, 0};
        result.score = report.score;
        Report(report);
        task_ = nullptr;
        return result;
    }
    const bool own = task.mode == SearchMode::Move;
    const auto allowed = [&task](strong::Move m) {
        return task.rootMoves.empty() ||
               std::find(task.rootMoves.begin(), task.rootMoves.end(), m) != task.rootMoves.end();
    };

    // An only move takes no time, so the time policy may credit it.
    if (own && rootCount == 1 && !task.scoreOnly) {
        if (time != nullptr) time->OnlyMovePlayed();
        result.best = task.rootMoves.empty() ? legal[0] : task.rootMoves[0];
        task_ = nullptr;
        return result;
    }

    // The book, as the classic search plays it.
    if (own && task.book != nullptr && task.book->BookLife != 0) {
        const strong::Move chosen = BookMoveFor(task.board, task.classicRoot, *task.book);
        if (chosen) {
            if (time != nullptr) time->BookMovePlayed();
            if (allowed(chosen)) {
                result.best = chosen;
                task_ = nullptr;
                return result;
            }
        }
    }
    if (time != nullptr) time->Start();

    strong::SearchLimits limits;
    limits.rootMoves = task.rootMoves;
    limits.depth = std::clamp(task.depth, 1, MaxSearchDepth);
    limits.multiPV = std::max(task.multiPV, 1);
    limits.earlier = task.earlier;
    // The helpers keep to the limit of the engine's own search (after a
    // ponder hit only the main thread does).
    if (own) limits.nodes = task.nodes;
    const strong::SearchOutcome outcome = searcher_.Run(task.board, limits, *this);

    if (outcome.stopped && !OnOpponentsTime() && outcome.depth >= 2 && time != nullptr)
        time->Interrupted();
    if (OnOpponentsTime() && task.mode == SearchMode::Ponder && !outcome.stopped)
        Report(ReportNow(EngineReport::Kind::PonderLimit, outcome.depth));

    result.best = outcome.best;
    result.reply = outcome.reply;
    result.depth = outcome.depth;
    result.nodes = Nodes();
    if (!outcome.lines.empty()) {
        result.score = ShownStrongScore(outcome.lines.front().score);
        result.line = outcome.lines.front().moves;
        if (outcome.lines.size() > 1) {
            for (const strong::ScoredLine& line : outcome.lines)
                result.lines.push_back(EngineLine{ShownStrongScore(line.score),
                                                  line.bound == strong::LowerBound, line.moves});
        }
    }
    if (outcome.cutDepth > 0) {
        result.line = outcome.cutLine.moves;
        // The last line shown must start with the move played.
        if (outcome.best != lastReported_) {
            EngineReport report = ReportNow(EngineReport::Kind::CutIteration, outcome.cutDepth);
            report.score = ShownStrongScore(outcome.cutLine.score);
            report.lowerBound = outcome.cutLine.bound == strong::LowerBound;
            report.moves = result.line;
            Report(report);
        }
    }
    // A level plays one of the near-best lines of its last iteration; an
    // iteration cut short by a new best move has the deeper word.
    if ((own || ponderHit_) && outcome.cutDepth == 0) HoldToLevel(task, outcome.depth, result);
    result.stopped = outcome.stopped;
    result.ponderHit = ponderHit_;
    onOpponentsTime_.store(false, std::memory_order_relaxed);
    task_ = nullptr;
    return result;
}

void StrongSearch::HoldToLevel(const Task& task, int depth, EngineResult& result) const {
    if (task.hold.level == nullptr || task.hold.random == nullptr || result.lines.size() < 2)
        return;
    const std::size_t k = ChooseStrongLine(*task.hold.level, result.lines, *task.hold.random);
    if (k == 0) return;
    const EngineLine& chosen = result.lines[k];
    result.best = chosen.moves.front();
    result.reply = chosen.moves.size() > 1 ? chosen.moves[1] : strong::Move();
    result.score = chosen.score;
    result.line = chosen.moves;
    // The last line shown starts with the move played.
    EngineReport report = ReportNow(EngineReport::Kind::CutIteration, depth);
    report.score = chosen.score;
    report.lowerBound = chosen.lowerBound;
    report.moves = chosen.moves;
    Report(report);
}

EngineResult StrongSearch::Go(const EngineRequest& request, int multiPV, const LevelHold& hold) {
    Task task;
    task.board = request.game->Current();
    task.earlier = request.game->EarlierKeys();
    task.rootMoves = request.rootMoves;
    task.depth = request.depth;
    task.nodes = request.nodes;
    task.mode = request.mode;
    task.time = request.time;
    task.control = request.control;
    task.book = request.book;
    task.multiPV = multiPV;
    task.hold = hold;
    return Run(task);
}

EngineScore StrongSearch::OnlyMoveScore(const EngineRequest& request, strong::Move only) {
    Task task;
    task.board = request.game->Current();
    task.earlier = request.game->EarlierKeys();
    task.rootMoves = {only};
    task.depth = std::min(request.depth, OnlyMoveScoreDepth);
    task.nodes = request.nodes > 0 ? std::min(request.nodes, OnlyMoveScoreNodes)
                                   : OnlyMoveScoreNodes;
    task.control = request.control;
    task.scoreOnly = true;
    return Run(task).score;
}

// The console game's search: its position and moves in the designed board's
// forms, converted to the strong board and back.
class ClassicReports : public EngineControl {
  public:
    ClassicReports(SearchControl* inner, int engineColor)
        : inner_(inner), engineColor_(engineColor) {}

    void Poll() override {
        if (inner_ != nullptr) inner_->Poll();
    }
    void Report(const EngineReport& report) override {
        if (inner_ == nullptr) return;
        SearchReport shown;
        switch (report.kind) {
        case EngineReport::Kind::Iteration: shown.kind = SearchReport::Kind::Iteration; break;
        case EngineReport::Kind::CutIteration:
            shown.kind = SearchReport::Kind::CutIteration;
            break;
        case EngineReport::Kind::CurrentMove: shown.kind = SearchReport::Kind::CurrentMove; break;
        case EngineReport::Kind::PonderLimit: shown.kind = SearchReport::Kind::PonderLimit; break;
        case EngineReport::Kind::Notice: return;
        }
        shown.depth = report.depth;
        shown.seldepth = report.seldepth;
        shown.line = report.line;
        shown.lines = report.lines;
        shown.score = ClassicScoreOf(report.score);
        shown.lowerBound = report.lowerBound;
        shown.nodes = report.nodes;
        shown.ms = report.ms;
        shown.hashfull = report.hashfull;
        shown.moves = ClassicLine(report.moves, engineColor_);
        shown.moveNumber = report.moveNumber;
        inner_->Report(shown);
    }

  private:
    SearchControl* inner_;
    int engineColor_;
};

SearchResult StrongSearch::Think(const SearchRequest& request) {
    return ThinkInGame(request, EarlierKeys(request.game));
}

SearchResult StrongSearch::ThinkInGame(const SearchRequest& request,
                                       const std::vector<strong::Key>& earlier) {
    return ThinkHeld(request, earlier, LevelHold{});
}

SearchResult StrongSearch::ThinkHeld(const SearchRequest& request,
                                     const std::vector<strong::Key>& earlier,
                                     const LevelHold& hold) {
    const Position& root = request.position;
    const int engineColor = root.EngineColor;
    ClassicReports reports(request.control, engineColor);
    Task task;
    task.board = strong::FromPosition(root);
    task.earlier = earlier;
    for (const Move m : request.rootMoves) {
        const strong::Move sm = StrongMove(root, task.board, m);
        if (sm && std::find(task.rootMoves.begin(), task.rootMoves.end(), sm) ==
                      task.rootMoves.end())
            task.rootMoves.push_back(sm);
    }
    task.depth = request.depth;
    task.nodes = request.nodes;
    task.mode = request.mode;
    task.time = request.time;
    task.control = &reports;
    task.book = request.book;
    task.multiPV = request.multiPV;
    task.classicFacts = true;
    task.engineColor = engineColor;
    task.classicRoot = &root;
    task.hold = hold;
    // Root moves the classic list names but that are none of the strong
    // board's leave nothing to search, as with the classic search.
    if (!request.rootMoves.empty() && task.rootMoves.empty()) return SearchResult{};

    const EngineResult found = Run(task);
    SearchResult result;
    result.best = ClassicMove(found.best, engineColor, true);
    if (found.depth == 0 && found.best) {
        // A book move: the classic form is the book's own.
        result.reply = Move{};
        result.heldReply = Move{};
        return result;
    }
    result.reply = ClassicMove(found.reply, engineColor, false);
    result.heldReply = result.reply;
    result.depth = found.depth;
    result.nodes = found.nodes;
    result.score = ClassicScoreOf(found.score);
    result.line = ClassicLine(found.line, engineColor);
    for (const EngineLine& line : found.lines)
        result.lines.push_back(RootLine{ClassicScoreOf(line.score), ClassicLine(line.moves, engineColor)});
    result.state = found.stopped ? SearchStop : SearchRunning;
    result.ponderHit = found.ponderHit;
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

int ClassicScore(int score) { return ClassicScoreOf(ShownStrongScore(score)); }

std::unique_ptr<SearchAlgorithm> MakeStrongSearch() { return std::make_unique<StrongSearch>(); }

EngineResult StrongGo(SearchAlgorithm& strong, const EngineRequest& request, int multiPV,
                      const LevelHold& hold) {
    return static_cast<StrongSearch&>(strong).Go(request, multiPV, hold);
}

SearchResult StrongThink(SearchAlgorithm& strong, const SearchRequest& request,
                         const std::vector<strong::Key>* earlier, const LevelHold& hold) {
    auto& search = static_cast<StrongSearch&>(strong);
    return search.ThinkHeld(request, earlier != nullptr ? *earlier : EarlierKeys(request.game),
                            hold);
}

EngineScore StrongOnlyMoveScore(SearchAlgorithm& strong, const EngineRequest& request,
                                strong::Move only) {
    return static_cast<StrongSearch&>(strong).OnlyMoveScore(request, only);
}

}  // namespace tess
