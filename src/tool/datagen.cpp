// "datagen": training data from the strong search's games against itself.
//
// Games are numbered from 0; game i is played from GameSeed(seed, i) alone,
// so a run gives the same file whatever the thread count and however often
// it is stopped and resumed. Workers play games in any order; the main
// thread writes them to the file in their order and, after each, records in
// OUTPUT.progress how many games the file holds, its size and the run's
// settings. A run resumed on the same file cuts off whatever was written
// after the last record (a game half written when the run was stopped) and
// goes on from the next game.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "strong/search.hpp"
#include "training/selfplay.hpp"
#include "tool/tool.hpp"

namespace tess::tool {

namespace {

namespace fs = std::filesystem;

constexpr const char* ProgressSuffix = ".progress";
constexpr std::size_t WorkerHashMegabytes = 16;
// Seconds between progress lines.
constexpr double ProgressSeconds = 10;

struct DatagenOptions {
    std::string output;
    std::int64_t games = 1000;
    int threads = 1;
    std::uint64_t seed = 1;
    std::string book = "book.txt";
    strong::SelfPlaySettings play;

    // What must match for a file to be resumed.
    std::string Settings() const {
        return "seed=" + std::to_string(seed) + " nodes=" + std::to_string(play.nodes) +
               " random-plies=" + std::to_string(play.randomPlies) + " book=" + book;
    }
};

// The options after "datagen"; "" when they are good, else what is wrong.
std::string ParseOptions(const std::vector<std::string>& args, DatagenOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            if (!options.output.empty()) return "datagen takes one OUTPUT file";
            options.output = a;
            continue;
        }
        if (i + 1 >= args.size()) return a + " needs a value";
        const std::string& v = args[++i];
        std::int64_t n = 0;
        if (a == "--games") {
            if (!ParseWhole(v, 1, 1'000'000'000, n)) return "--games must be from 1 to 1000000000";
            options.games = n;
        } else if (a == "--nodes") {
            if (!ParseWhole(v, 1, 100'000'000, n)) return "--nodes must be from 1 to 100000000";
            options.play.nodes = n;
        } else if (a == "--threads") {
            if (!ParseWhole(v, 1, 256, n)) return "--threads must be from 1 to 256";
            options.threads = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!ParseWhole(v, 0, 999'999'999'999'999'999, n))
                return "--seed must be a whole number";
            options.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--random-plies") {
            if (!ParseWhole(v, 0, 100, n)) return "--random-plies must be from 0 to 100";
            options.play.randomPlies = static_cast<int>(n);
        } else if (a == "--book") {
            options.book = v;
        } else {
            return "unknown option " + a;
        }
    }
    if (options.output.empty()) return "datagen needs an OUTPUT file";
    return "";
}

struct Progress {
    std::int64_t games = 0;
    std::uintmax_t bytes = 0;
    std::string settings;
};

bool ReadProgress(const std::string& path, Progress& progress) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return false;
    std::istringstream words(line);
    std::string gamesWord, bytesWord;
    if (!(words >> gamesWord >> progress.games >> bytesWord >> progress.bytes) ||
        gamesWord != "games" || bytesWord != "bytes" || progress.games < 0)
        return false;
    std::getline(words >> std::ws, progress.settings);
    return true;
}

// Records progress through a new file renamed into place, so a stop at any
// moment leaves the old record or the new one.
bool WriteProgress(const std::string& path, const Progress& progress) {
    const std::string partial = path + ".new";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << "games " << progress.games << " bytes " << progress.bytes << " " << progress.settings
            << "\n";
        if (!out.flush()) return false;
    }
    std::error_code error;
    fs::rename(partial, path, error);
    return !error;
}

// The games played by the workers and not yet written, by number.
struct Results {
    std::mutex lock;
    std::condition_variable ready;
    std::map<std::int64_t, strong::SelfPlayGame> games;
};

void Work(const DatagenOptions& options, const std::vector<std::vector<strong::Move>>& book,
          std::atomic<std::int64_t>& next, Results& results) {
    strong::Searcher searcher;
    searcher.SetHashMegabytes(WorkerHashMegabytes);
    for (;;) {
        const std::int64_t index = next.fetch_add(1);
        if (index >= options.games) return;
        strong::SelfPlayGame game = strong::PlaySelfPlayGame(
            searcher, book, options.play,
            strong::GameSeed(options.seed, static_cast<std::uint64_t>(index)));
        std::lock_guard<std::mutex> hold(results.lock);
        results.games.emplace(index, std::move(game));
        results.ready.notify_one();
    }
}

}  // namespace

int Datagen(const std::vector<std::string>& args) {
    DatagenOptions options;
    const std::string problem = ParseOptions(args, options);
    if (!problem.empty()) return Fail(problem);

    std::vector<std::vector<strong::Move>> book;
    if (options.book != "none") {
        std::ifstream in(options.book, std::ios::binary);
        if (!in)
            return Fail("cannot read the book " + options.book +
                        " (--book none plays from the start position)");
        std::ostringstream text;
        text << in.rdbuf();
        book = strong::ReadBookGames(text.str());
        if (book.empty()) return Fail("the book " + options.book + " holds no game");
    }

    const std::string progressPath = options.output + ProgressSuffix;
    Progress progress;
    progress.settings = options.Settings();
    std::error_code error;
    const bool outputExists = fs::exists(options.output, error);
    if (fs::exists(progressPath, error)) {
        Progress before;
        if (!ReadProgress(progressPath, before)) return Fail(progressPath + " cannot be read");
        if (before.settings != progress.settings)
            return Fail(options.output + " was made with " + before.settings + ", not " +
                        progress.settings);
        if (!outputExists || fs::file_size(options.output, error) < before.bytes)
            return Fail(options.output + " is shorter than " + progressPath + " records");
        fs::resize_file(options.output, before.bytes, error);
        if (error) return Fail("cannot cut " + options.output + " back to its last whole game");
        progress = before;
    } else if (outputExists) {
        return Fail(options.output + " exists without " + progressPath + ": not written over");
    }
    if (progress.games >= options.games) {
        std::printf("datagen: %s already holds %lld games\n", options.output.c_str(),
                    static_cast<long long>(progress.games));
        return 0;
    }
    std::FILE* out = std::fopen(options.output.c_str(), "ab");
    if (out == nullptr) return Fail("cannot write " + options.output);
    if (progress.games == 0 && !WriteProgress(progressPath, progress)) {
        std::fclose(out);
        return Fail("cannot write " + progressPath);
    }
    std::printf("datagen: games %lld to %lld into %s (%s, %d threads)\n",
                static_cast<long long>(progress.games), static_cast<long long>(options.games),
                options.output.c_str(), progress.settings.c_str(), options.threads);
    std::fflush(stdout);

    std::atomic<std::int64_t> next{progress.games};
    Results results;
    std::vector<std::thread> workers;
    for (int i = 0; i < options.threads; ++i)
        workers.emplace_back(Work, std::cref(options), std::cref(book), std::ref(next),
                             std::ref(results));

    const auto start = std::chrono::steady_clock::now();
    auto lastReport = start;
    const std::int64_t firstGame = progress.games;
    std::int64_t positions = 0;
    std::int64_t wins = 0, draws = 0, losses = 0;
    bool failed = false;
    auto report = [&](const char* label) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = seconds > 0 ? (progress.games - firstGame) / seconds : 0;
        std::printf(
            "datagen: %s%lld/%lld games, %lld positions this run, White +%lld =%lld -%lld, "
            "%.2f games/s\n",
            label, static_cast<long long>(progress.games), static_cast<long long>(options.games),
            static_cast<long long>(positions), static_cast<long long>(wins),
            static_cast<long long>(draws), static_cast<long long>(losses), rate);
        std::fflush(stdout);
    };
    while (progress.games < options.games && !failed) {
        strong::SelfPlayGame game;
        {
            std::unique_lock<std::mutex> hold(results.lock);
            results.ready.wait(hold, [&] { return results.games.count(progress.games) > 0; });
            auto found = results.games.find(progress.games);
            game = std::move(found->second);
            results.games.erase(found);
        }
        const std::string lines = strong::TrainingLines(game);
        if (std::fwrite(lines.data(), 1, lines.size(), out) != lines.size() ||
            std::fflush(out) != 0) {
            failed = true;
            break;
        }
        progress.bytes += lines.size();
        progress.games += 1;
        positions += static_cast<std::int64_t>(game.positions.size());
        (game.result > 0.75 ? wins : game.result < 0.25 ? losses : draws) += 1;
        if (!WriteProgress(progressPath, progress)) failed = true;
        const auto now = std::chrono::steady_clock::now();
        if (std::chrono::duration<double>(now - lastReport).count() >= ProgressSeconds) {
            lastReport = now;
            report("");
        }
    }
    if (failed) {
        // The workers would only fill memory: end the program at once.
        std::fclose(out);
        std::fprintf(stderr, "error: cannot write %s\n", options.output.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    for (std::thread& worker : workers) worker.join();
    std::fclose(out);
    report("done: ");
    return 0;
}

}  // namespace tess::tool
