// The search's threads: the worker that decides, on the caller's thread, and
// the helpers of a Lazy SMP search, each a worker on a thread of its own.
//
// Every worker searches the same root and shares one transposition table;
// what a helper finds reaches the deciding worker only through the table.
// The deciding worker alone calls the front end (input, reports, the time
// policy); helpers search without a clock until it has decided, and then a
// shared flag stops them. With no helpers a search is the deciding worker's
// alone, node for node.
//
// Helper threads start when the count is set and sleep between searches.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/limits.hpp"
#include "search/ttable.hpp"
#include "search/worker.hpp"

namespace tess {

constexpr int MinThreads = 1;
constexpr int MaxThreads = 256;

class SearchThreads {
  public:
    explicit SearchThreads(TranspositionTable& table);
    ~SearchThreads();
    SearchThreads(const SearchThreads&) = delete;
    SearchThreads& operator=(const SearchThreads&) = delete;

    // The worker that decides and reports.
    Worker& Main() { return *main_; }
    const Worker& Main() const { return *main_; }
    // Workers in all (the deciding one and the helpers).
    int Count() const { return static_cast<int>(helpers_.size()) + 1; }
    // Makes count workers in all (clamped to MinThreads..MaxThreads); only
    // between searches. Returns the count made: fewer when the system gives
    // no more threads.
    int SetCount(int count);
    // The decision for request.position: the helpers start on the same
    // root, the deciding worker thinks on the calling thread, and when it
    // has decided the helpers stop. The result's node count is every
    // worker's.
    SearchResult Think(const SearchRequest& request);
    // The helpers' nodes of the running (or last) search, as last published.
    std::int64_t HelperNodes() const;
    // Every worker back to a fresh worker's state.
    void Clear();

  private:
    class Helper;

    TranspositionTable& table_;
    std::unique_ptr<Worker> main_;
    std::vector<std::unique_ptr<Helper>> helpers_;
    // Set when the deciding worker has decided: the helpers stop.
    std::atomic<bool> stop_{false};
};

}  // namespace tess
