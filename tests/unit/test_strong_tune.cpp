// The tuner: its linear view of the evaluation agrees with the evaluation,
// it finds weights that are known on data made from them (and a prior
// holds them back), and it writes
// weights back into the source's text.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "strong/eval.hpp"
#include "strong/search.hpp"
#include "training/selfplay.hpp"
#include "training/tune.hpp"

namespace tess::strong {
namespace {

// Positions of a few quick self-play games, with the evaluation's own value
// (White's view) beside each.
struct Sample {
    std::vector<std::string> fens;
    std::vector<TuningPosition> traced;
    std::vector<int> evals;
};

const Sample& Positions() {
    static const Sample sample = [] {
        Sample s;
        SelfPlaySettings settings;
        settings.nodes = 300;
        settings.maxPlies = 120;
        settings.randomPlies = 8;
        Searcher searcher;
        for (std::uint64_t game = 0; game < 4; ++game) {
            for (const TrainingPosition& p :
                 PlaySelfPlayGame(searcher, {}, settings, GameSeed(21, game)).positions) {
                TuningPosition traced;
                if (!TracePosition(p.fen, 0.5f, traced)) continue;
                Board board;
                board.FromFen(p.fen);
                const int value = Evaluate(board);
                s.fens.push_back(p.fen);
                s.traced.push_back(traced);
                s.evals.push_back(board.SideToMove() == White ? value : -value);
            }
        }
        return s;
    }();
    return sample;
}

int GroupStart(const char* name) {
    int first = 0;
    for (const WeightGroup& group : TunedWeightGroups()) {
        if (std::string(group.name) == name) return first;
        first += group.count;
    }
    return -1;
}

TEST(StrongTune, TheLinearViewAgreesWithTheEvaluation) {
    const Sample& s = Positions();
    ASSERT_GT(s.traced.size(), 100u);
    const Tuner tuner(s.traced, 2);
    for (std::size_t i = 0; i < s.traced.size(); ++i) {
        // The evaluation rounds twice (the phase blend and the scale).
        EXPECT_NEAR(tuner.Evaluation(i), s.evals[i], 2.0) << s.fens[i];
    }
}

TEST(StrongTune, WeightsThatMadeTheDataAreFoundAgain) {
    const Sample& s = Positions();
    // The data's true weights: the current ones with a few changed.
    std::vector<TunedValue> truth = CurrentWeights();
    const int knight = GroupStart("PieceValue") + 1;
    const int tempo = GroupStart("Tempo");
    const int isolated = GroupStart("IsolatedPawn");
    ASSERT_GE(std::min({knight, tempo, isolated}), 0);
    truth[static_cast<std::size_t>(knight)].mg += 80;
    truth[static_cast<std::size_t>(tempo)].eg += 40;
    truth[static_cast<std::size_t>(isolated)].mg -= 40;
    Tuner made(s.traced, 1);
    made.SetWeights(truth);
    constexpr double K = 1.0;
    Tuner tuner(s.traced, 2);
    for (std::size_t i = 0; i < tuner.Size(); ++i)
        tuner.SetTarget(i, static_cast<float>(WinProbability(made.Evaluation(i), K)));

    const double before = tuner.Error(K);
    ASSERT_GT(before, 0.0);
    for (int step = 0; step < 400; ++step) tuner.Step(K, 2.0);
    EXPECT_LT(tuner.Error(K), before / 10);
    // The evaluations come most of the way back to the truth's. (A weight
    // itself need not: the knight's value and its placement table can stand
    // in for each other.)
    const Tuner start(s.traced, 1);
    double startGap = 0, tunedGap = 0;
    for (std::size_t i = 0; i < tuner.Size(); ++i) {
        startGap += std::abs(start.Evaluation(i) - made.Evaluation(i));
        tunedGap += std::abs(tuner.Evaluation(i) - made.Evaluation(i));
    }
    EXPECT_LT(tunedGap, startGap / 3);
    // Tempo has nothing to stand in for it.
    const double tempoStart = CurrentWeights()[static_cast<std::size_t>(tempo)].eg;
    const double tempoTrue = truth[static_cast<std::size_t>(tempo)].eg;
    EXPECT_LT(std::abs(tuner.Weights()[static_cast<std::size_t>(tempo)].eg - tempoTrue),
              std::abs(tempoStart - tempoTrue) / 2);

    // With a prior the same steps move the weights much less, and the fit
    // still gains.
    Tuner held(s.traced, 2);
    for (std::size_t i = 0; i < held.Size(); ++i)
        held.SetTarget(i, static_cast<float>(WinProbability(made.Evaluation(i), K)));
    held.SetPrior(0.05);
    for (int step = 0; step < 400; ++step) held.Step(K, 2.0);
    auto moved = [](const Tuner& t) {
        double sum = 0;
        const std::vector<TunedValue> start = CurrentWeights();
        for (std::size_t w = 0; w < start.size(); ++w)
            sum += std::abs(t.Weights()[w].mg - start[w].mg) +
                   std::abs(t.Weights()[w].eg - start[w].eg);
        return sum;
    };
    EXPECT_LT(moved(held), moved(tuner) / 3);
    EXPECT_LT(held.Error(K), before);
}

TEST(StrongTune, WeightsAreWrittenIntoTheSourceText) {
    // A source with every group, written as weights.hpp writes them.
    std::string source = "// weights\n";
    std::vector<TunedValue> weights;
    for (const WeightGroup& group : TunedWeightGroups()) {
        source += std::string("inline constexpr std::array<Score, 3> ") + group.name + " = {\n";
        for (int i = 0; i < group.count; ++i) {
            source += "    S(" + std::to_string(group.values[i].mg) + ", " +
                      std::to_string(group.values[i].eg) + "),  // kept\n";
            weights.push_back({group.values[i].mg + 0.6, group.values[i].eg - 0.4});
        }
        source += "};\n";
    }
    std::string problem;
    EXPECT_EQ(RewriteWeights(source, CurrentWeights(), problem), source) << problem;
    const std::string text = RewriteWeights(source, weights, problem);
    ASSERT_FALSE(text.empty()) << problem;
    std::size_t n = 0;
    const std::regex pair(R"(S\((-?\d+), (-?\d+)\))");
    for (std::sregex_iterator it(text.begin(), text.end(), pair), end; it != end; ++it, ++n) {
        ASSERT_LT(n, weights.size());
        EXPECT_EQ(std::stoi((*it)[1]), std::lround(weights[n].mg));
        EXPECT_EQ(std::stoi((*it)[2]), std::lround(weights[n].eg));
    }
    EXPECT_EQ(n, weights.size());
    EXPECT_NE(text.find("// kept"), std::string::npos);

    // A group missing, or with a value too few: refused.
    const std::string first = TunedWeightGroups()[0].name;
    std::string missing = source;
    missing.replace(missing.find(first), first.size(), "Renamed");
    EXPECT_EQ(RewriteWeights(missing, weights, problem), "");
    EXPECT_NE(problem.find(first), std::string::npos);
    std::string shorter = source;
    shorter.erase(shorter.find("    S("),
                  shorter.find('\n', shorter.find("    S(")) + 1 - shorter.find("    S("));
    EXPECT_EQ(RewriteWeights(shorter, weights, problem), "");
}

TEST(StrongTune, TrainingLinesAreReadStrictly) {
    std::string fen;
    int score = 0;
    double result = 0;
    ASSERT_TRUE(
        ParseTrainingLine("8/8/8/8/8/8/8/K1k5 w - - 0 1 | -35 | 0.0\r", fen, score, result));
    EXPECT_EQ(fen, "8/8/8/8/8/8/8/K1k5 w - - 0 1");
    EXPECT_EQ(score, -35);
    EXPECT_EQ(result, 0.0);
    for (const char* bad :
         {"", "fen only", "x | 12 | 0.7", "x | 1.5 | 1.0", "x | | 1.0", " | 3 | 0.5"})
        EXPECT_FALSE(ParseTrainingLine(bad, fen, score, result)) << bad;
}

}  // namespace
}  // namespace tess::strong
