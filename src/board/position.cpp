#include "board/position.hpp"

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
void MoveListEntry(Position& pos, int from, int to) {
    using T = SideTraits<S>;
    auto& list = T::PieceList(pos);
    for (int i = 0; i < PieceListSize && list[i] != -1; ++i) {
        if (list[i] == from) {
            list[i] = to;
            if (from == T::KingSquare(pos)) T::KingSquare(pos) = to;
            return;
        }
    }
}

// Lists the squares of side S's pieces walking from first to last by step,
// ends the list with -1 and records the king square (kept when no king is
// found). The list never takes more than 16 squares.
template <Side S>
void BuildList(Position& pos, int first, int last, int step) {
    using T = SideTraits<S>;
    auto& list = T::PieceList(pos);
    int n = 0;
    for (int s = first; s != last + step; s += step) {
        const int c = pos.Board[s];
        if (!(c & T::Flag) || n >= PieceListSize - 1) continue;
        list[n++] = s;
        if (c == T::King) T::KingSquare(pos) = s;
    }
    list[n] = -1;
    T::ListEnd(pos) = n;
}

}  // namespace

void SetUpBoard(Position& pos) {
    pos.Board.fill(OffBoard);
    for (int f = 0; f < 8; ++f) {
        pos.Board[OwnBackRankFirst + f] = OwnBackRank[f];
        pos.Board[OppBackRankFirst + f] = OppBackRank[f];
        pos.Board[OwnPawnRankFirst + f] = OwnPawn;
        pos.Board[OppPawnRankFirst + f] = OppPawn;
        for (int rank = 41; rank <= 71; rank += 10) pos.Board[rank + f] = Empty;
    }
    if (pos.EngineColor == 2) {  // turned board: king and queen change files
        pos.Board[24] = OwnKing;
        pos.Board[25] = OwnQueen;
        pos.Board[94] = OppKing;
        pos.Board[95] = OppQueen;
    }
    pos.Board[CastleWhiteShort] = Empty;
    pos.Board[CastleBlackShort] = Empty;
}

void BuildPieceLists(Position& pos) {
    BuildList<Side::Own>(pos, LastPlayingCell, FirstPlayingCell, -1);
    BuildList<Side::Opp>(pos, FirstPlayingCell, LastPlayingCell, 1);
}

void MoveOwnListEntry(Position& pos, int from, int to) { MoveListEntry<Side::Own>(pos, from, to); }
void MoveOppListEntry(Position& pos, int from, int to) { MoveListEntry<Side::Opp>(pos, from, to); }

void MakeEngineCastle(Position& pos, int code) {
    if (!IsEngineCastling(code)) return;
    const Castling c = CastlingOf(code);
    MoveOwnListEntry(pos, c.kingFrom, c.kingTo);
    MoveOwnListEntry(pos, c.rookFrom, c.rookTo);
    pos.Board[c.rookFrom] = Empty;
    pos.Board[c.kingFrom] = Empty;
    pos.Board[c.kingTo] = OwnKing;
    pos.Board[c.rookTo] = OwnRook;
}

void UnmakeEngineCastle(Position& pos, int code) {
    if (!IsEngineCastling(code)) return;
    const Castling c = CastlingOf(code);
    MoveOwnListEntry(pos, c.kingTo, c.kingFrom);
    MoveOwnListEntry(pos, c.rookTo, c.rookFrom);
    pos.Board[c.kingTo] = Empty;
    pos.Board[c.rookTo] = Empty;
    pos.Board[c.rookFrom] = OwnRook;
    pos.Board[c.kingFrom] = OwnKing;
}

bool IsCastlingPathEmpty(const Position& pos, int code) {
    const Castling c = CastlingOf(code);
    const int step = c.rookFrom > c.kingFrom ? 1 : -1;
    for (int cell = c.kingFrom + step; cell != c.rookFrom; cell += step) {
        if (pos.Board[cell] != Empty) return false;
    }
    return true;
}

Position::Position() {
    Board.fill(OffBoard);
    OwnPieceList.fill(-1);
    OppPieceList.fill(-1);
}

}  // namespace tess
