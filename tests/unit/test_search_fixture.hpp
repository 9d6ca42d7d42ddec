// Helpers shared by the search tests: a FEN position on fresh tables, as the
// analysis tool sets it up, and a snapshot of everything a search must give
// back unchanged.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/fen.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "book/probe.hpp"
#include "driver/game.hpp"
#include "driver/handshake.hpp"
#include "driver/history.hpp"
#include "driver/input.hpp"
#include "eval/cache.hpp"
#include "eval/tables.hpp"
#include "search/analysis.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/think.hpp"
#include "search/ttable.hpp"
#include "test_control.hpp"

namespace tess::searchtest {

// The depth cap that ThinkRecorded applies (NominalDepth of the last
// iteration), set with the position.
inline int& SearchIterationCap() {
    static int cap = 50;
    return cap;
}

// Fresh tables and game state, then the FEN position (fails the test on a
// bad FEN). No time rule, no book, not pondering, iterations up to depth.
inline void SetUpSearch(const std::string& fen, int depth = 4) {
    ResetConsoleState();
    const std::string error = SetUpAnalysis(fen);
    testcontrol::SetTestClock(nullptr);
    testcontrol::Control().onIteration = nullptr;
    SearchIterationCap() = depth + 1;
    ASSERT_EQ(error, "") << fen;
}

// One iteration as the analysis tool reports it.
struct Iteration {
    int depth;
    int score;
    int nodes;
    std::string pv;
};

inline std::vector<Iteration>& RecordedIterations() {
    static std::vector<Iteration> lines;
    return lines;
}

inline void RecordIteration(int depth, int score) {
    RecordedIterations().push_back({depth, score, NodeCount, PrincipalVariationText()});
}

// Think with the iteration lines recorded instead of printed, under the
// depth cap of the position; the game's cap is restored afterwards.
inline std::vector<Iteration> ThinkRecorded() {
    RecordedIterations().clear();
    testcontrol::Control().onIteration = RecordIteration;
    MaxIterationDepth = SearchIterationCap();
    Think();
    MaxIterationDepth = LastIteration;
    testcontrol::Control().onIteration = nullptr;
    return RecordedIterations();
}

inline std::string Text(Move m) { return MoveToText(Pos, m.from, m.to).c_str(); }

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
    static PositionSnapshot Take() {
        return {Pos.Board,
                Sorted(Pos.OwnPieceList, Pos.OwnListEnd),
                Sorted(Pos.OppPieceList, Pos.OppListEnd),
                Pos.OwnKingSquare,
                Pos.OppKingSquare,
                Pos.HashKey,
                Pos.PawnHashKey,
                Stack.Ply,
                NominalDepth};
    }
    bool operator==(const PositionSnapshot&) const = default;
};

}  // namespace tess::searchtest
