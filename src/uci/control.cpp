// The UCI front end's side of a running search.
//
// One thread, as in the console game: the search polls, and the control
// reads the input then.
#include "uci/control.hpp"

#include <vector>

#include "engine/wdl.hpp"
#include "uci/info.hpp"
#include "uci/reader.hpp"
#include "uci/words.hpp"

namespace tess::uci {

namespace {

// The root move being searched is shown once a search has run this long
// (milliseconds).
constexpr std::int64_t CurrentMoveAfter = 1000;

}  // namespace

UciControl::UciControl(Session& session, UciTimePolicy& time)
    : session_(session), input_(session.input, MaxLineChars, time) {}

void UciControl::Poll() {
    input_.Poll(session_.engine, session_.quit,
                [this](const std::string& line) { return HandleLine(line); });
}

void UciControl::Report(const EngineReport& report) {
    const bool chess960 = session_.options.Checked("UCI_Chess960");
    switch (report.kind) {
    case EngineReport::Kind::Iteration:
    case EngineReport::Kind::CutIteration:
        Send(InfoLine(report, chess960,
                      session_.options.Checked("UCI_ShowWDL")
                          ? std::optional(WdlMaterial(session_.game.chess.Current()))
                          : std::nullopt));
        break;
    case EngineReport::Kind::CurrentMove:
        if (report.ms < CurrentMoveAfter || report.moves.empty()) break;
        Send("info depth " + std::to_string(report.depth) + " currmove " +
             MoveWord(report.moves.front(), chess960) + " currmovenumber " +
             std::to_string(report.moveNumber));
        break;
    case EngineReport::Kind::Notice: Send("info string " + report.text); break;
    case EngineReport::Kind::PonderLimit: break;
    }
}

bool UciControl::HandleLine(const std::string& line) {
    const std::vector<std::string> words = Words(line);
    if (words.empty()) return false;
    const std::string& command = words[0];
    if (command == "isready") {
        Send("readyok");
        return false;
    }
    if (command == "stop") {
        stopped = true;
        return true;
    }
    if (command == "ponderhit") return session_.engine.PonderHit();
    if (command == "quit") {
        session_.quit = true;
        return true;
    }
    if (command == "position" || command == "go" || command == "ucinewgame" ||
        command == "setoption") {
        // Not meant to come during a search: the search ends and the loop
        // handles the command after the best move.
        session_.pending = line;
        session_.hasPending = true;
        return true;
    }
    return false;  // "uci", "debug", unknown words: nothing during a search
}

}  // namespace tess::uci
