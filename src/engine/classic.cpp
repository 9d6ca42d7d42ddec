// The designed search behind the engine.
#include "engine/classic.hpp"

#include "search/threads.hpp"
#include "search/worker.hpp"

namespace tess {

namespace {

class ClassicSearch : public SearchAlgorithm {
  public:
    explicit ClassicSearch(TranspositionTable& table) : threads_(table) {}

    SearchResult Think(const SearchRequest& request) override { return threads_.Think(request); }
    void Stop() override { threads_.Main().Stop(); }
    bool PonderHit() override { return threads_.Main().PonderHit(); }
    bool Stopping() const override { return threads_.Main().Stopping(); }
    bool OnOpponentsTime() const override { return threads_.Main().OnOpponentsTime(); }
    std::int64_t Nodes() const override { return threads_.Main().AllNodes(); }
    int SetThreads(int count) override { return threads_.SetCount(count); }
    int Threads() const override { return threads_.Count(); }
    void Clear() override { threads_.Clear(); }
    void MovePlayed() override { threads_.Main().AgeHistory(); }
    Move GuessReply(const SearchRequest& request, Move candidate, int depth) override {
        return threads_.Main().GuessReply(request, candidate, depth);
    }
    std::vector<Move> RootMoves(const Position& position) override {
        return threads_.Main().RootMoves(position);
    }

    Worker& MainWorker() { return threads_.Main(); }

  private:
    SearchThreads threads_;
};

}  // namespace

Worker& ClassicMainWorker(SearchAlgorithm& search) {
    return dynamic_cast<ClassicSearch&>(search).MainWorker();
}

std::unique_ptr<SearchAlgorithm> MakeClassicSearch(TranspositionTable& table) {
    return std::make_unique<ClassicSearch>(table);
}

}  // namespace tess
