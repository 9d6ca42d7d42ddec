// What the UCI front end prints.
#include "uci/info.hpp"

#include <algorithm>
#include <cstdio>

#include "board/gamemove.hpp"
#include "engine/frontend.hpp"
#include "eval/tables.hpp"
#include "search/margins.hpp"
#include "search/state.hpp"

namespace tess::uci {

void Send(const std::string& line) { SendLine(line); }

std::string ScoreText(int score) {
    const ShownScore shown = ShowScore(score);
    return (shown.mate ? "mate " : "cp ") + std::to_string(shown.value);
}

std::string InfoLine(const Position& root, const SearchReport& report) {
    const std::int64_t nps = report.nodes * 1000 / std::max<std::int64_t>(report.ms, 1);
    const int moves = static_cast<int>(std::min<std::size_t>(report.moves.size(), MaxPVMoves));
    const std::string pv = LineTextOf(root, report.moves.data(), moves);
    std::string text = "info depth " + std::to_string(report.depth) + " seldepth " +
                       std::to_string(std::max(report.seldepth, report.depth));
    if (report.lines > 1) text += " multipv " + std::to_string(report.line);
    text += " score " + ScoreText(report.score);
    if (report.lowerBound) text += " lowerbound";
    text += " time " + std::to_string(report.ms) + " nodes " + std::to_string(report.nodes) +
            " nps " + std::to_string(nps) + " hashfull " + std::to_string(report.hashfull);
    if (!pv.empty()) text += " pv " + pv;
    return text;
}

}  // namespace tess::uci
