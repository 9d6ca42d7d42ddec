// The UCI front end: the command loop.
//
// One thread, as in the console game: the search polls (uci/control.cpp),
// and a command read during a search that is not meant for it ends the
// search and is handled here after the "bestmove" line.
#include "uci/session.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "uci/commands.hpp"
#include "uci/go.hpp"
#include "uci/info.hpp"
#include "uci/options.hpp"
#include "uci/reader.hpp"
#include "uci/state.hpp"
#include "uci/words.hpp"

namespace tess::uci {

namespace {

// Empty tables, fresh workers and the book's fresh life, as at the start
// of a game.
void NewGame(Session& s) {
    s.engine.NewGame();
    s.book.NewGame();
    s.game.Start();
}

void Handle(Session& s, const std::string& line) {
    const std::vector<std::string> words = Words(line);
    if (words.empty()) return;
    const std::string& command = words[0];
    if (command == "uci") {
        SendIdentity(s.options);
    } else if (command == "isready") {
        Send("readyok");
    } else if (command == "setoption") {
        SetOption(s, line);
    } else if (command == "ucinewgame") {
        NewGame(s);
    } else if (command == "position") {
        s.game.Set(line, LineTooLong(line), s.options.Checked("UCI_Chess960"));
    } else if (command == "go") {
        Go(s, line);
    } else if (command == "quit") {
        s.quit = true;
    } else if (command == "d" || command == "eval") {
        if (!s.game.valid)
            Send("info string no position to " + std::string(command == "d" ? "show" : "evaluate") +
                 ": " + s.game.why);
        else if (command == "d")
            SendBoard(s.game.chess.Current(), s.options.Checked("UCI_Chess960"));
        else
            SendEval(s.game.chess.Current(), s.engine);
    } else if (command == "bench") {
        SendBench();
    }
    // "stop" and "ponderhit" with no search running, "debug", "register" and
    // unknown commands: nothing.
}

}  // namespace

void RunSession(ByteReader& in, int depthCap, bool greet) {
    auto session = std::make_unique<Session>(in);
    Session& s = *session;
    s.depthCap = std::clamp(depthCap, 1, MaxSearchDepth);
    // The search chosen by default, and the book compiled afresh when its
    // file is named.
    s.options.Set(*s.options.Find("Search"), s.options.Find("Search")->defaultValue);
    s.options.Find("BookFile")->apply = [&s](Option&) {
        s.book.Files = CompileBooks(s.options, true);
        return OptionOutcome{};
    };
    NewGame(s);
    s.book.Files = CompileBooks(s.options, false);
    // The greeting answers the "uci" line that brought us here.
    if (greet) SendIdentity(s.options);
    std::string line;
    while (!s.quit) {
        if (s.hasPending) {
            line = s.pending;
            s.hasPending = false;
        } else if (!ReadLine(s.input, line)) {
            break;
        }
        Handle(s, line);
    }
}

int RunUci(ByteReader& in) {
    RunSession(in, MaxSearchDepth, true);
    return 0;
}

}  // namespace tess::uci
