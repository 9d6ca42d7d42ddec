// The engine every front end talks to.
#include "engine/engine.hpp"

#include <algorithm>

#include "engine/classic.hpp"
#include "engine/strong.hpp"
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

}  // namespace

Engine::Engine()
    : classic_(MakeClassicSearch(table_)), algorithm_(classic_.get()), running_(classic_.get()) {}

Engine::~Engine() = default;

SearchResult Engine::Search(const SearchRequest& request) {
    SearchRequest asked = request;
    ShownLines shown(request.control, lines_);
    asked.control = &shown;
    asked.multiPV = lines_;
    const bool atLevel = !level_.Full() && request.mode != SearchMode::Analysis;
    if (atLevel) LimitRequest(level_, asked);
    SearchResult result = SearchFor(atLevel).Think(asked);
    if (atLevel && result.best.from != 0) {
        const RootLine chosen = ChooseLevelLine(level_, result, levelRandom_);
        if (!chosen.moves.empty() && !(chosen.moves.front() == result.best)) {
            result.best = chosen.moves.front();
            result.reply = chosen.moves.size() > 1 ? chosen.moves[1] : Move{};
        }
    }
    return result;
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
    if (strong_) strong_->SetEvaluation(evaluation_, network_);
}

std::string Engine::LoadNetwork(const std::string& path) {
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
