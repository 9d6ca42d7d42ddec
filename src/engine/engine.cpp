// The engine every front end talks to.
#include "engine/engine.hpp"

#include <algorithm>

#include "engine/classic.hpp"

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

Engine::Engine() : algorithm_(MakeClassicSearch(table_)) {}

Engine::~Engine() = default;

SearchResult Engine::Search(const SearchRequest& request) {
    SearchRequest asked = request;
    ShownLines shown(request.control, lines_);
    asked.control = &shown;
    asked.multiPV = lines_;
    const bool atLevel = !level_.Full() && request.mode != SearchMode::Analysis;
    if (atLevel) LimitRequest(level_, asked);
    SearchResult result = algorithm_->Think(asked);
    if (atLevel && result.best.from != 0) {
        const RootLine chosen = ChooseLevelLine(level_, result, levelRandom_);
        if (!chosen.moves.empty() && !(chosen.moves.front() == result.best)) {
            result.best = chosen.moves.front();
            result.reply = chosen.moves.size() > 1 ? chosen.moves[1] : Move{};
        }
    }
    return result;
}

void Engine::Stop() { algorithm_->Stop(); }

bool Engine::PonderHit() { return algorithm_->PonderHit(); }

bool Engine::Stopping() const { return algorithm_->Stopping(); }

bool Engine::OnOpponentsTime() const { return algorithm_->OnOpponentsTime(); }

std::int64_t Engine::Nodes() const { return algorithm_->Nodes(); }

void Engine::NewGame() {
    table_.Clear();
    algorithm_->Clear();
}

void Engine::ClearHash() { table_.Clear(); }

bool Engine::SetHashMegabytes(std::int64_t megabytes) {
    const std::size_t buckets = TranspositionTable::BucketsFor(
        static_cast<std::size_t>(std::clamp(megabytes, MinHashMegabytes, MaxHashMegabytes)));
    return buckets == table_.Buckets() || table_.Resize(buckets);
}

int Engine::SetThreads(int count) {
    return algorithm_->SetThreads(std::clamp(count, MinSearchThreads, MaxSearchThreads));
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
