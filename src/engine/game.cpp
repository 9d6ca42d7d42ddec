// The game a front end hands the engine.
#include "engine/request.hpp"

#include <algorithm>

namespace tess {

namespace {

// Positions a repetition may reach back over: the fifty-move rule's span.
constexpr std::size_t RepetitionReach = strong::FiftyMoveLimit;

}  // namespace

void ChessGame::Reset(const strong::Board& start) {
    start_ = start;
    current_ = start;
    moves_.clear();
    keys_.clear();
    history_.clear();
}

std::string ChessGame::SetUp(const std::string& fen) {
    strong::Board board;
    const std::string error = board.FromFen(fen);
    if (error.empty()) Reset(board);
    return error;
}

void ChessGame::ResetWithHistory(const std::vector<strong::Key>& earlier,
                                 const strong::Board& current) {
    Reset(current);
    history_ = earlier;
}

void ChessGame::Play(strong::Move m) {
    keys_.push_back(current_.HashKey());
    strong::Undo undo;
    current_.MakeMove(m, undo);
    moves_.push_back(m);
}

bool ChessGame::TakeBack(int count) {
    if (count < 0 || static_cast<std::size_t>(count) > moves_.size()) return false;
    std::vector<strong::Move> kept(moves_.begin(), moves_.end() - count);
    const std::vector<strong::Key> history = history_;
    Reset(start_);
    history_ = history;
    for (const strong::Move m : kept) Play(m);
    return true;
}

std::vector<strong::Key> ChessGame::EarlierKeys() const {
    std::vector<strong::Key> keys;
    const std::size_t total = history_.size() + keys_.size();
    const std::size_t begin = total > RepetitionReach ? total - RepetitionReach : 0;
    keys.reserve(total - begin);
    for (std::size_t i = begin; i < total; ++i)
        keys.push_back(i < history_.size() ? history_[i] : keys_[i - history_.size()]);
    return keys;
}

int ChessGame::Repetitions() const {
    const std::vector<strong::Key> earlier = EarlierKeys();
    return current_.RepetitionCount(earlier);
}

}  // namespace tess
