// Search-wide state, move making and move ordering.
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
#include "eval/evaluate.hpp"

namespace tess {

constexpr int Infinity = 32000;          // open window bound
constexpr int OppKingLostBase = 10000;   // engine wins the king: 10000 - 7p
constexpr int OwnKingLostBase = -20000;  // opponent wins the king: 7p - 20000
constexpr int MatePlyStep = 7;
constexpr int DrawScore = 0;
constexpr int PVColumns = 65;
constexpr int HistoryMask = (1 << 30) - 1;

inline int OwnKingLost(int ply) { return MatePlyStep * ply + OwnKingLostBase; }
inline int OppKingLost(int ply) { return OppKingLostBase - MatePlyStep * ply; }

inline namespace search_state {
// The search's working position, its move stack, and its evaluation state
// (piece values, endgame flag, caches). The front ends set the position up
// here before a search.
inline Position Pos;
inline MoveStack Stack;
inline EvalState Evals;
// The ply at which the full-width search stops; rem = NominalDepth - Ply.
inline int NominalDepth = 0;
// Iteration depth + 1; bounds the copying in UpdatePV.
inline int PVRowLimit = 0;
// Nodes entered since the start of the search.
inline int NodeCount = 0;
// 1 when the side to move at that ply was found in check on entry.
inline std::array<int, MaxPly> InCheckAtPly{};
// 1 while the node at that ply searches its null-move reply.
inline std::array<int, MaxPly> NullMoveAtPly{};
// HashKey on entry to the node at each ply.
inline std::array<std::uint64_t, MaxPly> PathKeys{};
// Best line from each ply: column 0 is the move at that ply; ends at from 0.
inline std::array<std::array<Move, PVColumns>, MaxPly> PVTable{};
// Last quiet move that raised a node's score, per ply.
inline std::array<Move, MaxPly> KillerMove{};
// History bonus by remaining depth: 0, 1, 2, 4, ..., 32768, then 65536.
inline std::array<int, MaxPly> HistoryBonus{};
}  // namespace search_state

// Empties both evaluation caches.
void ClearEvalCaches();
// Fills HistoryBonus.
void FillHistoryBonus();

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

// Ordinary (non-castling) moves inside the search: board, list entry and both
// keys updated in place. Each returns the material balance after the move.
int MakeOwnMove(int from, int to, int material, MoveUndo& undo);
int MakeOppMove(int from, int to, int material, MoveUndo& undo);
// Restore board, list entry and both keys as they were before the move.
void UnmakeOwnMove(const MoveUndo& undo);
void UnmakeOppMove(const MoveUndo& undo);
// An engine castling move (129-132) inside the search: the board through the
// castling helpers, the keys recomputed; material does not change.
void MakeCastleMove(int code, MoveUndo& undo);
void UnmakeCastleMove(const MoveUndo& undo);

// 1 when the piece on from generates (from, to) at the current node: any of
// its moves before the horizon (Ply < NominalDepth), only its captures and
// promotion pushes at it. Rewrites the ply's list.
int IsOwnSearchMove(int from, int to);
int IsOppSearchMove(int from, int to);

// Slot of the best move not yet picked among Ply*128 .. last; marks it used.
int PickBestMove(int last);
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
    explicit MovePicker(int last) : last_(last) {}
    // Before the first Next: only the slots for which keep(slot) holds are
    // handed out, in the same order among themselves.
    template <typename Keep>
    void Filter(Keep keep) {
        const int base = Stack.Ply * PlySlots;
        for (int i = base; i <= last_; ++i)
            if (keep(i)) keys_[count_++] = Key(i, base);
        Sort();
    }
    // The next slot in the order above, or -1 when none is left.
    int Next();

  private:
    // score * 256 + (255 - slot offset): the larger key is the move that
    // PickBestMove prefers; the offset is read back from the low byte.
    static std::int64_t Key(int slot, int base) {
        return std::int64_t{Stack.MoveScore[slot]} * 256 + (255 - (slot - base));
    }
    void Sort();
    int last_;
    int first_ = 0;
    bool sorted_ = false;
    int count_ = 0;
    int next_ = 0;
    std::array<std::int64_t, PlySlots> keys_;
};

// Row Ply of PVTable becomes the move followed by row Ply + 1.
void UpdatePV(int from, int to);
// Killer at Ply, plus the history bonus for a non-castling move.
void CreditQuietMove(int from, int to);
// Divides the history entries of the playing squares by 8.
void AgeHistory();
// Clears the per-ply arrays, PV, killers, counters (HistoryBonus is refilled).
void ResetSearchState();

}  // namespace tess
