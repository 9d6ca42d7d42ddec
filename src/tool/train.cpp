// "train": the network fitted to training data and written as a network
// file, resumable from the checkpoint it writes after each epoch.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "strong/nnue.hpp"
#include "tool/tool.hpp"
#include "training/nnue_data.hpp"
#include "training/nnue_train.hpp"

namespace tess::tool {

namespace {

struct TrainOptions {
    std::vector<std::string> data;
    std::string out;
    // Default: OUT.checkpoint.
    std::string checkpoint;
    strong::NetworkTrainingSettings settings;
    int epochs = 40;
    int batch = 16384;
    double rate = 0.001;
    // The epoch from which the rate is dropped by RateDrop (0: at 3/4 of
    // the epochs).
    int dropEpoch = 0;
    // Percent of the positions held out to watch the fit generalise.
    int holdout = 2;
    std::int64_t seed = 1;
    // The scale was given (else it is fitted to the data).
    bool scaleGiven = false;
    // Start over even when a checkpoint exists / insist on one.
    bool fresh = false;
    bool resume = false;
};

// The learning rate's factor from the drop epoch on.
constexpr double RateDrop = 0.1;
// Lines of data held out together: mostly whole games, whose positions
// would otherwise stand on both sides.
constexpr std::int64_t HoldoutBlock = 1000;
// Seconds between progress lines.
constexpr double ProgressSeconds = 10;

std::string ParseOptions(const std::vector<std::string>& args, TrainOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            o.data.push_back(a);
            continue;
        }
        if (a == "--fresh" || a == "--resume") {
            (a == "--fresh" ? o.fresh : o.resume) = true;
            continue;
        }
        if (i + 1 >= args.size()) return a + " needs a value";
        const std::string& v = args[++i];
        if (a == "--out") {
            o.out = v;
        } else if (a == "--checkpoint") {
            o.checkpoint = v;
        } else if (a == "--hidden") {
            if (!ParseWhole(v, strong::nnue::HiddenStep, strong::nnue::MaxHidden, o.settings.hidden) ||
                o.settings.hidden % strong::nnue::HiddenStep != 0)
                return "--hidden must be a multiple of 16 from 16 to 512";
        } else if (a == "--epochs") {
            if (!ParseWhole(v, 1, 100000, o.epochs)) return "--epochs must be from 1 to 100000";
        } else if (a == "--drop-epoch") {
            if (!ParseWhole(v, 1, 100000, o.dropEpoch)) return "--drop-epoch must be from 1 to 100000";
        } else if (a == "--batch") {
            if (!ParseWhole(v, 1, 1 << 20, o.batch)) return "--batch must be from 1 to 1048576";
        } else if (a == "--holdout") {
            if (!ParseWhole(v, 0, 50, o.holdout)) return "--holdout must be from 0 to 50";
        } else if (a == "--threads") {
            if (!ParseWhole(v, 1, 256, o.settings.threads)) return "--threads must be from 1 to 256";
        } else if (a == "--seed") {
            if (!ParseWhole(v, std::int64_t{0}, std::int64_t{1} << 62, o.seed))
                return "--seed must be a whole number";
        } else if (a == "--rate") {
            if (!ParseReal(v, 1e-7, 1, o.rate)) return "--rate must be a number from 0.0000001 to 1";
        } else if (a == "--lambda") {
            if (!ParseReal(v, 0, 1, o.settings.lambda)) return "--lambda must be a number from 0 to 1";
        } else if (a == "--scale") {
            if (!ParseReal(v, 1, 10000, o.settings.scale)) return "--scale must be from 1 to 10000";
            o.scaleGiven = true;
        } else if (a == "--decay") {
            if (!ParseReal(v, 0, 1, o.settings.weightDecay)) return "--decay must be from 0 to 1";
        } else {
            return "unknown option " + a;
        }
    }
    if (o.data.empty()) return "train needs at least one DATA file";
    if (o.out.empty()) return "train needs --out FILE (the network file written)";
    if (o.fresh && o.resume) return "--fresh and --resume exclude each other";
    if (o.checkpoint.empty()) o.checkpoint = o.out + ".checkpoint";
    if (o.dropEpoch == 0) o.dropEpoch = std::max(1, o.epochs * 3 / 4);
    return "";
}

// The scale at which sigmoid(score / scale) best predicts the results (the
// least squared error, by golden-section search), on every Stride-th
// position.
double FitScale(const std::vector<strong::PackedPosition>& positions) {
    constexpr std::size_t Stride = 8;
    constexpr double Low = 50, High = 2000, Tolerance = 0.5;
    auto error = [&](double scale) {
        double sum = 0;
        for (std::size_t i = 0; i < positions.size(); i += Stride) {
            const strong::PackedPosition& p = positions[i];
            const double e = 1 / (1 + std::exp(-p.score / scale)) - p.result / 2.0;
            sum += e * e;
        }
        return sum;
    };
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double a = Low, b = High;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc = error(c), fd = error(d);
    while (b - a > Tolerance) {
        if (fc < fd) {
            b = d, d = c, fd = fc;
            c = b - ratio * (b - a), fc = error(c);
        } else {
            a = c, c = d, fc = fd;
            d = a + ratio * (b - a), fd = error(d);
        }
    }
    return (a + b) / 2;
}

std::string Duration(double seconds) {
    const auto s = static_cast<long long>(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%lldh%02lldm%02llds", s / 3600, s / 60 % 60, s % 60);
    return text;
}

}  // namespace

int Train(const std::vector<std::string>& args) {
    TrainOptions o;
    const std::string problem = ParseOptions(args, o);
    if (!problem.empty()) return Fail(problem);
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };

    const Clock::time_point loadStart = Clock::now();
    std::vector<strong::PackedPosition> all;
    std::int64_t skipped = 0;
    for (const std::string& path : o.data) {
        const std::string error = strong::ReadTrainingData(path, all, skipped, o.settings.threads);
        if (!error.empty()) return Fail(error);
    }
    // Held out in blocks spread evenly, as the tuner does it.
    std::vector<strong::PackedPosition> positions, heldOut;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::int64_t block = static_cast<std::int64_t>(i) / HoldoutBlock;
        const bool held = (block + 1) * o.holdout / 100 > block * o.holdout / 100;
        (held ? heldOut : positions).push_back(all[i]);
    }
    all = {};
    if (positions.empty()) return Fail("no training positions read");
    std::printf("train: %zu positions, %zu held out (%lld lines skipped), read in %.1f s\n",
                positions.size(), heldOut.size(), static_cast<long long>(skipped),
                seconds(loadStart));

    if (!o.scaleGiven) {
        o.settings.scale = FitScale(positions);
        std::printf("train: scale %.1f fitted (sigmoid(score / scale) against the results)\n",
                    o.settings.scale);
    }
    strong::NetworkTrainer trainer(o.settings, static_cast<std::uint64_t>(o.seed));
    int done = 0;
    if (!o.fresh && (o.resume || std::filesystem::exists(o.checkpoint))) {
        const std::string error = trainer.LoadCheckpoint(o.checkpoint, done);
        if (!error.empty()) return Fail(error + " (--fresh starts over)");
        std::printf("train: resuming from %s after epoch %d\n", o.checkpoint.c_str(), done);
    }
    std::printf(
        "train: (768 -> %d) x 2 -> 1, %d epochs, batch %d, rate %g (x%g from epoch %d), lambda %g, "
        "scale %g, %d threads\n",
        o.settings.hidden, o.epochs, o.batch, o.rate, RateDrop, o.dropEpoch, o.settings.lambda,
        o.settings.scale, o.settings.threads);
    std::fflush(stdout);

    const Clock::time_point start = Clock::now();
    std::int64_t trained = 0;
    const std::int64_t toTrain = static_cast<std::int64_t>(positions.size()) * (o.epochs - done);
    Clock::time_point lastReport = start;
    for (int epoch = done + 1; epoch <= o.epochs; ++epoch) {
        // Each epoch in an order of its own, the same on a resumed run.
        std::mt19937_64 shuffle(static_cast<std::uint64_t>(o.seed) * 1000003u + epoch);
        std::shuffle(positions.begin(), positions.end(), shuffle);
        const double rate = epoch >= o.dropEpoch ? o.rate * RateDrop : o.rate;
        double lossSum = 0;
        std::size_t lossCount = 0;
        const Clock::time_point epochStart = Clock::now();
        for (std::size_t first = 0; first < positions.size(); first += o.batch) {
            const std::size_t count = std::min<std::size_t>(o.batch, positions.size() - first);
            lossSum += trainer.Step(positions.data() + first, count, rate);
            lossCount += count;
            trained += static_cast<std::int64_t>(count);
            if (seconds(lastReport) >= ProgressSeconds) {
                lastReport = Clock::now();
                const double rateNow = static_cast<double>(trained) / seconds(start);
                std::printf("epoch %d/%d %5.1f%% loss %.6f %.0f pos/s left %s\n", epoch, o.epochs,
                            100.0 * static_cast<double>(first + count) / positions.size(),
                            lossSum / lossCount, rateNow,
                            Duration(static_cast<double>(toTrain - trained) / rateNow).c_str());
                std::fflush(stdout);
            }
        }
        const double held = trainer.Loss(heldOut);
        std::printf("epoch %d/%d done: loss %.6f, held out %.6f, rate %g, %.0f pos/s, %.1f s\n",
                    epoch, o.epochs, lossSum / lossCount, held, rate,
                    static_cast<double>(positions.size()) / seconds(epochStart), seconds(epochStart));
        std::fflush(stdout);
        std::string error = strong::nnue::SaveFile(o.out, trainer.Quantise());
        if (error.empty()) error = trainer.SaveCheckpoint(o.checkpoint, epoch);
        if (!error.empty()) return Fail(error);
    }
    std::printf("train: network written to %s\n", o.out.c_str());
    return 0;
}

}  // namespace tess::tool
