// "go" and "bestmove".
#include "uci/go.hpp"

#include <algorithm>
#include <vector>

#include "engine/engine.hpp"
#include "engine/frontend.hpp"
#include "engine/request.hpp"
#include "engine/options.hpp"
#include "strong/movegen.hpp"
#include "uci/clock.hpp"
#include "uci/commands.hpp"
#include "uci/control.hpp"
#include "uci/info.hpp"
#include "uci/reader.hpp"
#include "uci/words.hpp"

namespace tess::uci {

namespace {

// Reads "go" into limits and the root moves it allows ("searchmoves",
// each a legal move of root; the list stops at the first word that is not).
void ReadGo(const std::vector<std::string>& words, const strong::Board& root, bool chess960,
            GoLimits& g, std::vector<strong::Move>& allowed) {
    g = GoLimits{};
    allowed.clear();
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        std::int64_t v = 0;
        const bool number = i + 1 < words.size() && ReadNumber(words[i + 1], v);
        if (w == "infinite") {
            g.infinite = true;
        } else if (w == "ponder") {
            g.ponder = true;
        } else if (w == "searchmoves") {
            while (i + 1 < words.size()) {
                const strong::Move m = ReadMoveWord(root, words[i + 1], chess960);
                if (!m) break;
                if (std::find(allowed.begin(), allowed.end(), m) == allowed.end())
                    allowed.push_back(m);
                ++i;
            }
        } else if (number) {
            if (w == "wtime")
                g.whiteTime = std::max<std::int64_t>(v, 0);
            else if (w == "btime")
                g.blackTime = std::max<std::int64_t>(v, 0);
            else if (w == "winc")
                g.whiteIncrement = v;
            else if (w == "binc")
                g.blackIncrement = v;
            else if (w == "movestogo")
                g.movesToGo = static_cast<int>(std::clamp<std::int64_t>(v, 0, 1000));
            else if (w == "movetime")
                g.moveTime = std::max<std::int64_t>(v, 0);
            else if (w == "depth")
                g.depth = static_cast<int>(std::clamp<std::int64_t>(v, 1, MaxSearchDepth));
            else if (w == "nodes")
                g.nodes = std::max<std::int64_t>(v, 1);
            else if (w == "mate")
                g.mate = static_cast<int>(std::clamp<std::int64_t>(v, 1, MaxSearchDepth));
            else
                continue;
            ++i;
        }
    }
}

// Blocks until "stop", "ponderhit", "quit", another command for the loop, or
// the end of input: a search that must not end on its own has ended.
void WaitForStop(Session& s, UciControl& control, bool& pondering) {
    std::string line;
    while (!s.quit && !s.hasPending) {
        if (!ReadLine(s.input, line)) {
            s.quit = true;
            return;
        }
        const std::vector<std::string> words = Words(line);
        if (!words.empty() && words[0] == "ponderhit" && pondering) {
            pondering = false;
            return;  // the move's search has already reached its end
        }
        if (control.HandleLine(line)) return;
    }
}

// The "bestmove" line (with "ponder" when asked for and known).
std::string BestMoveLine(const Session& s, const strong::Board& root,
                         const std::vector<strong::Move>& allowed, const EngineResult& result) {
    const bool chess960 = s.options.Checked("UCI_Chess960");
    strong::Move best = result.best;
    if (!best || !strong::IsLegal(root, best)) {
        // The search always leaves a move when there is one; should it not,
        // any allowed legal move is better than none.
        strong::MoveList legal;
        strong::GenerateMoves(root, legal);
        best = !allowed.empty() ? allowed.front() : legal.size() > 0 ? legal[0] : strong::Move();
    }
    if (!best) return "bestmove 0000";
    std::string line = "bestmove " + MoveWord(best, chess960);
    if (s.options.Checked("Ponder") && result.depth > 0 && result.reply && best == result.best) {
        strong::Board after = root;
        strong::Undo undo;
        after.MakeMove(best, undo);
        if (strong::IsLegal(after, result.reply))
            line += " ponder " + MoveWord(result.reply, chess960);
    }
    return line;
}

}  // namespace

void Go(Session& s, const std::string& line) {
    if (!s.game.valid) {
        Send("info string no position to search: " + s.game.why);
        Send("bestmove 0000");
        return;
    }
    const strong::Board& root = s.game.chess.Current();
    const std::vector<std::string> words = Words(line);
    if (words.size() >= 2 && words[1] == "perft") {
        std::int64_t depth = 0;
        if (words.size() < 3 || !ReadNumber(words[2], depth) || depth < 1) {
            Send("info string go perft needs a depth of 1 to " + std::to_string(MaxPerftDepth));
            return;
        }
        SendPerft(root, static_cast<int>(std::min<std::int64_t>(depth, MaxPerftDepth)),
                  s.options.Checked("UCI_Chess960"));
        return;
    }
    GoLimits g;
    std::vector<strong::Move> searchMoves;
    ReadGo(words, root, s.options.Checked("UCI_Chess960"), g, searchMoves);

    UciTimePolicy time(
        BudgetFor(g, root.SideToMove() == strong::White, s.options.Number("Move Overhead")));
    UciControl control(s, time);

    EngineRequest request;
    request.game = &s.game.chess;
    request.depth = std::min(g.depth > 0 ? g.depth : MaxSearchDepth, s.depthCap);
    request.nodes = g.nodes;
    request.mate = g.mate;
    request.mode = g.ponder ? SearchMode::Ponder : SearchMode::Move;
    request.time = &time;
    request.control = &control;
    request.book = !s.options.Checked("OwnBook") || g.infinite ? nullptr : &s.book;
    request.rootMoves = searchMoves;
    ApplyStrength(s.options, s.engine);
    const EngineResult result = s.engine.Go(request);

    // "infinite" and "ponder" searches end only when told.
    bool pondering = g.ponder && !result.ponderHit;
    if ((g.infinite || pondering) && !control.stopped && !s.quit && !s.hasPending)
        WaitForStop(s, control, pondering);
    Send(BestMoveLine(s, root, searchMoves, result));
}

}  // namespace tess::uci
