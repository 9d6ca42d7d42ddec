// The position: one value that holds everything a game or a search knows
// about the pieces on the board.
//
// Board, both piece lists with their king squares, the colour the engine
// plays, the castling and promotion state, both hash keys and the
// opponent's move list belong together: the generators, the attack tests,
// the key updates and the move text all read them as one. A Position is a
// plain value: copying one gives an independent position (a search works on
// its own copy; a front end keeps its game's position and hands a copy to
// each search).
#pragma once

#include <array>
#include <cstdint>

#include "board/board.hpp"

namespace tess {

constexpr int OppMoveListSize = 256;

// Indices of Position::CastlingRights, in FEN's order "KQkq".
enum CastlingRight : int {
    WhiteKingSide = 0,
    WhiteQueenSide = 1,
    BlackKingSide = 2,
    BlackQueenSide = 3
};

struct Position {
    // One piece code per cell.
    std::array<int, BoardCells> Board{};
    // Squares of the engine's pieces in descending square order, then -1.
    std::array<int, PieceListSize> OwnPieceList{};
    // Squares of the opponent's pieces in ascending square order, then -1.
    std::array<int, PieceListSize> OppPieceList{};
    // Index of each list's -1 terminator.
    int OwnListEnd = 0;
    int OppListEnd = 0;
    // Squares of the two kings; they follow list-entry moves of the king.
    int OwnKingSquare = 0;
    int OppKingSquare = 0;
    // 1: the engine plays White; 2: the engine plays Black (board turned).
    int EngineColor = 1;
    // 1 until the engine castles or moves its king in the game.
    int EngineMayCastle = 0;
    // What an opponent pawn becomes when the user's move reaches rank 1.
    int OppPromotionPiece = OppQueen;
    // Key over all pieces, and key over the pawns of both sides.
    std::uint64_t HashKey = 0;
    std::uint64_t PawnHashKey = 0;
    // The opponent's moves in this position, castling entries appended
    // (from BuildOppMoveList; every build replaces the whole list).
    std::array<Move, OppMoveListSize> OppMoveList{};
    int OppMoveCount = 0;

    // The game's own facts, kept for a front end that follows a game by its
    // moves (FEN, move text); the search never reads them.
    // Each castling right, by CastlingRight (real colours and wings).
    std::array<bool, 4> CastlingRights{};
    // The engine cell a pawn passed over on the last move (0: none).
    int EnPassantCell = 0;
    // Half-moves since the last capture or pawn move, and the move number.
    int HalfmoveClock = 0;
    int FullmoveNumber = 1;

    // Board all OffBoard, lists empty, flags at their start values.
    Position();
};

// Places the initial position for pos.EngineColor; lists and keys are not built.
void SetUpBoard(Position& pos);
// Rebuilds both piece lists, their ends and both king squares from Board.
void BuildPieceLists(Position& pos);
// Replace the first list entry equal to from by to; the king square follows.
// A from square that is not in the list changes nothing.
void MoveOwnListEntry(Position& pos, int from, int to);
void MoveOppListEntry(Position& pos, int from, int to);
// Play and take back an engine castling move (129-132) on Board, the engine's
// list and OwnKingSquare. Other codes change nothing. Keys are not touched.
void MakeEngineCastle(Position& pos, int code);
void UnmakeEngineCastle(Position& pos, int code);
// True when every cell between the king's and the rook's starting cells of
// a castling code is empty (no cell is tested for attack here).
bool IsCastlingPathEmpty(const Position& pos, int code);

}  // namespace tess
