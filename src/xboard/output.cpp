// What the xboard front end prints.
#include "xboard/output.hpp"

#include <algorithm>
#include <cstdio>

#include "board/gamemove.hpp"
#include "engine/frontend.hpp"
#include "search/state.hpp"

namespace tess::xboard {

namespace {

// The protocol's mate scores: this plus the moves to the mate.
constexpr int MateBase = 100000;
constexpr int MillisecondsPerCentisecond = 10;

}  // namespace

void Send(const std::string& line) { SendLine(line); }

// ShowScore gives a mate as a signed count of moves, and the base is added with the same sign to
// set it apart from centipawns: 3 becomes 100003 and -3 becomes -100003.
int ProtocolScore(int score) {
    const ShownScore shown = ShowScore(score);
    if (!shown.mate) return shown.value;
    return shown.value > 0 ? MateBase + shown.value : -MateBase + shown.value;
}

// The time is cut to whole centiseconds, so 1239 ms prints as 123. When no moves can be shown, no
// blank is added and the text ends with the node count.
std::string ThinkingLine(const Position& root, int depth, int score, std::int64_t ms,
                         std::int64_t nodes, const std::vector<Move>& line) {
    const int count = static_cast<int>(std::min<std::size_t>(line.size(), MaxPVMoves));
    std::string text = std::to_string(depth) + " " + std::to_string(ProtocolScore(score)) + " " +
                       std::to_string(ms / MillisecondsPerCentisecond) + " " +
                       std::to_string(nodes);
    const std::string moves = LineTextOf(root, line.data(), count);
    if (!moves.empty()) text += " " + moves;
    return text;
}

}  // namespace tess::xboard
