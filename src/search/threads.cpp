// The search's threads.
#include "search/threads.hpp"

#include <algorithm>
#include <system_error>

namespace tess {

// One helper: its worker, its thread, and the hand-over of a search. The
// thread waits for a request, searches it until the shared flag stops it,
// and waits again.
class SearchThreads::Helper {
  public:
    Helper(TranspositionTable& table, int index, const std::atomic<bool>& stop)
        : worker(std::make_unique<Worker>(table)) {
        worker->MakeHelper(index, stop);
        thread_ = std::thread([this] { Loop(); });
    }
    ~Helper() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            exit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Hands the helper a search (a copy of request) and returns at once.
    void Start(const SearchRequest& request) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            request_ = request;
            worker->PublishedNodes.store(0, std::memory_order_relaxed);
            searching_ = true;
        }
        wake_.notify_all();
    }
    // Returns when the helper's search has ended.
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return !searching_; });
    }

    std::unique_ptr<Worker> worker;

  private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return searching_ || exit_; });
            if (exit_) return;
            lock.unlock();
            worker->Think(request_);
            worker->PublishedNodes.store(worker->NodeCount, std::memory_order_relaxed);
            lock.lock();
            searching_ = false;
            wake_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool searching_ = false;
    bool exit_ = false;
    SearchRequest request_;
    std::thread thread_;
};

SearchThreads::SearchThreads(TranspositionTable& table)
    : table_(table), main_(std::make_unique<Worker>(table)) {
    main_->LeadTeam(this);
}

SearchThreads::~SearchThreads() = default;

int SearchThreads::SetCount(int count) {
    count = std::clamp(count, MinThreads, MaxThreads);
    while (Count() > count) helpers_.pop_back();
    try {
        while (Count() < count)
            helpers_.push_back(std::make_unique<Helper>(table_, Count(), stop_));
    } catch (const std::system_error&) {
        // A platform without threads, or out of them: the helpers made so far.
    }
    return Count();
}

SearchResult SearchThreads::Think(const SearchRequest& request) {
    if (helpers_.empty()) return main_->Think(request);
    // The helpers search the same root and moves with no clock, book or
    // front end, and no limit but the depth; the flag ends them. Under an
    // exact node limit each also ends after its share of the nodes (the
    // deciding worker, which counts every worker's, searches on to the
    // limit should the others fall short), and looks for the flag on its
    // own count.
    SearchRequest helping;
    helping.position = request.position;
    helping.history = request.history;
    helping.depth = request.depth;
    helping.rootMoves = request.rootMoves;
    if (request.exactNodes && request.mode == SearchMode::Move && request.nodes > 0)
        helping.nodes = std::max<std::int64_t>(request.nodes / Count(), 1);
    stop_.store(false, std::memory_order_relaxed);
    for (auto& h : helpers_) h->Start(helping);
    SearchResult result = main_->Think(request);
    stop_.store(true, std::memory_order_relaxed);
    for (auto& h : helpers_) h->Wait();
    result.nodes = main_->AllNodes();
    return result;
}

std::int64_t SearchThreads::HelperNodes() const {
    std::int64_t nodes = 0;
    for (const auto& h : helpers_)
        nodes += h->worker->PublishedNodes.load(std::memory_order_relaxed);
    return nodes;
}

void SearchThreads::Clear() {
    main_->Clear();
    for (auto& h : helpers_) h->worker->Clear();
}

}  // namespace tess
