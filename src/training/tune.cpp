// Fitting the tuned weights to game results.
#include "training/tune.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <regex>
#include <thread>

namespace tess::strong {

namespace {

constexpr double Ln10 = 2.302585092994046;
// Adam's constants, as its authors give them.
constexpr double Beta1 = 0.9;
constexpr double Beta2 = 0.999;
constexpr double Epsilon = 1e-8;
// The golden section search's steps (each narrows the range by 0.618).
constexpr int GoldenSteps = 40;

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<TunedValue> CurrentWeights() {
    std::vector<TunedValue> weights;
    for (const WeightGroup& group : TunedWeightGroups()) {
        for (int i = 0; i < group.count; ++i)
            weights.push_back(
                {static_cast<double>(group.values[i].mg), static_cast<double>(group.values[i].eg)});
    }
    return weights;
}

bool TracePosition(const std::string& fen, float target, TuningPosition& pos) {
    Board board;
    if (!board.FromFen(fen).empty()) return false;
    EvalTrace trace;
    EvaluateTraced(board, trace);
    static const std::vector<TunedValue> current = CurrentWeights();
    TuningPosition traced;
    double mg = trace.total.mg;
    double eg = trace.total.eg;
    for (std::size_t i = 0; i < trace.uses.size(); ++i) {
        const int uses = trace.uses[i];
        if (uses == 0) continue;
        traced.uses.emplace_back(static_cast<std::uint16_t>(i), static_cast<std::int16_t>(uses));
        mg -= uses * current[i].mg;
        eg -= uses * current[i].eg;
    }
    traced.fixedMg = static_cast<float>(mg);
    traced.fixedEg = static_cast<float>(eg);
    traced.phase = static_cast<float>(trace.phase) / 24.0f;
    traced.scale = static_cast<float>(trace.scale) / 64.0f;
    traced.target = target;
    pos = std::move(traced);
    return true;
}

bool ParseTrainingLine(std::string_view line, std::string& fen, int& score, double& result) {
    const std::size_t bar1 = line.find('|');
    if (bar1 == std::string_view::npos) return false;
    const std::size_t bar2 = line.find('|', bar1 + 1);
    if (bar2 == std::string_view::npos) return false;
    const std::string_view fenText = Trim(line.substr(0, bar1));
    const std::string_view scoreText = Trim(line.substr(bar1 + 1, bar2 - bar1 - 1));
    const std::string_view resultText = Trim(line.substr(bar2 + 1));
    if (fenText.empty()) return false;
    int value = 0;
    const auto [end, error] =
        std::from_chars(scoreText.data(), scoreText.data() + scoreText.size(), value);
    if (error != std::errc() || end != scoreText.data() + scoreText.size()) return false;
    if (resultText == "1.0" || resultText == "1") {
        result = 1.0;
    } else if (resultText == "0.5") {
        result = 0.5;
    } else if (resultText == "0.0" || resultText == "0") {
        result = 0.0;
    } else {
        return false;
    }
    fen.assign(fenText);
    score = value;
    return true;
}

double WinProbability(double e, double k) { return 1.0 / (1.0 + std::pow(10.0, -k * e / 400.0)); }

Tuner::Tuner(std::vector<TuningPosition> positions, int threads)
    : positions_(std::move(positions)),
      weights_(CurrentWeights()),
      start_(weights_),
      threads_(std::max(threads, 1)),
      moment_(weights_.size()),
      velocity_(weights_.size()) {}

template <class Work>
void Tuner::Parallel(const Work& work) const {
    const std::size_t n = positions_.size();
    const std::size_t parts =
        std::min<std::size_t>(static_cast<std::size_t>(threads_), std::max<std::size_t>(n, 1));
    std::vector<std::thread> helpers;
    for (std::size_t p = 1; p < parts; ++p)
        helpers.emplace_back([&work, p, n, parts] { work(p, n * p / parts, n * (p + 1) / parts); });
    work(0, 0, n / parts);
    for (std::thread& t : helpers) t.join();
}

double Tuner::Evaluation(std::size_t i) const {
    const TuningPosition& pos = positions_[i];
    double mg = pos.fixedMg;
    double eg = pos.fixedEg;
    for (const auto& [weight, uses] : pos.uses) {
        mg += uses * weights_[weight].mg;
        eg += uses * weights_[weight].eg;
    }
    return (mg * pos.phase + eg * (1.0 - pos.phase)) * pos.scale;
}

double Tuner::Error(double k) const {
    std::vector<double> sums(static_cast<std::size_t>(threads_), 0.0);
    Parallel([&](std::size_t part, std::size_t first, std::size_t end) {
        double sum = 0;
        for (std::size_t i = first; i < end; ++i) {
            const double miss = positions_[i].target - WinProbability(Evaluation(i), k);
            sum += miss * miss;
        }
        sums[part] = sum;
    });
    double total = 0;
    for (double s : sums) total += s;
    return positions_.empty() ? 0.0 : total / static_cast<double>(positions_.size());
}

double Tuner::FitK(double low, double high) const {
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double a = low, b = high;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc = Error(c), fd = Error(d);
    for (int step = 0; step < GoldenSteps; ++step) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = Error(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = Error(d);
        }
    }
    return (a + b) / 2;
}

void Tuner::Step(double k, double rate) {
    const std::size_t n = weights_.size();
    std::vector<std::vector<TunedValue>> partial(static_cast<std::size_t>(threads_),
                                                 std::vector<TunedValue>(n));
    Parallel([&](std::size_t part, std::size_t first, std::size_t end) {
        std::vector<TunedValue>& gradient = partial[part];
        for (std::size_t i = first; i < end; ++i) {
            const TuningPosition& pos = positions_[i];
            const double p = WinProbability(Evaluation(i), k);
            // d(error)/dE for this position.
            const double slope = -2.0 * (pos.target - p) * p * (1.0 - p) * k * Ln10 / 400.0;
            const double towardsMg = slope * pos.phase * pos.scale;
            const double towardsEg = slope * (1.0 - pos.phase) * pos.scale;
            for (const auto& [weight, uses] : pos.uses) {
                gradient[weight].mg += towardsMg * uses;
                gradient[weight].eg += towardsEg * uses;
            }
        }
    });
    ++steps_;
    const double count = std::max<double>(static_cast<double>(positions_.size()), 1.0);
    const double fix1 = 1.0 - std::pow(Beta1, steps_);
    const double fix2 = 1.0 - std::pow(Beta2, steps_);
    auto adam = [&](double g, double& m, double& v, double& w) {
        m = Beta1 * m + (1 - Beta1) * g;
        v = Beta2 * v + (1 - Beta2) * g * g;
        w -= rate * (m / fix1) / (std::sqrt(v / fix2) + Epsilon);
    };
    for (std::size_t w = 0; w < n; ++w) {
        if (!free_.empty() && !free_[w]) continue;
        double gMg = 0, gEg = 0;
        for (const auto& part : partial) {
            gMg += part[w].mg;
            gEg += part[w].eg;
        }
        // The prior's slope: 2 * strength * (w - w0) / 100^2.
        const double pull = 2 * prior_ / 1e4;
        gMg = gMg / count + pull * (weights_[w].mg - start_[w].mg);
        gEg = gEg / count + pull * (weights_[w].eg - start_[w].eg);
        adam(gMg, moment_[w].mg, velocity_[w].mg, weights_[w].mg);
        adam(gEg, moment_[w].eg, velocity_[w].eg, weights_[w].eg);
    }
}

std::string RewriteWeights(const std::string& source, const std::vector<TunedValue>& weights,
                           std::string& problem) {
    static const std::regex value(R"(S\(\s*-?\d+\s*,\s*-?\d+\s*\))");
    std::string text = source;
    std::size_t number = 0;
    for (const WeightGroup& group : TunedWeightGroups()) {
        const std::regex start(std::string(R"(\bconstexpr\s+[\w:<>, ]+\s+)") + group.name +
                               R"(\s*=)");
        std::smatch found;
        if (!std::regex_search(text, found, start)) {
            problem = std::string("no definition of ") + group.name;
            return "";
        }
        const std::size_t from = static_cast<std::size_t>(found.position(0) + found.length(0));
        const std::size_t to = text.find(';', from);
        if (to == std::string::npos) {
            problem = std::string("no end to the definition of ") + group.name;
            return "";
        }
        std::string body = text.substr(from, to - from);
        std::string rewritten;
        int count = 0;
        auto rest = body.cbegin();
        for (std::sregex_iterator it(body.cbegin(), body.cend(), value), end; it != end; ++it) {
            if (count >= group.count) {
                ++count;
                break;
            }
            const TunedValue& w = weights[number + static_cast<std::size_t>(count)];
            rewritten.append(rest, (*it)[0].first);
            char pair[64];
            std::snprintf(pair, sizeof pair, "S(%d, %d)", static_cast<int>(std::lround(w.mg)),
                          static_cast<int>(std::lround(w.eg)));
            rewritten += pair;
            rest = (*it)[0].second;
            ++count;
        }
        if (count != group.count) {
            problem = std::string(group.name) +
                      " holds another number of values than the evaluation reads";
            return "";
        }
        rewritten.append(rest, body.cend());
        text.replace(from, to - from, rewritten);
        number += static_cast<std::size_t>(group.count);
    }
    return text;
}

}  // namespace tess::strong
