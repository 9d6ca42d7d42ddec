// Compile-time description of the two sides, so that the Own/Opp twins can
// share one templated body. Everything that differs between the engine's
// side and the opponent's side in the board layer is named here; the
// evaluation (EvalSide) and the search (SearchSide) extend these traits with
// their own. Throughout, T names the traits of the side S a template is
// written for and Enemy the other side (E its traits).
#pragma once

#include "board/board.hpp"
#include "board/movegen.hpp"
#include "board/position.hpp"

namespace tess {

enum class Side { Own, Opp };

template <Side S>
struct SideTraits;

template <>
struct SideTraits<Side::Own> {
    static constexpr Side Enemy = Side::Opp;
    static constexpr int Flag = OwnFlag;
    static constexpr int EnemyFlag = OppFlag;
    static constexpr int Pawn = OwnPawn;
    static constexpr int Rook = OwnRook;
    static constexpr int Knight = OwnKnight;
    static constexpr int Bishop = OwnBishop;
    static constexpr int Queen = OwnQueen;
    static constexpr int King = OwnKing;
    static constexpr int EnemyPawn = OppPawn;
    static constexpr int FirstCode = OwnRook;  // codes of this side: 9..14
    static constexpr int LastCode = OwnPawn;
    static int& KingSquare(Position& p) { return p.OwnKingSquare; }
    static int& EnemyKingSquare(Position& p) { return p.OppKingSquare; }
    static std::array<int, PieceListSize>& PieceList(Position& p) { return p.OwnPieceList; }
    static int& ListEnd(Position& p) { return p.OwnListEnd; }
    static int& MoveIndex(MoveStack& m) { return m.OwnMoveIndex; }
    // Raised by this side's generators when the enemy king could be taken.
    static int& EnemyKingCapturable(MoveStack& m) { return m.OppKingCapturable; }
};

template <>
struct SideTraits<Side::Opp> {
    static constexpr Side Enemy = Side::Own;
    static constexpr int Flag = OppFlag;
    static constexpr int EnemyFlag = OwnFlag;
    static constexpr int Pawn = OppPawn;
    static constexpr int Rook = OppRook;
    static constexpr int Knight = OppKnight;
    static constexpr int Bishop = OppBishop;
    static constexpr int Queen = OppQueen;
    static constexpr int King = OppKing;
    static constexpr int EnemyPawn = OwnPawn;
    static constexpr int FirstCode = OppPawn;  // codes of this side: 17..22
    static constexpr int LastCode = OppKing;
    static int& KingSquare(Position& p) { return p.OppKingSquare; }
    static int& EnemyKingSquare(Position& p) { return p.OwnKingSquare; }
    static std::array<int, PieceListSize>& PieceList(Position& p) { return p.OppPieceList; }
    static int& ListEnd(Position& p) { return p.OppListEnd; }
    static int& MoveIndex(MoveStack& m) { return m.OppMoveIndex; }
    static int& EnemyKingCapturable(MoveStack& m) { return m.OwnKingCapturable; }
};

}  // namespace tess
