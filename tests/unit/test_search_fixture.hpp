// Helpers shared by the search tests: a worker with a table of its own, a FEN
// position set up as the analysis tool sets it up, iteration lines recorded
// instead of printed, and a snapshot of everything a search must give back
// unchanged.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "board/position.hpp"
#include "board/side.hpp"
#include "search/analysis.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/ttable.hpp"
#include "search/worker.hpp"
#include "worker_access.hpp"

namespace tess::searchtest {

// One iteration as the analysis tool reports it.
struct Iteration {
    int depth;
    int score;
    std::int64_t nodes;
    std::string pv;
};

// A control that records the iteration lines instead of printing them.
class RecordingControl : public SearchControl {
  public:
    std::vector<Iteration> lines;
    // The position the lines' moves are written from.
    const Position* root = nullptr;
    void Report(const SearchReport& r) override {
        if (r.kind != SearchReport::Kind::Iteration) return;
        lines.push_back({r.depth, r.score, r.nodes, MoveListText(*root, r.moves, MaxPVMoves)});
    }
};

// Board, piece lists (as multisets), king squares, keys and the search
// counters that a search must restore.
struct PositionSnapshot {
    std::array<int, BoardCells> board;
    std::vector<int> own, opp;
    int ownKing, oppKing;
    std::uint64_t key, pawnKey;
    int ply, nominalDepth;

    static std::vector<int> Sorted(const std::array<int, PieceListSize>& list, int end) {
        std::vector<int> v(list.begin(), list.begin() + end);
        std::sort(v.begin(), v.end());
        return v;
    }
    static PositionSnapshot Take(Worker& w) {
        const Position& p = Inside(w).pos;
        return {p.Board,
                Sorted(p.OwnPieceList, p.OwnListEnd),
                Sorted(p.OppPieceList, p.OppListEnd),
                p.OwnKingSquare,
                p.OppKingSquare,
                p.HashKey,
                p.PawnHashKey,
                Inside(w).stack.Ply,
                Inside(w).NominalDepth};
    }
    bool operator==(const PositionSnapshot&) const = default;
};

// A search test: a fresh worker with a table of its own, and the request of
// its next search.
class SearchTest : public ::testing::Test {
  protected:
    // Fresh worker and table, then the FEN position in the request and in
    // the worker (fails the test on a bad FEN). No time rule, no book, not
    // pondering, iterations up to depth (the NominalDepth of the last
    // iteration is depth + 1); the iterations are recorded.
    void SetUpSearch(const std::string& fen, int depth = 4) {
        w.Clear();
        table.Clear();
        request = SearchRequest{};
        const std::string error = SetUpAnalysis(request.position, fen);
        request.depth = depth;
        request.control = &recorder;
        recorder.root = &request.position;
        Inside(w).pos = request.position;
        ASSERT_EQ(error, "") << fen;
    }
    // Think on the request; the iteration lines it reported.
    std::vector<Iteration> ThinkRecorded() {
        recorder.lines.clear();
        result = w.Think(request);
        return recorder.lines;
    }
    std::string Text(Move m) const { return MoveToText(Inside(w).pos, m.from, m.to).c_str(); }

    TranspositionTable table;
    // A worker holds several megabytes: it lives on the heap.
    std::unique_ptr<Worker> worker = std::make_unique<Worker>(table);
    Worker& w = *worker;
    SearchRequest request;
    RecordingControl recorder;
    SearchResult result;
};

}  // namespace tess::searchtest
