// Compile-time description of the two sides, so that the Own/Opp twins can
// share one templated body. Everything that differs between the engine's
// side and the opponent's side in the board layer is named here; the
// evaluation (EvalSide) and the search (SearchSide) extend these traits with
// their own. Throughout, T names the traits of the side S a template is
// written for and Enemy the other side (E its traits).
#pragma once

#include "board/board.hpp"
#include "board/movegen.hpp"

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
    static int& KingSquare() { return OwnKingSquare; }
    static int& EnemyKingSquare() { return OppKingSquare; }
    static std::array<int, PieceListSize>& PieceList() { return OwnPieceList; }
    static int& ListEnd() { return OwnListEnd; }
    static int& MoveIndex() { return OwnMoveIndex; }
    // Raised by this side's generators when the enemy king could be taken.
    static int& EnemyKingCapturable() { return OppKingCapturable; }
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
    static int& KingSquare() { return OppKingSquare; }
    static int& EnemyKingSquare() { return OwnKingSquare; }
    static std::array<int, PieceListSize>& PieceList() { return OppPieceList; }
    static int& ListEnd() { return OppListEnd; }
    static int& MoveIndex() { return OppMoveIndex; }
    static int& EnemyKingCapturable() { return OwnKingCapturable; }
};

}  // namespace tess
