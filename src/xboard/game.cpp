// The game of the xboard front end.
#include "xboard/game.hpp"

#include <algorithm>

#include "board/attack.hpp"
#include "board/fen.hpp"
#include "board/gamemove.hpp"
#include "board/gamerules.hpp"

namespace tess::xboard {

namespace {

constexpr const char* InitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Half-moves without a capture or a pawn move that draw the game.
constexpr int FiftyMoveHalfmoves = 100;
// The same position this often with the same side to move draws it.
constexpr int RepetitionsThatDraw = 3;

// The same position for the repetition rule: pieces, side to move, castling
// rights and en-passant square.
bool SamePosition(const Position& a, const Position& b) {
    return a.EngineColor == b.EngineColor && a.Board == b.Board &&
           a.CastlingRights == b.CastlingRights && a.EnPassantCell == b.EnPassantCell;
}

// True when neither side can ever mate: bare kings, a single knight or
// bishop, or bishops all on squares of one colour.
bool InsufficientMaterial(const Position& pos) {
    int minors = 0, knights = 0;
    bool bishopColour[2] = {false, false};
    for (int cell = FirstPlayingCell; cell <= LastPlayingCell; ++cell) {
        const int code = pos.Board[cell];
        if (code == Empty || code == OffBoard) continue;
        switch (code) {
        case OwnKing:
        case OppKing: break;
        case OwnKnight:
        case OppKnight:
            ++minors;
            ++knights;
            break;
        case OwnBishop:
        case OppBishop:
            ++minors;
            // Cell 10 * (rank + 2) + file + 1: the square's colour is the
            // parity of rank + file, the same with the board turned.
            bishopColour[(cell / 10 + cell % 10 + 1) % 2] = true;
            break;
        default: return false;  // a pawn, rook or queen
        }
    }
    if (minors <= 1) return true;
    return knights == 0 && !(bishopColour[0] && bishopColour[1]);
}

}  // namespace

void Game::Start() {
    Position start;
    SetUpGameFromFen(start, InitialFen);
    positions_.assign(1, start);
}

std::string Game::SetUp(const std::string& fen) {
    Position pos;
    const std::string error = SetUpGameFromFen(pos, fen);
    if (error.empty()) positions_.assign(1, pos);
    return error;
}

bool Game::Play(const std::string& text) {
    Position next = Current();
    if (!PlayMoveText(next, text)) return false;
    positions_.push_back(next);
    return true;
}

bool Game::TakeBack(int count) {
    if (MovesPlayed() < count) return false;
    positions_.resize(positions_.size() - count);
    return true;
}

int Game::MovesOf(int color) const {
    const int plies = MovesPlayed();
    // The first position's mover made moves 1, 3, 5, ... of the game here.
    return positions_.front().EngineColor == color ? (plies + 1) / 2 : plies / 2;
}

void Game::FillHistory(GameHistory& history) const { FillRepetitions(positions_, history); }

std::string Game::Ending() const {
    const Position& pos = Current();
    const bool whiteToMove = pos.EngineColor == 1;
    if (LegalMoves(pos).empty()) {
        Position probe = pos;
        if (OppCanCapture(probe, probe.OwnKingSquare))
            return whiteToMove ? "0-1 {Black mates}" : "1-0 {White mates}";
        return "1/2-1/2 {Stalemate}";
    }
    if (InsufficientMaterial(pos)) return "1/2-1/2 {Insufficient material}";
    if (pos.HalfmoveClock >= FiftyMoveHalfmoves) return "1/2-1/2 {Draw by fifty move rule}";
    // Only positions since the last capture or pawn move can be the same.
    const int last = MovesPlayed();
    const int first = std::max(0, last - pos.HalfmoveClock);
    int seen = 0;
    for (int k = last; k >= first; k -= 2) {
        if (SamePosition(positions_[k], pos)) ++seen;
    }
    if (seen >= RepetitionsThatDraw) return "1/2-1/2 {Draw by repetition}";
    return "";
}

}  // namespace tess::xboard
