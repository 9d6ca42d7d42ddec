// Search-wide constants, the undo record of a move, and move ordering.
//
// The search is not negamax: every score is from the engine's side; engine
// nodes maximise, opponent nodes minimise. The root is ply 1 and always an
// engine node.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.hpp"
#include "board/movegen.hpp"
#include "board/position.hpp"

namespace tess {

// The root's ply: the search counts plies from 1; the root list starts in
// the first slot of that ply.
constexpr int RootPly = 1;
constexpr int RootFirst = RootPly * PlySlots;
constexpr int Infinity = 32000;          // open window bound
constexpr int OppKingLostBase = 10000;   // engine wins the king: 10000 - 7p
constexpr int OwnKingLostBase = -20000;  // opponent wins the king: 7p - 20000
constexpr int MatePlyStep = 7;
constexpr int DrawScore = 0;
constexpr int PVColumns = 65;
constexpr int HistoryMask = (1 << 30) - 1;

inline int OwnKingLost(int ply) { return MatePlyStep * ply + OwnKingLostBase; }
inline int OppKingLost(int ply) { return OppKingLostBase - MatePlyStep * ply; }

// History bonus by remaining depth: 0, 1, 2, 4, ..., 32768, then 65536.
constexpr int HistoryDoublingDepths = 16;
constexpr int HistoryBonusMax = 65536;
constexpr std::array<int, MaxPly> HistoryBonus = [] {
    std::array<int, MaxPly> bonus{};
    for (int d = 1; d < MaxPly; ++d)
        bonus[d] = d <= HistoryDoublingDepths ? 1 << (d - 1) : HistoryBonusMax;
    return bonus;
}();

// The thinking line shows at most this many moves of the principal
// variation, each as its text and a space.
constexpr int MaxPVMoves = 63;
constexpr int PVMoveRoom = 6;
constexpr int MaxPVText = MaxPVMoves * PVMoveRoom + 1;

// What a move made inside the search needs to be taken back: the squares,
// the piece that moved, the piece it took (Empty for none), whether a pawn
// became a queen, and both keys as they were before the move.
struct MoveUndo {
    int from = 0;
    int to = 0;
    int mover = Empty;
    int captured = Empty;
    bool promoted = false;
    std::uint64_t hashKey = 0;
    std::uint64_t pawnKey = 0;
};

// Hands out the slots of the list Ply*128 .. last in exactly the order that
// repeated PickBestMove(last) calls would: highest score first, the lower
// slot first among equal scores, each slot marked picked as it is handed
// out; -1 once every slot has been handed out. (PickBestMove falls back to
// the list's first slot when no score is above its floor; move scores in
// the search never are that low, so the two orders agree on every list.)
// The first move comes from one PickBestMove scan, since most nodes stop
// after it; from the second on, the rest of the list is sorted once, so a
// node that tries all its moves does not rescan the whole list for each.
// Nothing may write the ply's list while a picker walks it (children write
// the plies above).
class MovePicker {
  public:
    MovePicker(MoveStack& ms, int last) : ms_(ms), last_(last) {}
    // Before the first Next: only the slots for which keep(slot) holds are
    // handed out, in the same order among themselves.
    template <typename Keep>
    void Filter(Keep keep) {
        const int base = ms_.Ply * PlySlots;
        for (int i = base; i <= last_; ++i)
            if (keep(i)) keys_[count_++] = Key(i, base);
        Sort();
    }
    // The next slot in the order above, or -1 when none is left.
    int Next();

  private:
    // score * 256 + (255 - slot offset): the larger key is the move that
    // PickBestMove prefers; the offset is read back from the low byte.
    std::int64_t Key(int slot, int base) const {
        return std::int64_t{ms_.MoveScore[slot]} * 256 + (255 - (slot - base));
    }
    void Sort();
    MoveStack& ms_;
    int last_;
    int first_ = 0;
    bool sorted_ = false;
    int count_ = 0;
    int next_ = 0;
    std::array<std::int64_t, PlySlots> keys_;
};

// PickBestMove of the worker, on ms: the slot of the best move not yet
// picked among Ply*128 .. last; marks it used.
int PickBestMove(MoveStack& ms, int last);

}  // namespace tess
