// Training the network: float weights, forward and backward passes over the
// positions' sparse inputs, AdamW, and the quantised export.
//
// The float network is the engine's (see strong/nnue.hpp) before
// quantisation: accumulators of the 768 inputs seen from each side, a
// squared ReLU clipped to [0, 1], one output; OutputScale times the output
// is the evaluation in centipawns. It is fitted by the mean squared error
// between sigmoid(evaluation / scale) and a blend of the game's result and
// sigmoid(score / scale), both from the side to move's view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "strong/nnue.hpp"
#include "strong/position.hpp"
#include "training/nnue_data.hpp"

namespace tess::strong {

struct NetworkTrainingSettings {
    int hidden = 128;
    // The weight of the game's result in the target; the search's score
    // has the rest.
    double lambda = 0.1;
    // Centipawns per unit of the sigmoid's argument, for the evaluation and
    // for the score.
    double scale = 400;
    // AdamW's decoupled weight decay and moment rates.
    double weightDecay = 0.01;
    double beta1 = 0.9;
    double beta2 = 0.999;
    int threads = 1;
};

class NetworkTrainer {
  public:
    // A network with the settings' hidden size, its weights drawn from seed.
    NetworkTrainer(const NetworkTrainingSettings& settings, std::uint64_t seed);

    int Hidden() const { return settings_.hidden; }
    // One AdamW step over the count positions at batch, with rate; returns
    // the sum of their losses (before the step).
    double Step(const PackedPosition* batch, std::size_t count, double rate);
    // The mean loss over positions.
    double Loss(const std::vector<PackedPosition>& positions) const;
    // The float network's evaluation in centipawns, for the side to move.
    double Evaluate(const Board& board) const;
    // The network quantised as the engine reads it, each weight clipped.
    nnue::Network Quantise() const;

    // The weights, AdamW's moments and the epochs done, to resume from:
    // "" on success, else what is wrong. Loading needs the same hidden size.
    std::string SaveCheckpoint(const std::string& path, int epochsDone) const;
    std::string LoadCheckpoint(const std::string& path, int& epochsDone);

  private:
    struct Work;
    // The loss of one position; with gradient, its gradient times weight
    // is added there.
    double PositionLoss(const PackedPosition& pos, float* gradient, double weight,
                        Work& work) const;
    // Runs job(first, end, thread) over count items split among the threads.
    template <class Job>
    void Parallel(std::size_t count, const Job& job) const;

    NetworkTrainingSettings settings_;
    // Every weight in one list: the feature weights (input by input), the
    // feature biases, the output weights (the side to move's half first),
    // the output bias.
    std::vector<float> weights_;
    std::vector<float> moment_;
    std::vector<float> velocity_;
    std::int64_t steps_ = 0;
    // Each thread's gradient.
    mutable std::vector<std::vector<float>> gradients_;

    std::size_t FeatureBias() const { return std::size_t{nnue::InputCount} * settings_.hidden; }
    std::size_t OutputWeights() const { return FeatureBias() + settings_.hidden; }
    std::size_t OutputBias() const { return OutputWeights() + 2 * std::size_t(settings_.hidden); }
};

}  // namespace tess::strong
