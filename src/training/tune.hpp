// Fitting the evaluation's tuned weights to game results.
//
// Each position is kept as its trace: how often each tuned weight counts for
// White less for Black, the phase and drawish scale the evaluation applied,
// and the part of its sum that no tuned weight explains. The evaluation is
// then a linear function of the weights,
//   E = (mg * phase + eg * (24 - phase)) / 24 * scale / 64,
//   mg = fixed.mg + sum(uses_i * w_i.mg), eg likewise,
// whose win probability 1 / (1 + 10^(-K * E / 400)) is fitted to the
// results by gradient descent (Adam) on the mean squared error, after the
// scaling constant K has been fitted to the starting weights.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "strong/eval.hpp"

namespace tess::strong {

// A tuned weight as the tuner holds it: real-valued.
struct TunedValue {
    double mg = 0;
    double eg = 0;
};

// The tuned weights as weights.hpp has them now.
std::vector<TunedValue> CurrentWeights();

struct TuningPosition {
    // (weight number, uses) of the weights used, White less Black.
    std::vector<std::pair<std::uint16_t, std::int16_t>> uses;
    // The part of the sum the tuned weights do not explain.
    float fixedMg = 0;
    float fixedEg = 0;
    // phase / 24 and scale / 64.
    float phase = 0;
    float scale = 0;
    // What the evaluation is fitted to: the game's result from White's view
    // (1, 0.5, 0), or a blend of it with the search's score.
    float target = 0;
};

// A position of the data, traced with the current weights; false (and pos
// untouched) when the FEN cannot be read.
bool TracePosition(const std::string& fen, float target, TuningPosition& pos);

// Reads one line of training data, "FEN | score | result"; false when it is
// not one. score is in centipawns, result 1.0, 0.5 or 0.0, both White's.
bool ParseTrainingLine(std::string_view line, std::string& fen, int& score, double& result);

// The win probability of an evaluation e under scaling constant k.
double WinProbability(double e, double k);

class Tuner {
  public:
    Tuner(std::vector<TuningPosition> positions, int threads);

    std::size_t Size() const { return positions_.size(); }
    const std::vector<TunedValue>& Weights() const { return weights_; }
    void SetWeights(std::vector<TunedValue> weights) { weights_ = std::move(weights); }
    // What position i is fitted to.
    void SetTarget(std::size_t i, float target) { positions_[i].target = target; }

    // The model's evaluation of position i under the current weights.
    double Evaluation(std::size_t i) const;
    // The mean squared error of the win probabilities under k.
    double Error(double k) const;
    // The k in [low, high] with the least error (a golden-section search).
    double FitK(double low = 0.1, double high = 3.0) const;
    // One step of Adam over every position with rate (in centipawns).
    void Step(double k, double rate);
    // Adds strength * the sum over weights of ((w - w0) / 100)^2 to what
    // Step descends, w0 the weights the tuner started from: a weight that
    // few positions use then stays near its starting value unless they
    // agree. Error still gives the error of the data alone.
    void SetPrior(double strength) { prior_ = strength; }
    // Marks which weights Step may change (by their number); the others keep
    // their values. Empty: all may.
    void SetFree(std::vector<bool> free) { free_ = std::move(free); }

  private:
    // Runs work(first, end) over the positions split among the threads.
    template <class Work>
    void Parallel(const Work& work) const;

    std::vector<TuningPosition> positions_;
    std::vector<TunedValue> weights_;
    const std::vector<TunedValue> start_;
    int threads_;
    double prior_ = 0;
    std::vector<bool> free_;
    // Adam's moment estimates and step count.
    std::vector<TunedValue> moment_;
    std::vector<TunedValue> velocity_;
    int steps_ = 0;
};

// weights.hpp's text with the tuned groups' values replaced by weights
// (rounded), everything else kept; "" with problem set when a group cannot
// be found or has another number of values.
std::string RewriteWeights(const std::string& source, const std::vector<TunedValue>& weights,
                           std::string& problem);

}  // namespace tess::strong
