// "go" and "bestmove".
#include "uci/go.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "board/gamemove.hpp"
#include "board/gamerules.hpp"
#include "board/history.hpp"
#include "engine/engine.hpp"
#include "search/limits.hpp"
#include "search/strength.hpp"
#include "uci/clock.hpp"
#include "uci/control.hpp"
#include "uci/info.hpp"
#include "uci/reader.hpp"
#include "uci/words.hpp"

namespace tess::uci {

namespace {

// Reads "go" into limits and the root moves it allows ("searchmoves",
// each a legal move of root; the list stops at the first word that is not).
void ReadGo(const std::vector<std::string>& words, const Position& root, GoLimits& g,
            std::vector<Move>& allowed) {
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
            Move m;
            while (i + 1 < words.size() && IsLegalMoveText(root, words[i + 1], &m)) {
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
            else
                continue;
            ++i;
        }
    }
}

// The root moves of a search: the "searchmoves" when given, else those the
// game's castling rights allow.
std::vector<Move> RootMoves(const Position& root, const std::vector<Move>& searchMoves) {
    return searchMoves.empty() ? RootMovesByRights(root) : searchMoves;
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
std::string BestMoveLine(const Session& s, const Position& root, const SearchResult& result) {
    Move best = result.best;
    std::string bestText = best.from != 0 ? MoveTextOf(root, best) : "";
    if (bestText.empty()) {
        // The search always leaves a move when there is one; should it not,
        // any legal move is better than none.
        const std::vector<Move> legal = LegalMoves(root);
        if (!legal.empty()) {
            best = legal.front();
            bestText = MoveTextOf(root, best);
        }
    }
    if (bestText.empty()) return "bestmove 0000";
    std::string reply = "bestmove " + bestText;
    if (s.options.ponder && result.depth > 0) {
        const std::string answerText = ReplyTextOf(root, best, result.reply);
        if (!answerText.empty()) reply += " ponder " + answerText;
    }
    return reply;
}

}  // namespace

void Go(Session& s, const std::string& line) {
    const Position root = s.game.current;
    GoLimits g;
    std::vector<Move> searchMoves;
    ReadGo(Words(line), root, g, searchMoves);

    auto history = std::make_unique<GameHistory>();
    FillRepetitions(s.game.positions, *history);

    UciTimePolicy time(BudgetFor(g, root.EngineColor == 1, s.options.moveOverhead));
    UciControl control(s, root, time);

    SearchRequest request;
    request.position = root;
    request.history = history.get();
    request.game = &s.game.positions;
    request.depth = std::min(g.depth > 0 ? g.depth : MaxSearchDepth, s.depthCap);
    request.nodes = g.nodes;
    request.mode = g.ponder ? SearchMode::Ponder : SearchMode::Move;
    request.time = &time;
    request.control = &control;
    request.book = !s.options.ownBook || g.infinite ? nullptr : &s.book;
    request.rootMoves = RootMoves(root, searchMoves);
    s.engine.SetLines(static_cast<int>(s.options.multiPV));
    s.engine.SetLevel(s.options.limitStrength ? LevelForElo(static_cast<int>(s.options.elo))
                                              : StrengthLevel{});
    const SearchResult result = s.engine.Search(request);

    // "infinite" and "ponder" searches end only when told.
    bool pondering = g.ponder && !result.ponderHit;
    if ((g.infinite || pondering) && !control.stopped && !s.quit && !s.hasPending)
        WaitForStop(s, control, pondering);
    Send(BestMoveLine(s, root, result));
}

}  // namespace tess::uci
