// "go" and "bestmove".
#include "uci/go.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "board/gamemove.hpp"
#include "board/gamerules.hpp"
#include "board/history.hpp"
#include "search/limits.hpp"
#include "search/strength.hpp"
#include "search/worker.hpp"
#include "uci/clock.hpp"
#include "uci/control.hpp"
#include "uci/info.hpp"
#include "uci/reader.hpp"
#include "uci/words.hpp"

namespace tess::uci {

namespace {

constexpr int RootPly = 1;
constexpr int RootFirst = RootPly * PlySlots;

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
                g.depth = static_cast<int>(std::clamp<std::int64_t>(v, 1, LastIteration));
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
void WaitForStop(Session& s, UciControl& control, Worker& worker) {
    std::string line;
    while (!s.quit && !s.hasPending) {
        if (!ReadLine(s.input, line)) {
            s.quit = true;
            return;
        }
        const std::vector<std::string> words = Words(line);
        if (!words.empty() && words[0] == "ponderhit" && worker.Pondering != 0) {
            worker.Pondering = 0;
            return;  // the move's search has already reached its end
        }
        if (control.HandleLine(worker, line)) return;
    }
}

// The "bestmove" line (with "ponder" when asked for and known).
std::string BestMoveLine(Session& s, const Position& root, const UciControl& control, Move best,
                         const RootLine& chosen) {
    Worker& worker = s.threads.Main();
    std::string bestText = best.from != 0 ? MoveTextOf(root, best) : "";
    if (bestText.empty()) {
        // The search always leaves a move when there is one; should it not,
        // the first legal move of the root list is better than none.
        worker.pos = root;
        const int last = worker.PrepareRoot();
        if (last >= RootFirst) {
            best = Move{worker.stack.MoveFrom[RootFirst], worker.stack.MoveTo[RootFirst]};
            bestText = MoveTextOf(root, best);
        }
    }
    if (bestText.empty()) return "bestmove 0000";
    std::string reply = "bestmove " + bestText;
    // The expected answer, when the search has one and it is legal: from
    // the line of the interrupted iteration if it got that far, else from
    // the last one reported.
    const auto& pv = worker.PVTable[RootPly];
    Move answer{};
    if (chosen.moves.size() > 1 && chosen.moves[0] == best)
        answer = chosen.moves[1];
    else if (pv[0] == best && pv[1].from != 0)
        answer = pv[1];
    else if (control.reportedBest == best)
        answer = control.reportedAnswer;
    if (s.options.ponder && control.iterations > 0) {
        const std::string answerText = ReplyTextOf(root, best, answer);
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
    UciControl control(s, root, time, g.nodes);

    SearchRequest request;
    request.position = root;
    request.history = history.get();
    request.maxDepth = std::min(g.depth > 0 ? g.depth + 1 : LastIteration, s.depthCap + 1);
    request.maxNodes = g.nodes;
    request.pondering = g.ponder;
    request.time = &time;
    request.control = &control;
    request.book = !s.options.ownBook || g.infinite ? nullptr : &s.book;
    request.rootMoves = RootMoves(root, searchMoves);
    request.multiPV = static_cast<int>(s.options.multiPV);
    const StrengthLevel level =
        s.options.limitStrength ? LevelForElo(static_cast<int>(s.options.elo)) : StrengthLevel{};
    LimitRequest(level, request);

    Worker& worker = s.threads.Main();
    worker.ChosenMove = Move{};
    const SearchResult result = s.threads.Think(request);

    // "infinite" and "ponder" searches end only when told.
    if ((g.infinite || worker.Pondering != 0) && !control.stopped && !s.quit && !s.hasPending)
        WaitForStop(s, control, worker);
    worker.Pondering = 0;

    control.ReportCutIteration(worker, result);
    RootLine chosen;
    Move best = result.best;
    if (!level.Full()) {
        chosen = ChooseLevelLine(level, result, s.levelRandom);
        if (!chosen.moves.empty()) best = chosen.moves.front();
    }
    Send(BestMoveLine(s, root, control, best, chosen));
}

}  // namespace tess::uci
