// "tune": the strong evaluation's tuned weights fitted to training data
// (datagen's files), written out as a new weights.hpp.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "training/records.hpp"
#include "training/tune.hpp"
#include "tool/tool.hpp"

namespace tess::tool {

namespace {

struct TuneOptions {
    std::vector<std::string> data;
    std::string out;
    std::string weights = "src/strong/weights.hpp";
    int epochs = 1000;
    double rate = 1.0;
    double lambda = 1.0;
    double prior = 0.0;
    int threads = 1;
    int report = 50;
    // The groups fitted (empty: all); the others keep their values.
    std::vector<std::string> only;
    // Percent of the positions kept out of the fit to watch it generalise.
    int holdout = 10;
};

// Lines of data held out together (about a dozen games of datagen's).
constexpr std::int64_t HoldoutBlock = 1000;

std::string ParseOptions(const std::vector<std::string>& args, TuneOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            o.data.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) return a + " needs a value";
        const std::string& v = args[++i];
        if (a == "--out") {
            o.out = v;
        } else if (a == "--weights") {
            o.weights = v;
        } else if (a == "--epochs") {
            if (!ParseWhole(v, 0, 1'000'000, o.epochs)) return "--epochs must be from 0 to 1000000";
        } else if (a == "--report") {
            if (!ParseWhole(v, 1, 1'000'000, o.report)) return "--report must be from 1 to 1000000";
        } else if (a == "--holdout") {
            if (!ParseWhole(v, 0, 50, o.holdout)) return "--holdout must be from 0 to 50";
        } else if (a == "--threads") {
            if (!ParseWhole(v, 1, 256, o.threads)) return "--threads must be from 1 to 256";
        } else if (a == "--rate") {
            if (!ParseReal(v, 1e-6, 1000, o.rate))
                return "--rate must be a number from 0.000001 to 1000";
        } else if (a == "--prior") {
            if (!ParseReal(v, 0, 1, o.prior)) return "--prior must be a number from 0 to 1";
        } else if (a == "--only") {
            std::stringstream names(v);
            std::string name;
            while (std::getline(names, name, ',')) {
                bool known = false;
                for (const strong::WeightGroup& group : strong::TunedWeightGroups())
                    known = known || name == group.name;
                if (!known) return "--only: no weight group named \"" + name + "\"";
                o.only.push_back(name);
            }
            if (o.only.empty()) return "--only needs the names of weight groups";
        } else if (a == "--lambda") {
            if (!ParseReal(v, 0, 1, o.lambda)) return "--lambda must be a number from 0 to 1";
        } else {
            return "unknown option " + a;
        }
    }
    if (o.data.empty()) return "tune needs at least one DATA file";
    if (o.out.empty()) return "tune needs --out FILE (the weights written as weights.hpp)";
    return "";
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

int Tune(const std::vector<std::string>& args) {
    TuneOptions o;
    const std::string problem = ParseOptions(args, o);
    if (!problem.empty()) return Fail(problem);
    std::string source;
    if (!ReadFile(o.weights, source)) return Fail("cannot read " + o.weights);
    std::string why;
    if (strong::RewriteWeights(source, strong::CurrentWeights(), why).empty())
        return Fail(o.weights + ": " + why);

    // The data is held out in blocks of HoldoutBlock lines (a block is
    // mostly whole games, whose positions would otherwise be on both sides),
    // spread evenly: with 10 percent blocks 9, 19, 29 and so on.
    std::vector<strong::TuningPosition> positions, heldOut;
    // The fitted positions' scores and results, for the blend.
    std::vector<int> scores;
    std::vector<double> results;
    std::int64_t skipped = 0;
    std::int64_t read = 0;
    for (const std::string& path : o.data) {
        // Either form of the data, text or binary.
        training::RecordReader reader;
        const std::string problem = reader.Open(path);
        if (!problem.empty()) return Fail(problem);
        training::TrainingRecord record;
        while (reader.Next(record)) {
            const int score = record.score;
            const double result = record.result;
            strong::TuningPosition pos;
            if (!strong::TracePosition(record.board.ToFen(), static_cast<float>(result), pos)) {
                ++skipped;
                continue;
            }
            const std::int64_t block = read++ / HoldoutBlock;
            const bool held = (block + 1) * o.holdout / 100 > block * o.holdout / 100;
            if (held) {
                heldOut.push_back(std::move(pos));
                continue;
            }
            positions.push_back(std::move(pos));
            scores.push_back(score);
            results.push_back(result);
        }
        skipped += reader.Dropped();
    }
    if (positions.empty()) return Fail("no training positions read");

    strong::Tuner tuner(std::move(positions), o.threads);
    strong::Tuner check(std::move(heldOut), o.threads);
    tuner.SetPrior(o.prior);
    int freeCount = strong::TunedWeightCount();
    if (!o.only.empty()) {
        std::vector<bool> free;
        freeCount = 0;
        for (const strong::WeightGroup& group : strong::TunedWeightGroups()) {
            const bool fitted = std::find(o.only.begin(), o.only.end(), group.name) != o.only.end();
            free.insert(free.end(), static_cast<std::size_t>(group.count), fitted);
            if (fitted) freeCount += group.count;
        }
        tuner.SetFree(std::move(free));
    }
    std::printf(
        "tune: %zu positions fitted, %zu held out (%lld lines skipped), %d weights, %d fitted\n",
        tuner.Size(), check.Size(), static_cast<long long>(skipped), strong::TunedWeightCount(),
        freeCount);
    const double k = tuner.FitK();
    if (o.lambda < 1.0) {
        // The targets blend the results with the search's scores, read as
        // win probabilities under the K fitted to the results. The held-out
        // positions keep the results alone: their error says how well the
        // fit predicts games, whatever the blend.
        for (std::size_t i = 0; i < tuner.Size(); ++i) {
            const double target =
                o.lambda * results[i] + (1.0 - o.lambda) * strong::WinProbability(scores[i], k);
            tuner.SetTarget(i, static_cast<float>(target));
        }
    }
    auto errors = [&] {
        char text[96];
        std::snprintf(text, sizeof text, "error %.6f", tuner.Error(k));
        std::string line = text;
        if (check.Size() > 0) {
            check.SetWeights(tuner.Weights());
            std::snprintf(text, sizeof text, ", held out %.6f", check.Error(k));
            line += text;
        }
        return line;
    };
    std::printf("tune: K %.4f, lambda %.2f, prior %g, %s\n", k, o.lambda, o.prior,
                errors().c_str());
    std::fflush(stdout);
    for (int epoch = 1; epoch <= o.epochs; ++epoch) {
        tuner.Step(k, o.rate);
        if (epoch % o.report == 0 || epoch == o.epochs) {
            std::printf("epoch %d %s\n", epoch, errors().c_str());
            std::fflush(stdout);
            const std::string text = strong::RewriteWeights(source, tuner.Weights(), why);
            if (!WriteFile(o.out, text)) return Fail("cannot write " + o.out);
        }
    }
    if (o.epochs == 0 && !WriteFile(o.out, strong::RewriteWeights(source, tuner.Weights(), why)))
        return Fail("cannot write " + o.out);
    std::printf("tune: weights written to %s\n", o.out.c_str());
    return 0;
}

}  // namespace tess::tool
