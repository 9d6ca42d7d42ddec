// What the UCI front end prints.
#include "uci/info.hpp"

#include <algorithm>

#include "engine/frontend.hpp"
#include "engine/wdl.hpp"

namespace tess::uci {

void Send(const std::string& line) { SendLine(line); }

std::string ScoreText(const EngineScore& score) {
    return (score.mate ? "mate " : "cp ") + std::to_string(score.value);
}

std::string InfoLine(const EngineReport& report, bool chess960, std::optional<int> wdlMaterial) {
    const std::int64_t nps = report.nodes * 1000 / std::max<std::int64_t>(report.ms, 1);
    const std::string pv = LineWords(report.moves, MaxShownMoves, chess960);
    std::string text = "info depth " + std::to_string(report.depth) + " seldepth " +
                       std::to_string(std::max(report.seldepth, report.depth));
    if (report.lines > 1) text += " multipv " + std::to_string(report.line);
    text += " score " + ScoreText(report.score);
    if (wdlMaterial) {
        const Wdl wdl = WdlOf(report.score, *wdlMaterial);
        text += " wdl " + std::to_string(wdl.win) + " " + std::to_string(wdl.draw) + " " +
                std::to_string(wdl.loss);
    }
    if (report.lowerBound) text += " lowerbound";
    text += " time " + std::to_string(report.ms) + " nodes " + std::to_string(report.nodes) +
            " nps " + std::to_string(nps) + " hashfull " + std::to_string(report.hashfull);
    if (!pv.empty()) text += " pv " + pv;
    return text;
}

}  // namespace tess::uci
