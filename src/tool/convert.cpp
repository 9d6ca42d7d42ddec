// "convert IN OUT": training data from one form to the other.
//
// Text becomes binary: consecutive lines are put into one game when each
// position follows from the one before by a few legal plies through
// positions datagen leaves out, and the result is the same (see
// GameChainer), so the binary form of datagen's text is nearly as small as
// datagen's own. Binary becomes text: the
// positions for training, one a line. Either way the positions, scores and
// results are the same, in the same order, and a text file that datagen
// wrote comes back byte for byte after a trip through the binary form.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tool/tool.hpp"
#include "training/filelock.hpp"
#include "training/records.hpp"

namespace tess::tool {

namespace {

namespace fs = std::filesystem;

// Games gathered into one chunk of the binary form.
constexpr std::size_t ChunkGames = 256;

}  // namespace

int Convert(const std::vector<std::string>& args) {
    if (args.size() != 2) return Fail("convert takes IN and OUT");
    const std::string& input = args[0];
    const std::string& output = args[1];
    training::RecordReader reader;
    const std::string problem = reader.Open(input);
    if (!problem.empty()) return Fail(problem);
    std::error_code error;
    if (fs::exists(output, error)) return Fail(output + " exists: not written over");
    training::FileLock lock;
    std::string lockProblem;
    const training::FileLock::Status locked = lock.Acquire(output, lockProblem);
    if (locked == training::FileLock::Status::Busy) {
        Fail(lockProblem);
        return LockedExit;
    }
    if (locked != training::FileLock::Status::Locked) return Fail(lockProblem);
    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (out == nullptr) return Fail("cannot write " + output);

    const auto start = std::chrono::steady_clock::now();
    const bool toBinary = reader.Format() == training::RecordFormat::Text;
    std::int64_t positions = 0, games = 0;
    std::uintmax_t bytes = 0;
    bool failed = false;
    std::string pending;
    const auto write = [&](const std::string& text) {
        if (!failed && std::fwrite(text.data(), 1, text.size(), out) != text.size()) failed = true;
        bytes += text.size();
    };
    if (toBinary) {
        write(training::BinaryFileHeader());
        training::GameChainer chainer;
        std::vector<training::GameRecord> chunk;
        training::GameRecord finished;
        const auto flush = [&] {
            if (chunk.empty()) return;
            pending.clear();
            if (!training::AppendChunk(chunk, pending)) failed = true;
            write(pending);
            games += static_cast<std::int64_t>(chunk.size());
            chunk.clear();
        };
        training::TrainingRecord record;
        while (!failed && reader.Next(record)) {
            ++positions;
            if (chainer.Add(record.board, record.score, record.result, finished)) {
                chunk.push_back(std::move(finished));
                if (chunk.size() >= ChunkGames) flush();
            }
        }
        if (chainer.Finish(finished)) chunk.push_back(std::move(finished));
        flush();
    } else {
        training::TrainingRecord record;
        while (!failed && reader.Next(record)) {
            ++positions;
            write(training::TextLine(record.board.ToFen(), record.score, record.result));
        }
    }
    if (std::fclose(out) != 0) failed = true;
    if (failed) {
        fs::remove(output, error);
        return Fail("cannot write " + output);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("convert: %lld positions", static_cast<long long>(positions));
    if (toBinary) std::printf(" in %lld games", static_cast<long long>(games));
    std::printf(" into %s (%s, %llu bytes, %.2f bytes a position) in %.1f s\n", output.c_str(),
                toBinary ? "binary" : "text", static_cast<unsigned long long>(bytes),
                positions > 0 ? static_cast<double>(bytes) / positions : 0.0, seconds);
    if (reader.Dropped() > 0)
        std::printf("convert: %lld left out of %s, the last for %s\n",
                    static_cast<long long>(reader.Dropped()), input.c_str(),
                    reader.LastProblem().c_str());
    return 0;
}

}  // namespace tess::tool
