// The network's trainer.
#include "training/nnue_train.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "training/selfplay.hpp"

namespace tess::strong {

namespace {

// AdamW's guard against dividing by a vanishing second moment.
constexpr double AdamEpsilon = 1e-8;
// Pieces on a board, at most.
constexpr int MaxPieces = 32;
// Initial feature weights are drawn from +-FeatureInitRange (so that a
// full board's accumulator starts around the activation's range), output
// weights from +-1 / sqrt(2 * hidden).
constexpr double FeatureInitRange = 0.18;
constexpr std::uint32_t CheckpointMagic = 0x4b435354;  // "TSCK"
constexpr std::uint32_t CheckpointVersion = 1;

double Sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// A uniform number in [-range, range].
double Uniform(SplitMix& random, double range) {
    constexpr double Unit = 1.0 / 9007199254740992.0;  // 2^-53
    return (static_cast<double>(random.Next() >> 11) * Unit * 2 - 1) * range;
}

}  // namespace

// A thread's scratch: the inputs of a position and its accumulators.
struct NetworkTrainer::Work {
    std::array<int, MaxPieces> own{}, opp{};
    std::array<float, nnue::MaxHidden> accOwn{}, accOpp{};
};

NetworkTrainer::NetworkTrainer(const NetworkTrainingSettings& settings, std::uint64_t seed)
    : settings_(settings) {
    weights_.assign(OutputBias() + 1, 0.0f);
    SplitMix random(seed);
    for (std::size_t i = 0; i < FeatureBias(); ++i)
        weights_[i] = static_cast<float>(Uniform(random, FeatureInitRange));
    const double outputRange = 1.0 / std::sqrt(2.0 * settings_.hidden);
    for (std::size_t i = OutputWeights(); i < OutputBias(); ++i)
        weights_[i] = static_cast<float>(Uniform(random, outputRange));
    moment_.assign(weights_.size(), 0.0f);
    velocity_.assign(weights_.size(), 0.0f);
    gradients_.assign(static_cast<std::size_t>(std::max(1, settings_.threads)),
                      std::vector<float>(weights_.size(), 0.0f));
}

template <class Job>
void NetworkTrainer::Parallel(std::size_t count, const Job& job) const {
    const std::size_t threads = gradients_.size();
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back([&, t] { job(count * t / threads, count * (t + 1) / threads, t); });
    job(0, count / threads, 0);
    for (std::thread& w : workers) w.join();
}

double NetworkTrainer::PositionLoss(const PackedPosition& pos, float* gradient, double weight,
                                    Work& work) const {
    const int h = settings_.hidden;
    const Color us = pos.sideToMove;
    int n = 0;
    pos.ForEachPiece([&](Piece p, Square s) {
        work.own[n] = nnue::FeatureIndex(us, p, s);
        work.opp[n] = nnue::FeatureIndex(~us, p, s);
        ++n;
    });
    const float* w = weights_.data();
    float* accOwn = work.accOwn.data();
    float* accOpp = work.accOpp.data();
    std::copy(w + FeatureBias(), w + FeatureBias() + h, accOwn);
    std::copy(w + FeatureBias(), w + FeatureBias() + h, accOpp);
    for (int k = 0; k < n; ++k) {
        const float* rowOwn = w + static_cast<std::size_t>(work.own[k]) * h;
        const float* rowOpp = w + static_cast<std::size_t>(work.opp[k]) * h;
        for (int i = 0; i < h; ++i) accOwn[i] += rowOwn[i];
        for (int i = 0; i < h; ++i) accOpp[i] += rowOpp[i];
    }
    const float* out = w + OutputWeights();
    float sum = w[OutputBias()];
    for (int i = 0; i < h; ++i) {
        const float a = std::clamp(accOwn[i], 0.0f, 1.0f);
        const float b = std::clamp(accOpp[i], 0.0f, 1.0f);
        sum += a * a * out[i] + b * b * out[h + i];
    }

    const double result = us == White ? pos.result / 2.0 : 1.0 - pos.result / 2.0;
    const double score = us == White ? pos.score : -pos.score;
    const double target =
        settings_.lambda * result + (1 - settings_.lambda) * Sigmoid(score / settings_.scale);
    const double slope = nnue::OutputScale / settings_.scale;
    const double predicted = Sigmoid(sum * slope);
    const double error = predicted - target;
    if (gradient == nullptr) return error * error;

    // d loss / d output, then back through the two halves.
    const auto g = static_cast<float>(weight * 2 * error * predicted * (1 - predicted) * slope);
    gradient[OutputBias()] += g;
    float* gOut = gradient + OutputWeights();
    for (int i = 0; i < h; ++i) {
        const float a = std::clamp(accOwn[i], 0.0f, 1.0f);
        const float b = std::clamp(accOpp[i], 0.0f, 1.0f);
        gOut[i] += g * a * a;
        gOut[h + i] += g * b * b;
        // The activation's slope: 2x inside the clip, 0 outside.
        accOwn[i] = accOwn[i] > 0.0f && accOwn[i] < 1.0f ? g * out[i] * 2 * accOwn[i] : 0.0f;
        accOpp[i] = accOpp[i] > 0.0f && accOpp[i] < 1.0f ? g * out[h + i] * 2 * accOpp[i] : 0.0f;
    }
    float* gBias = gradient + FeatureBias();
    for (int i = 0; i < h; ++i) gBias[i] += accOwn[i] + accOpp[i];
    for (int k = 0; k < n; ++k) {
        float* rowOwn = gradient + static_cast<std::size_t>(work.own[k]) * h;
        float* rowOpp = gradient + static_cast<std::size_t>(work.opp[k]) * h;
        for (int i = 0; i < h; ++i) rowOwn[i] += accOwn[i];
        for (int i = 0; i < h; ++i) rowOpp[i] += accOpp[i];
    }
    return error * error;
}

double NetworkTrainer::Step(const PackedPosition* batch, std::size_t count, double rate) {
    if (count == 0) return 0;
    std::vector<double> losses(gradients_.size(), 0.0);
    const double weight = 1.0 / static_cast<double>(count);
    Parallel(count, [&](std::size_t first, std::size_t end, std::size_t t) {
        std::vector<float>& gradient = gradients_[t];
        std::fill(gradient.begin(), gradient.end(), 0.0f);
        Work work;
        double loss = 0;
        for (std::size_t i = first; i < end; ++i)
            loss += PositionLoss(batch[i], gradient.data(), weight, work);
        losses[t] = loss;
    });
    ++steps_;
    const double b1 = settings_.beta1, b2 = settings_.beta2;
    const double correct1 = 1 - std::pow(b1, static_cast<double>(steps_));
    const double correct2 = 1 - std::pow(b2, static_cast<double>(steps_));
    const auto decay = static_cast<float>(1 - rate * settings_.weightDecay);
    const auto stepSize = static_cast<float>(rate / correct1);
    const auto root2 = static_cast<float>(1 / std::sqrt(correct2));
    const std::size_t size = weights_.size();
    // The update split among the threads by weight.
    Parallel(size, [&](std::size_t first, std::size_t end, std::size_t) {
        for (std::size_t i = first; i < end; ++i) {
            float g = 0;
            for (const std::vector<float>& gradient : gradients_) g += gradient[i];
            moment_[i] = static_cast<float>(b1 * moment_[i] + (1 - b1) * g);
            velocity_[i] = static_cast<float>(b2 * velocity_[i] + (1 - b2) * g * g);
            const float step =
                stepSize * moment_[i] / (std::sqrt(velocity_[i]) * root2 + float(AdamEpsilon));
            weights_[i] = std::clamp(weights_[i] * decay - step, -nnue::WeightClip, nnue::WeightClip);
        }
    });
    double loss = 0;
    for (const double l : losses) loss += l;
    return loss;
}

double NetworkTrainer::Loss(const std::vector<PackedPosition>& positions) const {
    if (positions.empty()) return 0;
    std::vector<double> losses(gradients_.size(), 0.0);
    Parallel(positions.size(), [&](std::size_t first, std::size_t end, std::size_t t) {
        Work work;
        double loss = 0;
        for (std::size_t i = first; i < end; ++i)
            loss += PositionLoss(positions[i], nullptr, 0, work);
        losses[t] = loss;
    });
    double loss = 0;
    for (const double l : losses) loss += l;
    return loss / static_cast<double>(positions.size());
}

double NetworkTrainer::Evaluate(const Board& board) const {
    const int h = settings_.hidden;
    const Color us = board.SideToMove();
    std::vector<double> own(weights_.begin() + FeatureBias(), weights_.begin() + FeatureBias() + h);
    std::vector<double> opp = own;
    for (Bitboard rest = board.Occupied(); rest; rest &= rest - 1) {
        const Square s = std::countr_zero(rest);
        const Piece p = board.PieceOn(s);
        const std::size_t rowOwn = static_cast<std::size_t>(nnue::FeatureIndex(us, p, s)) * h;
        const std::size_t rowOpp = static_cast<std::size_t>(nnue::FeatureIndex(~us, p, s)) * h;
        for (int i = 0; i < h; ++i) {
            own[i] += weights_[rowOwn + i];
            opp[i] += weights_[rowOpp + i];
        }
    }
    double sum = weights_[OutputBias()];
    for (int i = 0; i < h; ++i) {
        const double a = std::clamp(own[i], 0.0, 1.0), b = std::clamp(opp[i], 0.0, 1.0);
        sum += a * a * weights_[OutputWeights() + i] + b * b * weights_[OutputWeights() + h + i];
    }
    return sum * nnue::OutputScale;
}

nnue::Network NetworkTrainer::Quantise() const {
    auto quantise = [](float w, int factor) {
        const float clipped = std::clamp(w, -nnue::WeightClip, nnue::WeightClip);
        return static_cast<std::int16_t>(std::lround(clipped * factor));
    };
    nnue::Network net;
    net.hidden = settings_.hidden;
    for (std::size_t i = 0; i < FeatureBias(); ++i)
        net.featureWeights.push_back(quantise(weights_[i], nnue::QA));
    for (std::size_t i = FeatureBias(); i < OutputWeights(); ++i)
        net.featureBias.push_back(quantise(weights_[i], nnue::QA));
    for (std::size_t i = OutputWeights(); i < OutputBias(); ++i)
        net.outputWeights.push_back(quantise(weights_[i], nnue::QB));
    net.outputBias =
        static_cast<std::int32_t>(std::lround(double{weights_[OutputBias()]} * nnue::QA * nnue::QB));
    return net;
}

std::string NetworkTrainer::SaveCheckpoint(const std::string& path, int epochsDone) const {
    // Written beside and then renamed over the old one, so that a stop in
    // the middle leaves the last whole checkpoint.
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        const std::uint32_t header[4] = {CheckpointMagic, CheckpointVersion,
                                         static_cast<std::uint32_t>(settings_.hidden),
                                         static_cast<std::uint32_t>(epochsDone)};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(reinterpret_cast<const char*>(&steps_), sizeof steps_);
        for (const std::vector<float>* v : {&weights_, &moment_, &velocity_})
            out.write(reinterpret_cast<const char*>(v->data()),
                      static_cast<std::streamsize>(v->size() * sizeof(float)));
        if (!out.flush()) return "cannot write " + partial;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) return "cannot rename " + partial;
    return "";
}

std::string NetworkTrainer::LoadCheckpoint(const std::string& path, int& epochsDone) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read " + path;
    std::uint32_t header[4] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || header[0] != CheckpointMagic || header[1] != CheckpointVersion)
        return path + " is not a checkpoint of this trainer";
    if (header[2] != static_cast<std::uint32_t>(settings_.hidden))
        return path + " holds a network of " + std::to_string(header[2]) + " hidden neurons, not " +
               std::to_string(settings_.hidden);
    std::int64_t steps = 0;
    in.read(reinterpret_cast<char*>(&steps), sizeof steps);
    std::vector<float> weights(weights_.size()), moment(weights_.size()), velocity(weights_.size());
    for (std::vector<float>* v : {&weights, &moment, &velocity})
        in.read(reinterpret_cast<char*>(v->data()),
                static_cast<std::streamsize>(v->size() * sizeof(float)));
    if (!in) return path + " is cut short";
    weights_ = std::move(weights);
    moment_ = std::move(moment);
    velocity_ = std::move(velocity);
    steps_ = steps;
    epochsDone = static_cast<int>(header[3]);
    return "";
}

}  // namespace tess::strong
