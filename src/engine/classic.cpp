// The designed search behind the engine.
#include "engine/classic.hpp"

#include "board/board.hpp"
#include "search/threads.hpp"
#include "search/worker.hpp"

namespace tess {

namespace {

bool IsCell(int square) { return square >= 0 && square < BoardCells; }

class ClassicSearch : public SearchAlgorithm {
  public:
    explicit ClassicSearch(TranspositionTable& table) : table_(table), threads_(table) {}

    SearchResult Think(const SearchRequest& request) override { return threads_.Think(request); }
    void Stop() override { threads_.Main().Stop(); }
    bool PonderHit() override { return threads_.Main().PonderHit(); }
    bool Stopping() const override { return Main().Stopping(); }
    bool OnOpponentsTime() const override { return Main().Pondering != 0; }
    std::int64_t Nodes() const override { return Main().AllNodes(); }
    int SetThreads(int count) override { return threads_.SetCount(count); }
    int Threads() const override { return threads_.Count(); }
    void Clear() override { threads_.Clear(); }
    void MovePlayed() override { threads_.Main().AgeHistory(); }

    Move GuessReply(const SearchRequest& request, Move candidate, int depth) override {
        Worker& w = threads_.Main();
        // The guess is checked and searched on the game's position.
        w.pos = request.position;
        if (candidate.from != 0 && IsCell(candidate.from) && IsCell(candidate.to) &&
            w.IsOppSearchMove(candidate.from, candidate.to) != 0)
            return candidate;
        // The reply's search counts time like the engine's own; it starts as
        // under a null move, so no check extension applies at its first node.
        Move reply = w.SearchReply(request, depth);
        w.AgeHistory();
        if (reply.from == 0) {
            table_.Clear();
            reply = w.SearchReply(request, depth);
        }
        return reply;
    }

    std::vector<Move> RootMoves(const Position& position) override {
        Worker& w = threads_.Main();
        w.pos = position;
        const int last = w.PrepareRoot();
        std::vector<Move> moves;
        for (int i = PlySlots; i <= last; ++i)
            moves.push_back(Move{w.stack.MoveFrom[i], w.stack.MoveTo[i]});
        return moves;
    }

    Worker& MainWorker() { return threads_.Main(); }

  private:
    const Worker& Main() const { return const_cast<SearchThreads&>(threads_).Main(); }

    TranspositionTable& table_;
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
