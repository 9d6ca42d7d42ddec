#include "strong/perft.hpp"

#include "strong/movegen.hpp"

namespace tess::strong {

namespace {

// The leaves below board; at depth 1 the legal moves are counted, not made.
std::uint64_t CountLeaves(Board& board, int depth) {
    MoveList list;
    GenerateMoves(board, list);
    if (depth == 1) return static_cast<std::uint64_t>(list.size());
    std::uint64_t leaves = 0;
    for (const Move m : list) {
        Undo undo;
        board.MakeMove(m, undo);
        leaves += CountLeaves(board, depth - 1);
        board.UnmakeMove(m, undo);
    }
    return leaves;
}

}  // namespace

std::uint64_t Perft(const Board& board, int depth) {
    if (depth <= 0) return 1;
    Board work = board;
    return CountLeaves(work, depth);
}

std::vector<std::pair<Move, std::uint64_t>> Divide(const Board& board, int depth) {
    std::vector<std::pair<Move, std::uint64_t>> split;
    if (depth <= 0) return split;
    Board work = board;
    MoveList list;
    GenerateMoves(work, list);
    for (const Move m : list) {
        Undo undo;
        work.MakeMove(m, undo);
        split.emplace_back(m, Perft(work, depth - 1));
        work.UnmakeMove(m, undo);
    }
    return split;
}

}  // namespace tess::strong
