// Small helpers shared by the board-layer tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/fen.hpp"
#include "board/movegen.hpp"
#include "eval/tables.hpp"
#include "search/engine.hpp"
#include "search/state.hpp"

namespace tess::testing {

inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A fresh engine, then the FEN position (fails the test on a bad FEN).
inline void SetUp(const std::string& fen) {
    ResetEngineState();
    const std::string error = SetUpFromFen(Pos, fen);
    ASSERT_EQ(error, "") << fen;
}

using MoveSet = std::multiset<std::pair<int, int>>;

// The moves of the current ply's list from its base to last, inclusive.
inline std::vector<std::pair<int, int>> ListedMoves(int last) {
    std::vector<std::pair<int, int>> moves;
    for (int i = Stack.Ply * PlySlots; i <= last; ++i)
        moves.emplace_back(Stack.MoveFrom[i], Stack.MoveTo[i]);
    return moves;
}

// Random positions for comparing a fast procedure with its plain form: the
// two kings of kingsFen, up to 14 more pieces a side on random empty cells
// (no pawn on a back rank), then the lists as the search leaves them now and
// then: a stale entry (its piece captured, an enemy piece or nothing on its
// cell) and a square listed twice. The engine plays the side to move of
// kingsFen. Fresh tables are set up for the first position only; later ones
// clear the playing cells and put the kings back, which keeps many trials
// cheap (the attack tables depend on the frame alone).
class RandomPositions {
  public:
    explicit RandomPositions(unsigned seed, const char* kingsFen = "4k3/8/8/8/8/8/8/4K3 w - - 0 1")
        : random_(seed), kingsFen_(kingsFen) {}

    std::mt19937& Random() { return random_; }

    void Next() {
        if (first_) {
            SetUp(kingsFen_);
            ownKing_ = Pos.OwnKingSquare;
            oppKing_ = Pos.OppKingSquare;
            first_ = false;
        } else {
            for (int sq = 21; sq <= 98; ++sq)
                if (Pos.Board[sq] != OffBoard) Pos.Board[sq] = Empty;
            Pos.Board[ownKing_] = OwnKing;
            Pos.Board[oppKing_] = OppKing;
        }
        const auto cell = [&] {
            const int r = static_cast<int>(random_() % 8), f = static_cast<int>(random_() % 8);
            return 10 * (r + 2) + f + 1;
        };
        const int own[] = {OwnPawn, OwnPawn, OwnPawn, OwnKnight, OwnBishop, OwnRook, OwnQueen};
        const int opp[] = {OppPawn, OppPawn, OppPawn, OppKnight, OppBishop, OppRook, OppQueen};
        for (const int* kinds : {own, opp}) {
            const int n = static_cast<int>(random_() % 15);
            for (int k = 0; k < n; ++k) {
                const int code = kinds[random_() % 7];
                int sq = cell();
                while (Pos.Board[sq] != Empty ||
                       ((code == OwnPawn || code == OppPawn) && (sq < 31 || sq > 88)))
                    sq = cell();
                Pos.Board[sq] = code;
            }
        }
        BuildPieceLists(Pos);
        for (auto* side : {&Pos.OwnPieceList, &Pos.OppPieceList}) {
            auto& list = *side;
            int& end = side == &Pos.OwnPieceList ? Pos.OwnListEnd : Pos.OppListEnd;
            if (end < 16 && random_() % 2) list[end++] = cell();  // stale or a second listing
            if (end < 16 && end > 0 && random_() % 2) {
                const int again = list[random_() % end];
                list[end++] = again;
            }
            list[end] = -1;
        }
    }

  private:
    std::mt19937 random_;
    const char* kingsFen_;
    bool first_ = true;
    int ownKing_ = 0;
    int oppKing_ = 0;
};

}  // namespace tess::testing
