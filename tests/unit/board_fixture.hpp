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
#include "board/position.hpp"
#include "eval/tables.hpp"

namespace tess::testing {

inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

using MoveSet = std::multiset<std::pair<int, int>>;

// A fresh position set up from fen on an empty move stack (fails the test on
// a bad FEN).
inline void SetUpFen(Position& pos, MoveStack& stack, const std::string& fen) {
    pos = Position{};
    ResetMoveStack(stack);
    const std::string error = SetUpFromFen(pos, fen);
    ASSERT_EQ(error, "") << fen;
}

// The moves of the current ply's list from its base to last, inclusive.
inline std::vector<std::pair<int, int>> ListedMoves(const MoveStack& stack, int last) {
    std::vector<std::pair<int, int>> moves;
    for (int i = stack.Ply * PlySlots; i <= last; ++i)
        moves.emplace_back(stack.MoveFrom[i], stack.MoveTo[i]);
    return moves;
}

// A board test: a position and a move stack of its own.
class BoardTest : public ::testing::Test {
  protected:
    void SetUpFen(const std::string& fen) { testing::SetUpFen(pos, stack, fen); }
    std::vector<std::pair<int, int>> ListedMoves(int last) const {
        return testing::ListedMoves(stack, last);
    }
    Position pos;
    MoveStack stack;
};

// Random positions for comparing a fast procedure with its plain form: the
// two kings of kingsFen, up to 14 more pieces a side on random empty cells
// (no pawn on a back rank), then the lists as the search leaves them now and
// then: a stale entry (its piece captured, an enemy piece or nothing on its
// cell) and a square listed twice. The engine plays the side to move of
// kingsFen. The position is set up from kingsFen for the first one only;
// later ones clear the playing cells and put the kings back, which keeps many
// trials cheap.
class RandomPositions {
  public:
    explicit RandomPositions(Position& pos, unsigned seed,
                             const char* kingsFen = "4k3/8/8/8/8/8/8/4K3 w - - 0 1")
        : pos_(pos), random_(seed), kingsFen_(kingsFen) {}

    std::mt19937& Random() { return random_; }

    void Next() {
        if (first_) {
            pos_ = Position{};
            ASSERT_EQ(SetUpFromFen(pos_, kingsFen_), "") << kingsFen_;
            ownKing_ = pos_.OwnKingSquare;
            oppKing_ = pos_.OppKingSquare;
            first_ = false;
        } else {
            for (int sq = 21; sq <= 98; ++sq)
                if (pos_.Board[sq] != OffBoard) pos_.Board[sq] = Empty;
            pos_.Board[ownKing_] = OwnKing;
            pos_.Board[oppKing_] = OppKing;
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
                while (pos_.Board[sq] != Empty ||
                       ((code == OwnPawn || code == OppPawn) && (sq < 31 || sq > 88)))
                    sq = cell();
                pos_.Board[sq] = code;
            }
        }
        BuildPieceLists(pos_);
        for (auto* side : {&pos_.OwnPieceList, &pos_.OppPieceList}) {
            auto& list = *side;
            int& end = side == &pos_.OwnPieceList ? pos_.OwnListEnd : pos_.OppListEnd;
            if (end < 16 && random_() % 2) list[end++] = cell();  // stale or a second listing
            if (end < 16 && end > 0 && random_() % 2) {
                const int again = list[random_() % end];
                list[end++] = again;
            }
            list[end] = -1;
        }
    }

  private:
    Position& pos_;
    std::mt19937 random_;
    const char* kingsFen_;
    bool first_ = true;
    int ownKing_ = 0;
    int oppKing_ = 0;
};

}  // namespace tess::testing
