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
//
// The file is text ("FEN | score | result" lines) or the binary form of
// training/records.hpp (a header, then one chunk a game), chosen by --format
// or else by the name (".bin": binary). Either way the run holds an
// exclusive lock on the file while it writes, so that a second run on the
// same file is refused instead of mixing its games into it.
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

#include "strong/nnue.hpp"
#include "strong/search.hpp"
#include "training/filelock.hpp"
#include "training/records.hpp"
#include "training/selfplay.hpp"
#include "tool/tool.hpp"

namespace tess::tool {

namespace {

namespace fs = std::filesystem;

// Appended to the output's name: "games.txt" is recorded in "games.txt.progress". With another
// suffix, files made earlier would look as if they had no record and be refused.
constexpr const char* ProgressSuffix = ".progress";
// Per worker, not shared: 8 threads take 8 * 16 = 128 megabytes of tables.
constexpr std::size_t WorkerHashMegabytes = 16;
// Seconds between progress lines.
constexpr double ProgressSeconds = 10;

// The name ending that chooses the binary form when --format is not given.
constexpr const char* BinarySuffix = ".bin";

struct DatagenOptions {
    std::string output;
    std::int64_t games = 1000;
    int threads = 1;
    std::uint64_t seed = 1;
    std::string book = "book.txt";
    std::string format;  // "text", "binary", or "" (by the name)
    strong::SelfPlaySettings play;
    // The evaluation the games are played with: the network (the built-in
    // one, or the file named) or the hand-written evaluation.
    strong::EvaluationKind evaluation = strong::EvaluationKind::Network;
    std::string network;

    bool Binary() const {
        if (!format.empty()) return format == "binary";
        const std::string suffix = BinarySuffix;
        return output.size() >= suffix.size() &&
               output.compare(output.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    // What must match for a file to be resumed. Settings left at their
    // defaults are not named, so files begun before they could be set still
    // resume.
    std::string Settings() const {
        std::string text = "seed=" + std::to_string(seed) + " nodes=" + std::to_string(play.nodes) +
                           " random-plies=" + std::to_string(play.randomPlies) + " book=" + book;
        const strong::SelfPlaySettings defaults;
        const auto add = [&](const char* name, int value, int standard) {
            if (value != standard) text += std::string(" ") + name + "=" + std::to_string(value);
        };
        add("max-plies", play.maxPlies, defaults.maxPlies);
        add("win-score", play.winScore, defaults.winScore);
        add("win-plies", play.winPlies, defaults.winPlies);
        add("draw-from", play.drawFromPly, defaults.drawFromPly);
        add("draw-score", play.drawScore, defaults.drawScore);
        add("draw-plies", play.drawPlies, defaults.drawPlies);
        if (Binary()) text += " format=binary";
        // Files made before the network played were made with the
        // hand-written evaluation, which is therefore not named.
        if (evaluation == strong::EvaluationKind::Network)
            text += " eval=network" + (network.empty() ? std::string() : " network=" + network);
        return text;
    }
};

// The whole-number options of self-play and their ranges.
struct PlayOption {
    const char* flag;
    int strong::SelfPlaySettings::*field;
    int low;
    int high;
};
constexpr PlayOption PlayOptions[] = {
    {"--random-plies", &strong::SelfPlaySettings::randomPlies, 0, 100},
    {"--max-plies", &strong::SelfPlaySettings::maxPlies, 1, 10000},
    {"--win-score", &strong::SelfPlaySettings::winScore, 1, 30000},
    {"--win-plies", &strong::SelfPlaySettings::winPlies, 1, 1000},
    {"--draw-from", &strong::SelfPlaySettings::drawFromPly, 0, 10000},
    {"--draw-score", &strong::SelfPlaySettings::drawScore, 0, 30000},
    {"--draw-plies", &strong::SelfPlaySettings::drawPlies, 1, 1000},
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
        } else if (a == "--book") {
            options.book = v;
        } else if (a == "--eval") {
            if (v != "network" && v != "hand") return "--eval must be network or hand";
            options.evaluation =
                v == "network" ? strong::EvaluationKind::Network : strong::EvaluationKind::Hand;
        } else if (a == "--network") {
            options.network = v;
        } else if (a == "--format") {
            if (v != "text" && v != "binary") return "--format must be text or binary";
            options.format = v;
        } else {
            const PlayOption* option = nullptr;
            for (const PlayOption& o : PlayOptions)
                if (a == o.flag) option = &o;
            if (option == nullptr) return "unknown option " + a;
            if (!ParseWhole(v, option->low, option->high, n))
                return a + " must be from " + std::to_string(option->low) + " to " +
                       std::to_string(option->high);
            options.play.*(option->field) = static_cast<int>(n);
        }
    }
    if (options.output.empty()) return "datagen needs an OUTPUT file";
    return "";
}

struct Progress {
    // Games wholly in the file. As numbering starts at 0, this is also the number of the next game
    // to write.
    std::int64_t games = 0;
    // Size of the output just after the last recorded game; a resumed run cuts the file to it.
    std::uintmax_t bytes = 0;
    std::string settings;
};

// Reads the single line WriteProgress makes, such as "games 40 bytes 52000 seed=1 ...". False when
// the line is missing or the words and numbers don't fit; progress may then be partly filled and
// must not be used.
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
        // A failed write has to show here, before the rename puts the new file over the good
        // record. The stream is closed at the end of this block, so the file is not open while it
        // is renamed.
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
    // Holds games finished ahead of their turn: while game 5 is still being played, games 6 and 7
    // wait here. Touched only with lock held.
    std::map<std::int64_t, strong::SelfPlayGame> games;
};

void Work(const DatagenOptions& options, const std::vector<std::vector<strong::Move>>& book,
          std::shared_ptr<const strong::nnue::Network> network, std::atomic<std::int64_t>& next,
          Results& results) {
    strong::Searcher searcher;
    searcher.SetHashMegabytes(WorkerHashMegabytes);
    searcher.SetEvaluation(options.evaluation, std::move(network));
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
    std::shared_ptr<const strong::nnue::Network> network;
    if (!options.network.empty()) {
        auto loaded = std::make_shared<strong::nnue::Network>();
        const std::string bad = strong::nnue::LoadFile(options.network, *loaded);
        if (!bad.empty()) return Fail(bad);
        network = std::move(loaded);
    }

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
    // Held until the program ends: no other run may write the file meanwhile.
    training::FileLock lock;
    std::string lockProblem;
    const training::FileLock::Status locked = lock.Acquire(options.output, lockProblem);
    if (locked == training::FileLock::Status::Busy) {
        Fail(lockProblem + ": two runs cannot write one file");
        return LockedExit;
    }
    if (locked != training::FileLock::Status::Locked) return Fail(lockProblem);
    // Taking the lock made the file; it goes again if this run goes no further.
    struct MadeFile {
        const std::string& path;
        bool keep;
        ~MadeFile() {
            std::error_code ignored;
            if (!keep) fs::remove(path, ignored);
        }
    } made{options.output, outputExists};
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
    made.keep = true;
    const bool binary = options.Binary();
    if (binary && progress.bytes == 0) {
        const std::string header = training::BinaryFileHeader();
        if (std::fwrite(header.data(), 1, header.size(), out) != header.size() ||
            std::fflush(out) != 0) {
            std::fclose(out);
            return Fail("cannot write " + options.output);
        }
        progress.bytes = header.size();
        if (!WriteProgress(progressPath, progress)) {
            std::fclose(out);
            return Fail("cannot write " + progressPath);
        }
    } else if (binary) {
        training::RecordReader check;
        if (!check.Open(options.output).empty() ||
            check.Format() != training::RecordFormat::Binary) {
            std::fclose(out);
            return Fail(options.output + " does not start as binary training data");
        }
    }
    std::printf("datagen: games %lld to %lld into %s (%s, %d threads)\n",
                static_cast<long long>(progress.games), static_cast<long long>(options.games),
                options.output.c_str(), progress.settings.c_str(), options.threads);
    std::fflush(stdout);

    std::atomic<std::int64_t> next{progress.games};
    Results results;
    std::vector<std::thread> workers;
    for (int i = 0; i < options.threads; ++i)
        workers.emplace_back(Work, std::cref(options), std::cref(book), network, std::ref(next),
                             std::ref(results));

    const auto start = std::chrono::steady_clock::now();
    auto lastReport = start;
    const std::int64_t firstGame = progress.games;
    const std::uintmax_t firstByte = progress.bytes;
    std::int64_t positions = 0;
    std::int64_t wins = 0, draws = 0, losses = 0;
    bool failed = false;
    auto report = [&](const char* label) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = seconds > 0 ? (progress.games - firstGame) / seconds : 0;
        std::printf(
            "datagen: %s%lld/%lld games, %lld positions this run, White +%lld =%lld -%lld, "
            "%.2f games/s, %.1f bytes a position\n",
            label, static_cast<long long>(progress.games), static_cast<long long>(options.games),
            static_cast<long long>(positions), static_cast<long long>(wins),
            static_cast<long long>(draws), static_cast<long long>(losses), rate,
            positions > 0 ? static_cast<double>(progress.bytes - firstByte) / positions : 0.0);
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
        std::string lines;
        if (binary) {
            training::GameRecord record{game.start, game.result, std::move(game.plies)};
            if (!training::AppendChunk({record}, lines)) {
                failed = true;
                break;
            }
        } else {
            lines = strong::TrainingLines(game);
        }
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
