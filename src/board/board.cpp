#include "board/board.hpp"

#include "board/side.hpp"

namespace tess {

namespace {

// Back rank from the engine's left for the engine playing White; the
// opponent's back rank mirrors it across the board.
constexpr int OwnBackRank[8] = {OwnRook, OwnKnight, OwnBishop, OwnQueen,
                                OwnKing, OwnBishop, OwnKnight, OwnRook};
constexpr int OppBackRank[8] = {OppRook, OppKnight, OppBishop, OppQueen,
                                OppKing, OppBishop, OppKnight, OppRook};

constexpr int OwnBackRankFirst = 21;
constexpr int OppBackRankFirst = 91;
constexpr int OwnPawnRankFirst = 31;
constexpr int OppPawnRankFirst = 81;

// Replaces the first list entry equal to from; a missing entry changes nothing.
template <Side S>
void MoveListEntry(int from, int to) {
    using T = SideTraits<S>;
    auto& list = T::PieceList();
    for (int i = 0; i < PieceListSize && list[i] != -1; ++i) {
        if (list[i] == from) {
            list[i] = to;
            if (from == T::KingSquare()) T::KingSquare() = to;
            return;
        }
    }
}

// Lists the squares of side S's pieces walking from first to last by step,
// ends the list with -1 and records the king square (kept when no king is
// found). The list never takes more than 16 squares.
template <Side S>
void BuildList(int first, int last, int step) {
    using T = SideTraits<S>;
    auto& list = T::PieceList();
    int n = 0;
    for (int s = first; s != last + step; s += step) {
        const int c = Board[s];
        if (!(c & T::Flag) || n >= PieceListSize - 1) continue;
        list[n++] = s;
        if (c == T::King) T::KingSquare() = s;
    }
    list[n] = -1;
    T::ListEnd() = n;
}

}  // namespace

void SetUpBoard() {
    Board.fill(OffBoard);
    for (int f = 0; f < 8; ++f) {
        Board[OwnBackRankFirst + f] = OwnBackRank[f];
        Board[OppBackRankFirst + f] = OppBackRank[f];
        Board[OwnPawnRankFirst + f] = OwnPawn;
        Board[OppPawnRankFirst + f] = OppPawn;
        for (int rank = 41; rank <= 71; rank += 10) Board[rank + f] = Empty;
    }
    if (EngineColor == 2) {  // turned board: king and queen change files
        Board[24] = OwnKing;
        Board[25] = OwnQueen;
        Board[94] = OppKing;
        Board[95] = OppQueen;
    }
    Board[CastleWhiteShort] = Empty;
    Board[CastleBlackShort] = Empty;
}

void BuildPieceLists() {
    BuildList<Side::Own>(LastPlayingCell, FirstPlayingCell, -1);
    BuildList<Side::Opp>(FirstPlayingCell, LastPlayingCell, 1);
}

void MoveOwnListEntry(int from, int to) { MoveListEntry<Side::Own>(from, to); }
void MoveOppListEntry(int from, int to) { MoveListEntry<Side::Opp>(from, to); }

void MakeEngineCastle(int code) {
    if (!IsEngineCastling(code)) return;
    const Castling c = CastlingOf(code);
    MoveOwnListEntry(c.kingFrom, c.kingTo);
    MoveOwnListEntry(c.rookFrom, c.rookTo);
    Board[c.rookFrom] = Empty;
    Board[c.kingFrom] = Empty;
    Board[c.kingTo] = OwnKing;
    Board[c.rookTo] = OwnRook;
}

void UnmakeEngineCastle(int code) {
    if (!IsEngineCastling(code)) return;
    const Castling c = CastlingOf(code);
    MoveOwnListEntry(c.kingTo, c.kingFrom);
    MoveOwnListEntry(c.rookTo, c.rookFrom);
    Board[c.kingTo] = Empty;
    Board[c.rookTo] = Empty;
    Board[c.rookFrom] = OwnRook;
    Board[c.kingFrom] = OwnKing;
}

bool IsCastlingPathEmpty(int code) {
    const Castling c = CastlingOf(code);
    const int step = c.rookFrom > c.kingFrom ? 1 : -1;
    for (int cell = c.kingFrom + step; cell != c.rookFrom; cell += step) {
        if (Board[cell] != Empty) return false;
    }
    return true;
}

void ResetBoardState() {
    Board.fill(OffBoard);
    OwnPieceList.fill(-1);
    OppPieceList.fill(-1);
    OwnListEnd = OppListEnd = 0;
    OwnKingSquare = OppKingSquare = 0;
    EngineColor = 1;
    EngineMayCastle = 0;
    OppPromotionPiece = OppQueen;
}

}  // namespace tess
