// The engine every front end talks to.
#include "engine/engine.hpp"

#include <algorithm>
#include <memory>

#include "board/fen.hpp"
#include "board/gamemove.hpp"
#include "board/gamerules.hpp"
#include "board/history.hpp"
#include "board/movegen.hpp"
#include "engine/classic.hpp"
#include "engine/frontend.hpp"
#include "engine/strong.hpp"
#include "strong/eval.hpp"
#include "strong/movegen.hpp"
#include "strong/nnue.hpp"

namespace tess {

namespace {

// Passes the search's polls and reports on to the front end's control,
// showing no more lines than the front end asked for: a strength level
// searches more lines than it shows.
class ShownLines : public SearchControl {
  public:
    ShownLines(SearchControl* inner, int shown) : inner_(inner), shown_(shown) {}

    void Poll() override {
        if (inner_ != nullptr) inner_->Poll();
    }
    void Report(const SearchReport& report) override {
        if (inner_ == nullptr) return;
        if (report.kind == SearchReport::Kind::Iteration) {
            if (report.line > shown_) return;
            const int lines = std::min(report.lines, shown_);
            if (lines == report.lines) return inner_->Report(report);
            SearchReport shown = report;
            shown.lines = lines;
            return inner_->Report(shown);
        }
        if (report.kind == SearchReport::Kind::CutIteration && shown_ > 1) {
            SearchReport shown = report;
            shown.lines = shown_;
            return inner_->Report(shown);
        }
        inner_->Report(report);
    }

  private:
    SearchControl* inner_;
    int shown_;
};

// The same for the standard reports of the engine's own searches.
class ShownEngineLines : public EngineControl {
  public:
    ShownEngineLines(EngineControl* inner, int shown) : inner_(inner), shown_(shown) {}

    void Poll() override {
        if (inner_ != nullptr) inner_->Poll();
    }
    void Report(const EngineReport& report) override {
        if (inner_ == nullptr) return;
        if (report.kind == EngineReport::Kind::Iteration) {
            if (report.line > shown_) return;
            EngineReport shown = report;
            shown.lines = std::min(report.lines, shown_);
            return inner_->Report(shown);
        }
        if (report.kind == EngineReport::Kind::CutIteration && shown_ > 1) {
            EngineReport shown = report;
            shown.lines = shown_;
            return inner_->Report(shown);
        }
        inner_->Report(report);
    }

  private:
    EngineControl* inner_;
    int shown_;
};

// Positions of the game the classic search is given: the current one, the
// one before it, and two for each of the RepetitionWindow earlier positions
// with the same side to move.
constexpr std::size_t ClassicPositionsKept = 2 * RepetitionWindow + 2;

// Legal moves beyond which a position goes to the strong search: the classic
// generator's ply holds PlySlots moves, legal ones and those that leave the
// king attacked alike, so room is kept for the latter.
constexpr int ClassicLegalMoveCapacity = PlySlots - 32;

// The strong form of the moves of a classic line from root, as far as they
// are legal (a line may end in a stale move from the table).
std::vector<strong::Move> StrongLine(const Position& root, const strong::Board& board,
                                     const std::vector<Move>& line) {
    std::vector<strong::Move> moves;
    const std::string text = LineTextOf(root, line.data(), static_cast<int>(line.size()));
    strong::Board at = board;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const strong::Move m = strong::FindMove(at, text.substr(start, end - start));
        if (!m) break;
        moves.push_back(m);
        strong::Undo undo;
        at.MakeMove(m, undo);
        start = end + 1;
    }
    return moves;
}

EngineScore ShownClassicScore(int score) {
    const ShownScore shown = ShowScore(score);
    return {shown.mate, shown.value};
}

// The classic search's reports, passed on in standard chess.
class StandardReports : public SearchControl {
  public:
    StandardReports(EngineControl* inner, const Position& root, const strong::Board& board)
        : inner_(inner), root_(root), board_(board) {}

    void Poll() override {
        if (inner_ != nullptr) inner_->Poll();
    }
    void Report(const SearchReport& report) override {
        if (inner_ == nullptr) return;
        EngineReport shown;
        switch (report.kind) {
        case SearchReport::Kind::Iteration: shown.kind = EngineReport::Kind::Iteration; break;
        case SearchReport::Kind::CutIteration:
            shown.kind = EngineReport::Kind::CutIteration;
            break;
        case SearchReport::Kind::CurrentMove: shown.kind = EngineReport::Kind::CurrentMove; break;
        case SearchReport::Kind::PonderLimit: shown.kind = EngineReport::Kind::PonderLimit; break;
        }
        shown.depth = report.depth;
        shown.seldepth = report.seldepth;
        shown.line = report.line;
        shown.lines = report.lines;
        shown.score = ShownClassicScore(report.score);
        shown.lowerBound = report.lowerBound;
        shown.nodes = report.nodes;
        shown.ms = report.ms;
        shown.hashfull = report.hashfull;
        shown.moves = StrongLine(root_, board_, report.moves);
        shown.moveNumber = report.moveNumber;
        inner_->Report(shown);
    }

  private:
    EngineControl* inner_;
    const Position& root_;
    const strong::Board& board_;
};

// A request's time policy with "a mate in so many moves ends the search"
// laid over it: every search tells its policy each iteration's score.
class MateLimit : public TimePolicy {
  public:
    MateLimit(TimePolicy* inner, int moves) : inner_(inner), moves_(moves) {}

    std::int32_t Milliseconds() override {
        return inner_ != nullptr ? inner_->Milliseconds() : TimePolicy::Milliseconds();
    }
    void Start() override {
        if (inner_ != nullptr) inner_->Start();
    }
    bool Expired() override { return inner_ != nullptr && inner_->Expired(); }
    void OnlyMovePlayed() override {
        if (inner_ != nullptr) inner_->OnlyMovePlayed();
    }
    void BookMovePlayed() override {
        if (inner_ != nullptr) inner_->BookMovePlayed();
    }
    IterationVerdict AfterIteration(const IterationFacts& facts) override {
        const IterationVerdict verdict =
            inner_ != nullptr ? inner_->AfterIteration(facts) : IterationVerdict::Continue;
        if (verdict != IterationVerdict::Continue) return verdict;
        const ShownScore shown = ShowScore(facts.score);
        return shown.mate && shown.value > 0 && shown.value <= moves_
                   ? IterationVerdict::EndReported
                   : IterationVerdict::Continue;
    }
    void Interrupted() override {
        if (inner_ != nullptr) inner_->Interrupted();
    }
    bool PonderHit() override { return inner_ != nullptr && inner_->PonderHit(); }

  private:
    TimePolicy* inner_;
    int moves_;
};

// The root moves a request allows: its own list, else every legal move.
std::vector<strong::Move> AllowedRootMoves(const EngineRequest& request) {
    if (!request.rootMoves.empty()) return request.rootMoves;
    strong::MoveList legal;
    strong::GenerateMoves(request.game->Current(), legal);
    return std::vector<strong::Move>(legal.begin(), legal.end());
}

}  // namespace

namespace {

// Marks the engine busy while a search runs.
class BusyFlag {
  public:
    explicit BusyFlag(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = was_; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

  private:
    bool& flag_;
    bool was_;
};

}  // namespace

Engine::Engine()
    : classic_(MakeClassicSearch(table_)), algorithm_(classic_.get()), running_(classic_.get()) {}

Engine::~Engine() = default;

SearchResult Engine::Search(const SearchRequest& request, const ChessGame* game) {
    TakePendingAlgorithm();
    const BusyFlag busy(busy_);
    SearchRequest asked = request;
    ShownLines shown(request.control, lines_);
    asked.control = &shown;
    asked.multiPV = lines_;
    const bool atLevel = AtLevel(request.mode);
    if (atLevel && level_.search == LevelSearch::Strong) {
        const StrongLevel& held = level_.strong;
        if (asked.nodes == 0 || held.nodes < asked.nodes) {
            asked.nodes = held.nodes;
            asked.exactNodes = false;
        }
        asked.multiPV = std::max(asked.multiPV, held.lines);
        running_ = &StrongAtLevel();
        const std::vector<strong::Key> earlier =
            game != nullptr ? game->EarlierKeys() : std::vector<strong::Key>{};
        return StrongThink(*running_, asked, game != nullptr ? &earlier : nullptr,
                           LevelHold{&held, &levelRandom_});
    }
    const StrengthLevel& classicLevel = atLevel ? level_.classic : StrengthLevel{};
    LimitRequest(classicLevel, asked);
    SearchAlgorithm& algorithm = SearchFor(atLevel);
    SearchResult result =
        game != nullptr ? algorithm.ThinkInGame(asked, game->EarlierKeys()) : algorithm.Think(asked);
    if (!classicLevel.Full() && result.best.from != 0) {
        const RootLine chosen = ChooseLevelLine(classicLevel, result, levelRandom_);
        if (!chosen.moves.empty() && !(chosen.moves.front() == result.best)) {
            result.best = chosen.moves.front();
            result.reply = chosen.moves.size() > 1 ? chosen.moves[1] : Move{};
        }
    }
    return result;
}

void Engine::TakePendingAlgorithm() {
    if (busy_) return;
    if (evaluationPending_) {
        evaluationPending_ = false;
        SetEvaluation(evaluation_);
    }
    if (!kindPending_) return;
    kindPending_ = false;
    SetAlgorithm(pendingKind_);
}

EngineResult Engine::Go(const EngineRequest& request) {
    TakePendingAlgorithm();
    const BusyFlag busy(busy_);
    const std::vector<strong::Move> allowed = AllowedRootMoves(request);
    MateLimit mateLimit(request.time, request.mate);
    EngineRequest asked = request;
    if (request.mate > 0) asked.time = &mateLimit;

    EngineResult result = Choose(asked);
    if (allowed.size() == 1 && request.mode == SearchMode::Move && result.depth == 0 &&
        result.best == allowed.front()) {
        // The only move was played at once; a short search gives its score.
        SearchAlgorithm* const played = running_;
        running_ = &Strong();
        result.score = StrongOnlyMoveScore(*running_, asked, result.best);
        running_ = played;
    }
    return result;
}

EngineResult Engine::Choose(const EngineRequest& request) {
    const bool atLevel = AtLevel(request.mode);
    const bool classic = atLevel ? level_.search == LevelSearch::Classic
                                 : kind_ == SearchAlgorithmKind::Classic;
    if (classic) {
        EngineResult result;
        std::string why;
        if (ClassicGo(request, result, why)) return result;
        if (request.control != nullptr) {
            EngineReport notice;
            notice.kind = EngineReport::Kind::Notice;
            notice.text = "the classic search cannot take " + why + "; the strong search answers";
            request.control->Report(notice);
        }
    }
    const bool strongLevel = atLevel && level_.search == LevelSearch::Strong;
    SearchAlgorithm& strong = strongLevel ? StrongAtLevel() : Strong();
    running_ = &strong;
    if (!strongLevel) return StrongGo(strong, request, lines_);
    // The strong level's budget and lines; the front end sees the lines it
    // asked for.
    const StrongLevel& held = level_.strong;
    EngineRequest asked = request;
    if (asked.nodes == 0 || held.nodes < asked.nodes) asked.nodes = held.nodes;
    ShownEngineLines shown(request.control, lines_);
    asked.control = &shown;
    return StrongGo(strong, asked, std::max(lines_, held.lines), LevelHold{&held, &levelRandom_});
}

SearchAlgorithm& Engine::Strong() {
    if (!strong_) {
        strong_ = MakeStrongSearch();
        strong_->SetEvaluation(evaluation_, network_);
        strong_->ResizeTable(kind_ == SearchAlgorithmKind::Strong ? hashMegabytes_
                                                                  : MinHashMegabytes);
        strong_->SetThreads(Threads());
    }
    return *strong_;
}

SearchAlgorithm& Engine::StrongAtLevel() {
    SearchAlgorithm& strong = Strong();
    // With the classic search chosen the strong one keeps a small table;
    // a level that plays it has the size asked for, as its matches did.
    if (kind_ == SearchAlgorithmKind::Classic && strong.TableMegabytes() != hashMegabytes_)
        strong.ResizeTable(hashMegabytes_);
    return strong;
}

bool Engine::ClassicGo(const EngineRequest& request, EngineResult& out, std::string& why) {
    const ChessGame& game = *request.game;
    const strong::Board& current = game.Current();
    strong::MoveList legal;
    strong::GenerateMoves(current, legal);
    if (legal.size() > ClassicLegalMoveCapacity) {
        why = "a position with more legal moves than its lists hold";
        return false;
    }
    // The game from its start, on the classic board.
    const auto underPromotion = [](strong::Move m) {
        return m.IsPromotion() && m.PromotionType() != strong::Queen;
    };
    if (game.Start().HasChess960Castling() || current.HasChess960Castling()) {
        why = "a Chess960 position";
        return false;
    }
    Position pos;
    if (!SetUpGameFromFen(pos, game.Start().ToFen()).empty()) {
        why = "a position its board cannot set up";
        return false;
    }
    auto positions = std::make_unique<std::vector<Position>>(1, pos);
    for (const strong::Move m : game.Moves()) {
        if (underPromotion(m)) {
            why = "a game with an under-promotion";
            return false;
        }
        if (!PlayMoveText(pos, strong::MoveText(m))) {
            why = "a game its board cannot play through";
            return false;
        }
        positions->push_back(pos);
        if (positions->size() > ClassicPositionsKept) positions->erase(positions->begin());
    }
    const Position& root = positions->back();
    std::vector<Move> rootMoves;
    for (const strong::Move m : request.rootMoves) {
        Move classic;
        if (underPromotion(m)) {
            why = "an under-promotion among the moves to search";
            return false;
        }
        if (!IsLegalMoveText(root, strong::MoveText(m), &classic)) {
            why = "moves to search its board cannot play";
            return false;
        }
        rootMoves.push_back(classic);
    }
    if (rootMoves.empty()) rootMoves = RootMovesByRights(root);

    auto history = std::make_unique<GameHistory>();
    FillRepetitions(*positions, *history);
    StandardReports reports(request.control, root, current);
    SearchRequest asked;
    asked.position = root;
    asked.history = history.get();
    asked.game = positions.get();
    asked.depth = request.depth;
    asked.nodes = request.nodes;
    asked.mode = request.mode;
    asked.time = request.time;
    asked.control = &reports;
    asked.book = request.book;
    asked.rootMoves = rootMoves;
    const SearchResult result = Search(asked);

    out = EngineResult{};
    if (result.best.from != 0) {
        const std::string text = MoveTextOf(root, result.best);
        out.best = text.empty() ? strong::Move() : strong::FindMove(current, text);
        if (out.best) {
            const std::string reply = ReplyTextOf(root, result.best, result.reply);
            if (!reply.empty()) {
                strong::Board after = current;
                strong::Undo undo;
                after.MakeMove(out.best, undo);
                out.reply = strong::FindMove(after, reply);
            }
        }
    }
    out.depth = result.depth;
    out.score = ShownClassicScore(result.score);
    out.line = StrongLine(root, current, result.line);
    out.nodes = result.nodes;
    out.stopped = result.state == SearchStop;
    out.ponderHit = result.ponderHit;
    return true;
}

SearchAlgorithm& Engine::SearchFor(bool atLevel) {
    // The running search is the one a level or the choice made.
    running_ = atLevel ? classic_.get() : algorithm_;
    return *running_;
}

void Engine::Stop() { running_->Stop(); }

bool Engine::PonderHit() { return running_->PonderHit(); }

bool Engine::Stopping() const { return running_->Stopping(); }

bool Engine::OnOpponentsTime() const { return running_->OnOpponentsTime(); }

std::int64_t Engine::Nodes() const { return running_->Nodes(); }

void Engine::NewGame() {
    table_.Clear();
    classic_->Clear();
    if (strong_) strong_->Clear();
}

void Engine::ClearHash() {
    table_.Clear();
    if (algorithm_->OwnsTable()) algorithm_->ClearTable();
}

namespace {

// The classic table's buckets for a size in MiB, clamped to the sizes a
// front end may ask for.
std::size_t ClassicBuckets(std::int64_t megabytes) {
    return TranspositionTable::BucketsFor(
        static_cast<std::size_t>(std::clamp(megabytes, MinHashMegabytes, MaxHashMegabytes)));
}

}  // namespace

bool Engine::SetHashMegabytes(std::int64_t megabytes) {
    megabytes = std::clamp(megabytes, MinHashMegabytes, MaxHashMegabytes);
    if (algorithm_->OwnsTable()) {
        if (!algorithm_->ResizeTable(megabytes)) return false;
        hashMegabytes_ = megabytes;
        return true;
    }
    const std::size_t buckets = ClassicBuckets(megabytes);
    if (buckets != table_.Buckets() && !table_.Resize(buckets)) return false;
    hashMegabytes_ = megabytes;
    return true;
}

std::int64_t Engine::HashMegabytes() const {
    if (algorithm_->OwnsTable()) return algorithm_->TableMegabytes();
    return static_cast<std::int64_t>(table_.Megabytes());
}

int Engine::HashFull() const {
    return running_->OwnsTable() ? running_->TableFull() : table_.HashFull();
}

void Engine::SetAlgorithm(SearchAlgorithmKind kind) {
    if (busy_) {
        pendingKind_ = kind;
        kindPending_ = true;
        return;
    }
    kindPending_ = false;
    if (kind == kind_) return;
    const int threads = Threads();
    if (kind == SearchAlgorithmKind::Strong) {
        // The classic table keeps only what a level's small searches need.
        table_.Resize(ClassicBuckets(MinHashMegabytes));
        if (!strong_) {
            strong_ = MakeStrongSearch();
            strong_->SetEvaluation(evaluation_, network_);
        }
        strong_->ResizeTable(hashMegabytes_);
        strong_->SetThreads(threads);
        algorithm_ = strong_.get();
    } else {
        strong_->ResizeTable(MinHashMegabytes);
        strong_->ClearTable();
        if (!table_.Resize(ClassicBuckets(hashMegabytes_))) table_.Clear();
        classic_->SetThreads(threads);
        algorithm_ = classic_.get();
    }
    running_ = algorithm_;
    kind_ = kind;
}

void Engine::SetEvaluation(EvaluationKind kind) {
    evaluation_ = kind;
    // Asked during a search (from its input), the change waits for its end.
    if (busy_) {
        evaluationPending_ = true;
        return;
    }
    if (strong_) strong_->SetEvaluation(evaluation_, network_);
}

int Engine::StaticEvaluation(const strong::Board& board) const {
    if (evaluation_ != EvaluationKind::Network) return strong::Evaluate(board);
    return strong::nnue::Evaluate(network_ ? *network_ : *strong::nnue::BuiltInNetwork(), board);
}

std::string Engine::LoadNetwork(const std::string& path) {
    if (busy_) return "cannot be loaded during a search; the network stays " + networkName_;
    std::shared_ptr<strong::nnue::Network> loaded;
    if (!path.empty() && path != BuiltInNetworkName) {
        loaded = std::make_shared<strong::nnue::Network>();
        const std::string problem = strong::nnue::LoadFile(path, *loaded);
        if (!problem.empty()) return problem + "; the network stays " + networkName_;
    }
    network_ = std::move(loaded);
    networkName_ = network_ ? path : BuiltInNetworkName;
    if (strong_) strong_->SetEvaluation(evaluation_, network_);
    return "";
}

int Engine::SetThreads(int count) {
    count = std::clamp(count, MinSearchThreads, MaxSearchThreads);
    const int made = classic_->SetThreads(count);
    if (!strong_) return made;
    const int strongMade = strong_->SetThreads(count);
    return kind_ == SearchAlgorithmKind::Strong ? strongMade : made;
}

void Engine::SetLines(int lines) { lines_ = std::clamp(lines, MinSearchLines, MaxSearchLines); }

void Engine::MovePlayed() { algorithm_->MovePlayed(); }

Move Engine::GuessReply(const SearchRequest& request, Move candidate, int depth) {
    return algorithm_->GuessReply(request, candidate, depth);
}

std::vector<Move> Engine::RootMoves(const Position& position) {
    return algorithm_->RootMoves(position);
}

}  // namespace tess
