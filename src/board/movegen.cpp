#include "board/movegen.hpp"

#include <cstdint>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/position.hpp"
#include "board/side.hpp"

namespace tess {

namespace {

// Direction orders of the piece generators; they decide which of two moves
// of equal score is tried first.
constexpr int RookSteps[4] = {10, 1, -1, -10};
constexpr int BishopSteps[4] = {11, -9, -11, 9};
constexpr int QueenSteps[8] = {10, 1, -1, -10, 11, -9, -11, 9};
constexpr int KnightSteps[8] = {8, -8, 12, -12, 19, -19, 21, -21};
constexpr int KingSteps[8] = {9, 10, 11, 1, -9, -10, -11, -1};

// Capture scores by kind: victims pawn..queen rise by 1200, attackers
// pawn..queen fall by 200 and the king 100 below the queen; any king capture
// scores KingCaptureScore.
constexpr int CaptureBase = 23000;
constexpr int VictimStep = 1200;
constexpr int KingCaptureScore = 29000;
constexpr int AttackerPenalty[6] = {0, 200, 400, 600, 800, 900};

// Kinds in the order pawn, knight, bishop, rook, queen, king.
constexpr int OwnKinds[6] = {OwnPawn, OwnKnight, OwnBishop, OwnRook, OwnQueen, OwnKing};
constexpr int OppKinds[6] = {OppPawn, OppKnight, OppBishop, OppRook, OppQueen, OppKing};

// Pawn geometry: the engine's pawns go up (+10), the opponent's down.
constexpr int OwnPawnLastStart = 38;   // engine pawn may double-step from here down
constexpr int OppPawnFirstStart = 81;  // opponent pawn may double-step from here up
constexpr int OwnPromotionFrom = 81;   // engine pawn pushes onto the last rank
constexpr int OppPromotionFrom = 39;   // opponent pawn pushes onto rank 1

// Which moves a per-piece generator writes.
enum class Gen { All, Captures, Quiets };

// The generators of one position and move stack. Every step below reads
// the board through pos and writes the current ply's list in ms.
struct GenContext {
    Position& pos;
    MoveStack& ms;

    // Appends (s, t) with score at the side's write index, never beyond the last
    // slot of the ply: a position with more moves than a ply holds loses the
    // surplus instead of spilling into the next ply's list. Captures and
    // promotion pushes cannot fill a ply (at most 16 listed squares, at most 8
    // such moves from each), so their generation skips the test.
    template <Side S, Gen G>
    inline void Write(int s, int t, int score) {
        int& index = SideTraits<S>::MoveIndex(ms);
        if constexpr (G != Gen::Captures) {
            if (index >= ms.Ply * PlySlots + PlySlots) return;
        }
        ms.MoveFrom[index] = s;
        ms.MoveTo[index] = t;
        ms.MoveScore[index] = score;
        ++index;
    }

    // A target that carries the enemy flag: a king raises the flag and writes
    // nothing, anything else is a capture scored by attacker and victim.
    template <Side S, Gen G>
    inline void AddCapture(int s, int t) {
        using T = SideTraits<S>;
        if (t == T::EnemyKingSquare(pos)) {
            T::EnemyKingCapturable(ms) = 1;
            return;
        }
        Write<S, G>(s, t, CaptureScore[pos.Board[s]][pos.Board[t]]);
    }

    // The add-target step; returns true when a slider may go on beyond t.
    template <Side S>
    inline bool AddTarget(int s, int t) {
        const int c = pos.Board[t];
        if (c == Empty) {
            Write<S, Gen::All>(s, t, ms.HistoryTable[s][t]);
            return true;
        }
        if (c & SideTraits<S>::EnemyFlag) AddCapture<S, Gen::All>(s, t);
        return false;
    }

    template <Side S, Gen G, int N>
    void GenSlider(int s, const int (&steps)[N]) {
        for (int d : steps) {
            int t = s + d;
            if constexpr (G == Gen::All) {
                while (AddTarget<S>(s, t)) t += d;
            } else {
                while (pos.Board[t] == Empty) {
                    if constexpr (G == Gen::Quiets) Write<S, G>(s, t, ms.HistoryTable[s][t]);
                    t += d;
                }
                if constexpr (G == Gen::Captures) {
                    if (pos.Board[t] & SideTraits<S>::EnemyFlag) AddCapture<S, G>(s, t);
                }
            }
        }
    }

    template <Side S, Gen G>
    void GenStepper(int s, const int (&steps)[8]) {
        for (int d : steps) {
            const int t = s + d;
            if constexpr (G == Gen::All) {
                AddTarget<S>(s, t);
            } else if constexpr (G == Gen::Captures) {
                if (pos.Board[t] & SideTraits<S>::EnemyFlag) AddCapture<S, G>(s, t);
            } else {
                if (pos.Board[t] == Empty) Write<S, G>(s, t, ms.HistoryTable[s][t]);
            }
        }
    }

    template <Side S, Gen G>
    void GenPawn(int s) {
        using T = SideTraits<S>;
        constexpr bool own = S == Side::Own;
        constexpr int up = own ? 10 : -10;
        // Captures: the engine tries s+11 then s+9, the opponent s-9 then s-11.
        constexpr int capFirst = own ? 11 : -9;
        constexpr int capSecond = own ? 9 : -11;
        const bool onStartRank = own ? s <= OwnPawnLastStart : s >= OppPawnFirstStart;
        if constexpr (G != Gen::Quiets) {
            if (pos.Board[s + capFirst] & T::EnemyFlag) AddCapture<S, G>(s, s + capFirst);
            if (pos.Board[s + capSecond] & T::EnemyFlag) AddCapture<S, G>(s, s + capSecond);
        }
        // Only the engine refuses a double step that an enemy pawn beside the
        // target square could take en passant.
        auto doubleStepAllowed = [&] {
            if (pos.Board[s + 2 * up] != Empty) return false;
            if constexpr (own) {
                return pos.Board[s + 19] != OppPawn && pos.Board[s + 21] != OppPawn;
            } else {
                return true;
            }
        };
        if constexpr (G == Gen::All) {
            if (pos.Board[s + up] == Empty) {
                Write<S, G>(s, s + up, ms.HistoryTable[s][s + up]);
                if (onStartRank && doubleStepAllowed())
                    Write<S, G>(s, s + 2 * up, ms.HistoryTable[s][s + 2 * up]);
            }
        } else if constexpr (G == Gen::Captures) {
            const bool promotes = own ? s >= OwnPromotionFrom : s <= OppPromotionFrom;
            if (promotes && pos.Board[s + up] == Empty) Write<S, G>(s, s + up, PromotionPushScore);
        } else {
            const bool promotes = own ? s >= OwnPromotionFrom - 1 : s <= OppPromotionFrom + 1;
            if (promotes || pos.Board[s + up] != Empty) return;
            Write<S, G>(s, s + up, ms.HistoryTable[s][s + up]);
            if (onStartRank && doubleStepAllowed())
                Write<S, G>(s, s + 2 * up, ms.HistoryTable[s][s + 2 * up]);
        }
    }

    // Runs the generator of family G for the piece of side S on s; other codes
    // (the other side's pieces, Empty) generate nothing. Inlined into the list
    // walk, which runs it for every piece of a generation.
    template <Side S, Gen G>
    [[gnu::always_inline]] void GenPiece(int s) {
        using T = SideTraits<S>;
        switch (pos.Board[s]) {
        case T::Rook: GenSlider<S, G>(s, RookSteps); break;
        case T::Knight: GenStepper<S, G>(s, KnightSteps); break;
        case T::Bishop: GenSlider<S, G>(s, BishopSteps); break;
        case T::Queen: GenSlider<S, G>(s, QueenSteps); break;
        case T::King: GenStepper<S, G>(s, KingSteps); break;
        case T::Pawn: GenPawn<S, G>(s); break;
        default: break;
        }
    }

    // Walks the side's piece list once per square and leaves the write index at
    // the last slot written. Quiet generation never stops early.
    template <Side S, Gen G>
    void GenList() {
        using T = SideTraits<S>;
        T::EnemyKingCapturable(ms) = 0;
        T::MoveIndex(ms) = ms.Ply * PlySlots;
        const auto& list = T::PieceList(pos);
        const int end = T::ListEnd(pos);
        const std::uint32_t stamp = ms.NextVisitStamp();
        for (int i = 0; i < end; ++i) {
            const int s = list[i];
            if (ms.VisitMark[s] == stamp) continue;
            ms.VisitMark[s] = stamp;
            GenPiece<S, G>(s);
            if constexpr (G != Gen::Quiets) {
                if (T::EnemyKingCapturable(ms)) break;
            }
        }
        --T::MoveIndex(ms);
    }

    static bool ValidCell(int c) { return c >= 0 && c < BoardCells; }

    // True when one of the slots Ply*128 .. index-1 holds (from, to).
    bool ListedSinceBase(int index, int from, int to) {
        for (int i = ms.Ply * PlySlots; i < index; ++i)
            if (ms.MoveFrom[i] == from && ms.MoveTo[i] == to) return true;
        return false;
    }

    // 1 when the piece on from lists (from, to) among its moves of kind G.
    template <Side S, Gen G>
    int IsMove(int from, int to) {
        using T = SideTraits<S>;
        if (!ValidCell(from) || !ValidCell(to)) return 0;
        if (!(pos.Board[from] & T::Flag) || (pos.Board[to] & T::Flag)) return 0;
        T::MoveIndex(ms) = ms.Ply * PlySlots;
        T::EnemyKingCapturable(ms) = 0;
        GenPiece<S, G>(from);
        return ListedSinceBase(T::MoveIndex(ms), from, to);
    }

    template <Side S>
    int IsQuiet(int from, int to) {
        using T = SideTraits<S>;
        if (!ValidCell(from) || !ValidCell(to)) return 0;
        if (!(pos.Board[from] & T::Flag) || pos.Board[to] != Empty) return 0;
        T::MoveIndex(ms) = ms.Ply * PlySlots;
        T::EnemyKingCapturable(ms) = 0;
        GenPiece<S, Gen::Quiets>(from);
        return ListedSinceBase(T::MoveIndex(ms), from, to);
    }
};

}  // namespace

std::uint32_t MoveStack::NextVisitStamp() {
    if (++VisitStamp == 0) {
        VisitMark.fill(0);
        VisitStamp = 1;
    }
    return VisitStamp;
}

void ResetMoveStack(MoveStack& ms) {
    ms.Ply = 0;
    ms.MoveFrom.fill(0);
    ms.MoveTo.fill(0);
    ms.MoveScore.fill(0);
    ms.OwnMoveIndex = ms.OppMoveIndex = 0;
    ms.OwnKingCapturable = ms.OppKingCapturable = 0;
    ms.VisitMark.fill(0);
    ms.VisitStamp = 0;
    for (auto& row : ms.HistoryTable) row.fill(0);
    ms.LastAttacker.fill(0);
}

const std::array<std::array<int, 32>, 23> CaptureScore = [] {
    std::array<std::array<int, 32>, 23> table{};
    for (int a = 0; a < 6; ++a) {
        for (int v = 0; v < 6; ++v) {
            const int score =
                v == 5 ? KingCaptureScore : CaptureBase + VictimStep * v - AttackerPenalty[a];
            table[OwnKinds[a]][OppKinds[v]] = score;
            table[OppKinds[a]][OwnKinds[v]] = score;
        }
    }
    return table;
}();

void GenOwnMoves(Position& pos, MoveStack& ms) {
    GenContext{pos, ms}.GenList<Side::Own, Gen::All>();
}
void GenOppMoves(Position& pos, MoveStack& ms) {
    GenContext{pos, ms}.GenList<Side::Opp, Gen::All>();
}
void GenOwnCaptures(Position& pos, MoveStack& ms) {
    GenContext{pos, ms}.GenList<Side::Own, Gen::Captures>();
}
void GenOppCaptures(Position& pos, MoveStack& ms) {
    GenContext{pos, ms}.GenList<Side::Opp, Gen::Captures>();
}
void GenOwnQuiets(Position& pos, MoveStack& ms) {
    GenContext{pos, ms}.GenList<Side::Own, Gen::Quiets>();
}
void GenOppQuiets(Position& pos, MoveStack& ms) {
    GenContext{pos, ms}.GenList<Side::Opp, Gen::Quiets>();
}

int IsOwnMove(Position& pos, MoveStack& ms, int from, int to) {
    return GenContext{pos, ms}.IsMove<Side::Own, Gen::All>(from, to);
}
int IsOppMove(Position& pos, MoveStack& ms, int from, int to) {
    return GenContext{pos, ms}.IsMove<Side::Opp, Gen::All>(from, to);
}
int IsOwnCapture(Position& pos, MoveStack& ms, int from, int to) {
    return GenContext{pos, ms}.IsMove<Side::Own, Gen::Captures>(from, to);
}
int IsOppCapture(Position& pos, MoveStack& ms, int from, int to) {
    return GenContext{pos, ms}.IsMove<Side::Opp, Gen::Captures>(from, to);
}
int IsOwnQuiet(Position& pos, MoveStack& ms, int from, int to) {
    return GenContext{pos, ms}.IsQuiet<Side::Own>(from, to);
}
int IsOppQuiet(Position& pos, MoveStack& ms, int from, int to) {
    return GenContext{pos, ms}.IsQuiet<Side::Opp>(from, to);
}

int CanEngineCastle(Position& pos, MoveStack& ms, int code) {
    if (!IsEngineCastling(code)) return 0;
    const Castling c = CastlingOf(code);
    if (pos.Board[c.kingFrom] != OwnKing || pos.Board[c.rookFrom] != OwnRook) return 0;
    if (!IsCastlingPathEmpty(pos, code)) return 0;
    // The king's cell, the cell it crosses and its destination, in that
    // order. Each probe puts a king on the cell and asks whether an opponent
    // piece could capture it. Running GenOppCaptures one ply up would answer
    // the same through OwnKingCapturable (it raises the flag exactly when one
    // of its captures lands on OwnKingSquare); the attack test asks only that
    // question. The flag is left as the last probe's generation would leave
    // it.
    const int step = c.kingTo > c.kingFrom ? 1 : -1;
    for (int cell = c.kingFrom;; cell += step) {
        const bool placed = cell != c.kingFrom;
        if (placed) {
            pos.Board[cell] = OwnKing;
            pos.OwnKingSquare = cell;
        }
        ms.OwnKingCapturable = OppCanCapture(pos, cell);
        if (placed) {
            pos.Board[cell] = Empty;
            pos.OwnKingSquare = c.kingFrom;
        }
        if (ms.OwnKingCapturable) return 0;
        if (cell == c.kingTo) return 1;
    }
}

}  // namespace tess
