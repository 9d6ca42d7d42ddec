// What the xboard front end prints.
#include "xboard/output.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/frontend.hpp"

namespace tess::xboard {

namespace {

// The protocol's mate scores: this plus the moves to the mate.
constexpr int MateBase = 100000;
constexpr int MillisecondsPerCentisecond = 10;

}  // namespace

void Send(const std::string& line) { SendLine(line); }

int ProtocolScore(const EngineScore& shown) {
    if (!shown.mate) return shown.value;
    return shown.value > 0 ? MateBase + shown.value : -MateBase + shown.value;
}

std::string ThinkingLine(int depth, const EngineScore& score, std::int64_t ms, std::int64_t nodes,
                         const std::vector<strong::Move>& line, bool chess960) {
    std::string text = std::to_string(depth) + " " + std::to_string(ProtocolScore(score)) + " " +
                       std::to_string(ms / MillisecondsPerCentisecond) + " " +
                       std::to_string(nodes);
    const std::string moves = LineWords(line, MaxShownMoves, chess960);
    if (!moves.empty()) text += " " + moves;
    return text;
}

}  // namespace tess::xboard
