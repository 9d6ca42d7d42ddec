// Material values, square distances, the constant positional tables and the
// preparation of piece values and the endgame flag before each search.
#include "eval/tables.hpp"

#include <cstdlib>

#include "board/board.hpp"

namespace tess {

namespace {

constexpr int BoardRanks = 8;
constexpr int BoardFiles = 8;

// Material at start-up by piece code. The engine's king counts twice the
// opponent's; PrepareMaterialValues cancels the difference.
constexpr int RookValue = 685;
constexpr int KnightValue = 425;
constexpr int BishopValue = 435;
constexpr int QueenValue = 1240;
constexpr int OwnKingValue = 20000;
constexpr int OppKingValue = 10000;

// Exchange values (a pawn is 100).
constexpr int RookExchange = 500;
constexpr int MinorExchange = 300;
constexpr int QueenExchange = 900;
constexpr int PawnExchange = 100;
constexpr int OwnKingExchange = 20000;
constexpr int OppKingExchange = 10000;

// Each side's material without its king, plus 1: the king values less one.
constexpr int OwnKingOffset = OwnKingValue - 1;
constexpr int OppKingOffset = OppKingValue - 1;

// KingProximity = ProximityScale * (ProximityRadius - file - rank distance).
constexpr int ProximityScale = 12;
constexpr int ProximityRadius = 5;

// Endgame: no side keeps more than this many rooks, knights and bishops
// together, and not both sides keep a queen.
constexpr int EndgameMaxPieces = 2;

// Square of a rank (1-8, from the engine's back rank) and file (1-8).
constexpr int SquareOf(int rank, int file) { return 10 * (rank + 1) + file; }
// The same square seen from the other end: rank r becomes rank 9 - r.
constexpr int TurnRanks(int sq) { return 10 * (11 - sq / 10) + sq % 10; }

// Knight placement for the engine, rank 8 first, files 1 to 8.
constexpr int KnightRows[BoardRanks][BoardFiles] = {
    {-96, -64, -32, 0, 0, -32, -64, -96},           // rank 8
    {-64, -32, 0, 32, 32, 0, -32, -64},             // rank 7
    {-32, 0, 32, 64, 64, 32, 0, -32},               // rank 6
    {0, 32, 64, 96, 96, 64, 32, 0},                 // rank 5
    {0, 32, 64, 96, 96, 64, 32, 0},                 // rank 4
    {-32, 0, 32, 64, 64, 32, 0, -32},               // rank 3
    {-64, -32, 0, 32, 32, 0, -32, -64},             // rank 2
    {-190, -158, -126, -94, -94, -126, -158, -190}  // rank 1
};

constexpr std::array<int, 100> MakeOwnKnightSquare() {
    std::array<int, 100> t{};
    for (int rank = 1; rank <= BoardRanks; ++rank)
        for (int file = 1; file <= BoardFiles; ++file)
            t[SquareOf(rank, file)] = KnightRows[BoardRanks - rank][file - 1];
    return t;
}

// Outposts for the engine: weight 1 on rank 4 and 2 on ranks 5 and 6, files
// 2 to 7.
constexpr std::array<int, 100> MakeOwnOutpost() {
    std::array<int, 100> t{};
    for (int file = 2; file <= 7; ++file) {
        t[SquareOf(4, file)] = 1;
        t[SquareOf(5, file)] = 2;
        t[SquareOf(6, file)] = 2;
    }
    return t;
}

// The opponent's table of an engine table: the board turned between ranks.
constexpr std::array<int, 100> TurnTable(const std::array<int, 100>& own) {
    std::array<int, 100> t{};
    for (int rank = 1; rank <= BoardRanks; ++rank)
        for (int file = 1; file <= BoardFiles; ++file)
            t[SquareOf(rank, file)] = own[TurnRanks(SquareOf(rank, file))];
    return t;
}

}  // namespace

// Knight placement by square (engine; opponent with the ranks turned over).
const std::array<int, 100> OwnKnightSquare = MakeOwnKnightSquare();
const std::array<int, 100> OppKnightSquare = TurnTable(MakeOwnKnightSquare());
// Outpost weight by square, multiplied by a per-piece factor when no enemy
// pawn can chase the piece away.
const std::array<int, 100> OwnOutpost = MakeOwnOutpost();
const std::array<int, 100> OppOutpost = TurnTable(MakeOwnOutpost());
// Mobility bonus by the number of squares a bishop (0-13) or rook (0-14) reaches.
const std::array<int, 14> BishopMobility = {-300, -240, -180, -120, -60, -20, 10,
                                            20,   30,   40,   50,   50,  50,  50};
const std::array<int, 15> RookMobility = {-90, -50, -20, 0,  10, 20, 30, 40,
                                          40,  40,  40,  40, 40, 40, 40};

const std::array<int, 32> StartPieceValue = [] {
    std::array<int, 32> v{};
    v[OwnRook] = v[OppRook] = RookValue;
    v[OwnKnight] = v[OppKnight] = KnightValue;
    v[OwnBishop] = v[OppBishop] = BishopValue;
    v[OwnQueen] = v[OppQueen] = QueenValue;
    v[OwnPawn] = v[OppPawn] = PawnValue;
    v[OwnKing] = OwnKingValue;
    v[OppKing] = OppKingValue;
    return v;
}();

const std::array<int, 32> ExchangeValue = [] {
    std::array<int, 32> v{};
    v[OwnRook] = v[OppRook] = RookExchange;
    v[OwnKnight] = v[OppKnight] = MinorExchange;
    v[OwnBishop] = v[OppBishop] = MinorExchange;
    v[OwnQueen] = v[OppQueen] = QueenExchange;
    v[OwnPawn] = v[OppPawn] = PawnExchange;
    v[OwnKing] = OwnKingExchange;
    v[OppKing] = OppKingExchange;
    return v;
}();

namespace {

// The rank distances (Rank), file distances (File) and king proximity of
// squares 21-98.
enum class Distance { Rank, File, Proximity };
std::array<std::array<int, 99>, 99> DistanceTable(Distance kind) {
    std::array<std::array<int, 99>, 99> t{};
    for (int a = FirstPlayingCell; a <= LastPlayingCell; ++a) {
        for (int b = FirstPlayingCell; b <= LastPlayingCell; ++b) {
            const int rank = std::abs(a / 10 - b / 10);
            const int file = std::abs(a % 10 - b % 10);
            t[a][b] = kind == Distance::Rank   ? rank
                      : kind == Distance::File ? file
                                               : ProximityScale * (ProximityRadius - file - rank);
        }
    }
    return t;
}

}  // namespace

const std::array<std::array<int, 99>, 99> RankDistance = DistanceTable(Distance::Rank);
const std::array<std::array<int, 99>, 99> FileDistance = DistanceTable(Distance::File);
const std::array<std::array<int, 99>, 99> KingProximity = DistanceTable(Distance::Proximity);

// Scales the opponent's values (not its pawn) a quarter of the way towards
// value * own material / opponent material; returns the balance.
int PrepareMaterialValues(const Position& pos, std::array<int, 32>& pieceValue) {
    pieceValue[OppPawn] = PawnValue;
    pieceValue[OppRook] = RookValue;
    pieceValue[OppKnight] = KnightValue;
    pieceValue[OppBishop] = BishopValue;
    pieceValue[OppQueen] = QueenValue;
    pieceValue[OppKing] = OppKingValue;

    int own = 0;
    int opp = 0;
    // The walk takes one cell past the playing area; that frame cell adds
    // nothing.
    for (int sq = FirstPlayingCell; sq <= LastPlayingCell + 1; ++sq) {
        const int code = pos.Board[sq];
        if (IsOwn(code)) own += pieceValue[code];
        if (IsOpp(code)) opp += pieceValue[code];
    }
    const int ownM = own - OwnKingOffset;
    const int oppM = opp - OppKingOffset;

    // Without the opponent's king the ratio means nothing (and oppM may be
    // 0): keep the start-up values rather than divide by it.
    if (oppM > 0) {
        for (int code = OppRook; code <= OppKing; ++code) {
            const int v = pieceValue[code];
            const int scaled = ownM * v / oppM;
            const int halfway = (scaled + v) / 2;
            pieceValue[code] = (halfway + v) / 2;
        }
    }
    return ownM - oppM;
}

// EndgameFlag is 1 unless both sides keep a queen or either side keeps more
// than two rooks, knights and bishops together.
int EndgameFlagOf(const Position& pos) {
    int ownQueens = 0;
    int oppQueens = 0;
    int ownPieces = 0;
    int oppPieces = 0;
    for (int sq = FirstPlayingCell; sq <= LastPlayingCell; ++sq) {
        switch (pos.Board[sq]) {
        case OwnQueen: ++ownQueens; break;
        case OppQueen: ++oppQueens; break;
        case OwnRook:
        case OwnKnight:
        case OwnBishop: ++ownPieces; break;
        case OppRook:
        case OppKnight:
        case OppBishop: ++oppPieces; break;
        default: break;
        }
    }
    const bool bothQueens = ownQueens > 0 && oppQueens > 0;
    return (bothQueens || ownPieces > EndgameMaxPieces || oppPieces > EndgameMaxPieces) ? 0 : 1;
}

}  // namespace tess
