// Move generation: full, capture-only and quiet generators for both sides.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.hpp"

namespace tess {

constexpr int PlySlots = 128;  // slots per ply in the move stack
// Plies of the search from the root (ply 1) down; the per-ply tables of the
// search and the attacker cache have one entry per ply.
constexpr int MaxPly = 64;
// One spare ply behind the last so that the end marker written behind a full
// list of the deepest ply stays inside the arrays.
constexpr int MoveStackSize = (MaxPly + 1) * PlySlots;
constexpr int PromotionPushScore = 26900;

// The move stack and what the generators keep beside it: one per search.
// The list of ply p occupies slots p*128 .. p*128+127; the generators write
// at the current Ply.
struct MoveStack {
    // The ply of the current node; 1 at the search root.
    int Ply = 0;
    std::array<int, MoveStackSize> MoveFrom{};
    std::array<int, MoveStackSize> MoveTo{};
    std::array<int, MoveStackSize> MoveScore{};
    // Write indices of the engine's and the opponent's generators.
    int OwnMoveIndex = 0;
    int OppMoveIndex = 0;
    // Raised when an engine (opponent) generator could capture the other king.
    int OppKingCapturable = 0;
    int OwnKingCapturable = 0;
    // The squares a list walk has visited: those whose mark equals the walk's
    // stamp (NextVisitStamp). A new stamp per walk leaves nothing to clear,
    // so a walk visits each listed square once.
    std::array<std::uint32_t, 144> VisitMark{};
    std::uint32_t VisitStamp = 0;
    // Ordering score of a quiet move by from square and to square.
    std::array<std::array<int, 128>, 99> HistoryTable{};
    // Per ply, the square of the last attacker found there (a cache, may be stale).
    std::array<int, MaxPly> LastAttacker{};

    // A stamp no square of VisitMark holds yet.
    std::uint32_t NextVisitStamp();
};

// Empties the move stack: every slot, index, flag, mark and history entry 0.
void ResetMoveStack(MoveStack& ms);

// Ordering score of a capture by attacker code (row) of victim code (column).
extern const std::array<std::array<int, 32>, 23> CaptureScore;

// Full generators (no castling); leave the index at the last slot written.
void GenOwnMoves(Position& pos, MoveStack& ms);
void GenOppMoves(Position& pos, MoveStack& ms);
// 1 when the piece on from generates (from, to) now; rewrites the ply's list.
int IsOwnMove(Position& pos, MoveStack& ms, int from, int to);
int IsOppMove(Position& pos, MoveStack& ms, int from, int to);
// The same among the piece's captures and promotion pushes only.
int IsOwnCapture(Position& pos, MoveStack& ms, int from, int to);
int IsOppCapture(Position& pos, MoveStack& ms, int from, int to);

// Captures and promotion pushes (score 26900).
void GenOwnCaptures(Position& pos, MoveStack& ms);
void GenOppCaptures(Position& pos, MoveStack& ms);
// Every other non-castling move.
void GenOwnQuiets(Position& pos, MoveStack& ms);
void GenOppQuiets(Position& pos, MoveStack& ms);
// 1 when (from, to) is a quiet move of the piece on from; rewrites the list.
int IsOwnQuiet(Position& pos, MoveStack& ms, int from, int to);
int IsOppQuiet(Position& pos, MoveStack& ms, int from, int to);
// 1 when the engine castling move code (129-132) may be played now.
int CanEngineCastle(Position& pos, MoveStack& ms, int code);

}  // namespace tess
