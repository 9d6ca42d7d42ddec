// The xboard front end's side of a running search, and the commands that
// never wait for one to end.
#include "xboard/control.hpp"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "board/linetext.hpp"
#include "engine/frontend.hpp"
#include "xboard/command.hpp"
#include "xboard/output.hpp"

namespace tess::xboard {

namespace {

// A draw offer is taken when the engine's last score is this far below
// even (centipawns): the engine expects to lose.
constexpr int DrawAcceptScore = -286;
constexpr std::int32_t MsPerCentisecond = 10;
constexpr int CentisecondsToMs = 10;
// Book moves "bk" lists: the distinct moves of this many draws.
constexpr unsigned BookDraws = 48;

// Commands the loop handles: each may change the game, the colours or the
// modes a search was started with.
bool IsLoopCommand(const std::string& word) {
    static const std::set<std::string> loop = {
        "new",      "force", "go",     "playother", "white",    "black",
        "usermove", "undo",  "remove", "setboard",  "result",   "analyze",
        "exit",     "quit",  "memory", "edit",      "protover", "variant"};
    return loop.count(word) != 0 || IsMoveShape(word);
}

// The book moves of the current position, one per line, each after a tab,
// then an empty line.
void SendBookMoves(Session& s) {
    std::set<std::string> seen;
    if (s.options.Checked("OwnBook")) {
        for (const strong::Move m : BookMoves(s.book.Files, s.game.Current(), BookDraws))
            seen.insert(MoveWord(m, s.chess960));
    }
    if (seen.empty()) Send("\tno book move here");
    for (const std::string& text : seen) Send("\t" + text);
    Send("");
}

std::int64_t NumberOf(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

}  // namespace

bool HandleQuietCommand(Session& s, const std::string& line, bool searching) {
    const std::string word = CommandWord(line);
    const std::string arg = Argument(line);
    if (word.empty() || IsLoopCommand(word)) return word.empty();
    if (word == "ping") {
        Send("pong " + arg);
    } else if (word == "post") {
        s.post = true;
    } else if (word == "nopost") {
        s.post = false;
    } else if (word == "hard") {
        s.ponder = true;
    } else if (word == "easy") {
        s.ponder = false;
    } else if (word == "time") {
        s.clock.ownMs = std::max<std::int64_t>(NumberOf(arg), 0) * CentisecondsToMs;
    } else if (word == "otim") {
        s.clock.opponentMs = std::max<std::int64_t>(NumberOf(arg), 0) * CentisecondsToMs;
    } else if (word == "level") {
        if (!s.clock.SetLevel(arg.c_str())) Send("Error (bad level): " + line);
    } else if (word == "st") {
        s.clock.SetMoveTime(arg.c_str());
    } else if (word == "sd") {
        const std::int64_t depth = NumberOf(arg);
        if (depth > 0)
            s.maxDepth = static_cast<int>(std::min<std::int64_t>(depth, MaxSearchDepth));
    } else if (word == "hint") {
        if (!s.expectedReply.empty()) Send("Hint: " + s.expectedReply);
    } else if (word == "bk") {
        SendBookMoves(s);
    } else if (word == "draw") {
        const bool losing = s.lastScore.mate ? s.lastScore.value <= 0
                                             : s.lastScore.value <= DrawAcceptScore;
        if (s.engineColor != NoColor && s.lastDepth > 0 && losing)
            Send("offer draw");
    } else if (word == ".") {
        if (s.analyzing) {
            const std::int32_t cs = (SteadyMilliseconds() - s.searchStart) / MsPerCentisecond;
            const std::int64_t nodes = searching ? s.engine.Nodes() : s.lastNodes;
            const int moves = LegalMoveCount(s.game.Current());
            Send("stat01: " + std::to_string(cs) + " " + std::to_string(nodes) + " " +
                 std::to_string(s.lastDepth) + " 0 " + std::to_string(moves));
        }
    } else if (word == "option") {
        // "option NAME=VALUE" for the options the engine announces.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
        Option* option = s.options.FindXboard(name);
        if (option == nullptr) {
            Send("Error (unknown option): " + line);
        } else {
            // xboard writes a check's value as 1 or 0.
            if (option->kind == OptionKind::Check && (value == "1" || value == "0"))
                value = value == "1" ? "true" : "false";
            const OptionOutcome outcome = s.options.Set(*option, value);
            if (outcome.refused)
                Send("Error (" + outcome.message + "): " + line);
            else if (!outcome.message.empty())
                Send("# " + outcome.message);
        }
    } else if (word == "cores") {
        // Taken up when the next search starts.
        s.cores = static_cast<int>(
            std::clamp<std::int64_t>(NumberOf(arg), MinSearchThreads, MaxSearchThreads));
    } else if (word == "xboard" || word == "accepted" || word == "rejected" || word == "random" ||
               word == "name" || word == "rating" || word == "computer" || word == "ics" ||
               word == "egtpath") {
        // Nothing to do: no opponent model, no tables.
    } else {
        Send("Error (unknown command): " + line);
    }
    return true;
}

XboardControl::XboardControl(Session& session, SearchKind kind, int engineColor,
                             XboardTimePolicy& time)
    : session_(session),
      kind_(kind),
      engineColor_(engineColor),
      time_(time),
      input_(session.input, MaxCommandChars, time) {}

void XboardControl::Poll() {
    input_.Poll(session_.engine, session_.quit,
                [this](const std::string& line) { return HandleLine(line); });
}

void XboardControl::Report(const EngineReport& report) {
    Session& s = session_;
    switch (report.kind) {
    case EngineReport::Kind::Iteration:
        s.lastScore = report.score;
        s.lastDepth = report.depth;
        s.lastNodes = report.nodes;
        if (kind_ == SearchKind::Analysis && !report.moves.empty())
            s.expectedReply = MoveWord(report.moves.front(), s.chess960);
        break;
    case EngineReport::Kind::CutIteration:
        // Only a move that is played: not after a command took its place.
        if (kind_ != SearchKind::Move || interrupted || s.quit) return;
        break;
    case EngineReport::Kind::Notice:
        if (!noticed_) Send("# " + report.text);
        noticed_ = true;
        return;
    case EngineReport::Kind::CurrentMove:
    case EngineReport::Kind::PonderLimit: return;
    }
    if (s.post) {
        const std::int64_t ms = std::max<std::int32_t>(time_.Elapsed(), 0);
        Send(ThinkingLine(report.depth, report.score, ms, report.nodes, report.moves, s.chess960));
    }
}

bool XboardControl::HandleLine(const std::string& line) {
    Session& s = session_;
    const std::string word = CommandWord(line);
    const bool ownMove = kind_ == SearchKind::Move || ponderHit;
    if (word == "ping" && ownMove) {
        // Answered after the move, as the protocol asks.
        s.pending.push_back(line);
        return false;
    }
    if (word == "?") {
        moveNow = ownMove;
        return ownMove;
    }
    if (kind_ == SearchKind::Ponder && !ponderHit) {
        const std::string move = MoveOfLine(line);
        if (!move.empty() && s.game.MoveOf(move, s.chess960) == predicted &&
            s.game.Play(move, s.chess960)) {
            ponderHit = true;
            time_.SetBudget(s.clock.Budget(s.game.MovesOf(engineColor_)));
            if (!searchRunning) return true;
            return s.engine.PonderHit();
        }
    }
    if (HandleQuietCommand(s, line, searchRunning)) {
        if (word == "easy" && kind_ == SearchKind::Ponder && !ponderHit) {
            interrupted = true;
            return true;
        }
        return false;
    }
    if (word == "quit") {
        s.quit = true;
        return true;
    }
    s.pending.push_back(line);
    interrupted = true;
    return true;
}

}  // namespace tess::xboard
