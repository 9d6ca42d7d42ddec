// Move generation: full, capture-only and quiet generators for both sides.
#pragma once

#include <array>
#include <cstdint>

namespace tess {

constexpr int PlySlots = 128;  // slots per ply in the move stack
// Plies of the search from the root (ply 1) down; the per-ply tables of the
// search and the attacker cache have one entry per ply.
constexpr int MaxPly = 64;
// One spare ply behind the last so that the end marker written behind a full
// list of the deepest ply stays inside the arrays.
constexpr int MoveStackSize = (MaxPly + 1) * PlySlots;
constexpr int PromotionPushScore = 26900;

inline namespace movegen_state {
// The ply of the current node; 1 at the search root.
inline int Ply = 0;
// The move stack: the list of ply p occupies slots p*128 .. p*128+127.
inline std::array<int, MoveStackSize> MoveFrom{};
inline std::array<int, MoveStackSize> MoveTo{};
inline std::array<int, MoveStackSize> MoveScore{};
// Write indices of the engine's and the opponent's generators.
inline int OwnMoveIndex = 0;
inline int OppMoveIndex = 0;
// Raised when an engine (opponent) generator could capture the other king.
inline int OppKingCapturable = 0;
inline int OwnKingCapturable = 0;
// Per-square flags that make a generation visit each listed square once.
inline std::array<int, 144> GenVisited{};
// The squares a list walk has visited: those whose mark equals the walk's
// stamp (NextVisitStamp). A new stamp per walk leaves nothing to clear, so a
// walk visits each listed square once, as marking GenVisited and clearing
// it at the end would, and GenVisited stays all 0.
inline std::array<std::uint32_t, 144> VisitMark{};
inline std::uint32_t VisitStamp = 0;
// Ordering score of a capture by attacker code (row) of victim code (column).
inline std::array<std::array<int, 32>, 23> CaptureScore{};
// Ordering score of a quiet move by from square and to square.
inline std::array<std::array<int, 128>, 99> HistoryTable{};
}  // namespace movegen_state

// A stamp no square of VisitMark holds yet.
std::uint32_t NextVisitStamp();

// Fills CaptureScore with its constant values.
void FillCaptureScores();

// Full generators (no castling); leave the index at the last slot written.
void GenOwnMoves();
void GenOppMoves();
// 1 when the piece on from generates (from, to) now; rewrites the ply's list.
int IsOwnMove(int from, int to);
int IsOppMove(int from, int to);
// The same among the piece's captures and promotion pushes only.
int IsOwnCapture(int from, int to);
int IsOppCapture(int from, int to);

// Captures and promotion pushes (score 26900).
void GenOwnCaptures();
void GenOppCaptures();
// Every other non-castling move.
void GenOwnQuiets();
void GenOppQuiets();
// 1 when (from, to) is a quiet move of the piece on from; rewrites the list.
int IsOwnQuiet(int from, int to);
int IsOppQuiet(int from, int to);
// 1 when the engine castling move code (129-132) may be played now.
int CanEngineCastle(int code);

// Clears the move stack, indices, flags and the history table.
void ResetMovegenState();

}  // namespace tess
