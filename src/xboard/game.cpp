// The game of the xboard front end.
#include "xboard/game.hpp"

#include "engine/frontend.hpp"
#include "strong/movegen.hpp"

namespace tess::xboard {

namespace {

// The same position this often with the same side to move draws it.
constexpr int RepetitionsThatDraw = 3;

}  // namespace

void Game::Start() { chess_.Reset(strong::Board()); }

std::string Game::SetUp(const std::string& fen) { return chess_.SetUp(fen); }

strong::Move Game::MoveOf(const std::string& text, bool chess960) const {
    return ReadMoveWord(Current(), text, chess960);
}

bool Game::Play(const std::string& text, bool chess960) {
    const strong::Move m = MoveOf(text, chess960);
    if (!m) return false;
    chess_.Play(m);
    return true;
}

int Game::MovesOf(int color) const {
    const int plies = MovesPlayed();
    // The first position's mover made moves 1, 3, 5, ... of the game here.
    const int first = chess_.Start().SideToMove() == strong::White ? 1 : 2;
    return first == color ? (plies + 1) / 2 : plies / 2;
}

std::string Game::Ending() const {
    const strong::Board& pos = Current();
    const bool whiteToMove = pos.SideToMove() == strong::White;
    strong::MoveList legal;
    strong::GenerateMoves(pos, legal);
    if (legal.size() == 0) {
        if (pos.InCheck()) return whiteToMove ? "0-1 {Black mates}" : "1-0 {White mates}";
        return "1/2-1/2 {Stalemate}";
    }
    if (pos.InsufficientMaterial()) return "1/2-1/2 {Insufficient material}";
    if (pos.FiftyMoveRuleReached()) return "1/2-1/2 {Draw by fifty move rule}";
    if (chess_.Repetitions() + 1 >= RepetitionsThatDraw) return "1/2-1/2 {Draw by repetition}";
    return "";
}

}  // namespace tess::xboard
