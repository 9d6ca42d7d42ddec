// The bench positions and their run.
#include "engine/bench.hpp"

#include <chrono>

#include "search/analysis.hpp"

namespace tess {

namespace {

// Openings, middlegames with and without castling rights for either side to
// move, endgames, a mate and a promotion race.
constexpr const char* Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 0 8",
    "r2qkb1r/pp2pppp/2n2n2/3p1b2/3P1B2/2N1PN2/PP3PPP/R2QKB1R b KQkq - 0 7",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 b - - 0 11",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 7",
    "8/5pk1/6p1/R7/5P2/6P1/r5K1/8 w - - 0 40",
    "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - - 0 30",
    "8/3k4/2n1b3/8/3P4/2N1B3/4K3/8 w - - 0 50",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "k7/6P1/8/8/8/8/1p6/7K w - - 0 1",
    "8/8/4k3/8/2K5/8/3Q4/4r3 w - - 0 1",
};

}  // namespace

std::span<const char* const> BenchPositions() { return Positions; }

BenchTotals RunBench(Engine& engine, int depth, BenchObserver* observer) {
    BenchTotals totals;
    const auto start = std::chrono::steady_clock::now();
    for (const char* fen : Positions) {
        engine.NewGame();
        SearchRequest request;
        if (!SetUpAnalysis(request.position, fen).empty()) {
            totals.badPosition = fen;
            return totals;
        }
        request.depth = depth;
        request.control = observer;
        if (observer != nullptr) observer->Begin(request.position);
        const SearchResult result = engine.Search(request);
        if (observer != nullptr) observer->End(result);
        totals.nodes += result.nodes;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    totals.ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return totals;
}

}  // namespace tess
