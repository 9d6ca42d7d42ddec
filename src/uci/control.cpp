// The UCI front end's side of a running search.
//
// One thread, as in the console game: the search polls, and the control
// reads the input then.
#include "uci/control.hpp"

#include <algorithm>
#include <vector>

#include "board/gamemove.hpp"
#include "search/worker.hpp"
#include "uci/info.hpp"
#include "uci/reader.hpp"
#include "uci/words.hpp"

namespace tess::uci {

namespace {

// Input is looked at during a search at most this often (milliseconds).
constexpr std::int32_t InputCheckInterval = 2;
constexpr int RootPly = 1;
// The root move being searched is shown once a search has run this long
// (milliseconds).
constexpr std::int32_t CurrentMoveAfter = 1000;

}  // namespace

UciControl::UciControl(Session& session, const Position& root, UciTimePolicy& time,
                       std::int64_t nodes)
    : session_(session),
      root_(root),
      time_(time),
      nodes_(nodes),
      lastInputCheck_(time.Milliseconds()) {}

void UciControl::Poll(Worker& worker) {
    const std::int32_t now = time_.Milliseconds();
    if (now - lastInputCheck_ < InputCheckInterval) return;
    lastInputCheck_ = now;
    // The helpers' nodes count towards "go nodes".
    if (nodes_ > 0 && Nodes(worker) >= nodes_) worker.Stop();
    while (worker.SearchState == SearchRunning && session_.input.LineWaiting()) {
        std::string line;
        if (!ReadLine(session_.input, line)) {
            session_.quit = true;
            worker.Stop();
            break;
        }
        if (HandleLine(worker, line)) worker.Stop();
    }
}

void UciControl::ReportIteration(const Worker& worker, int depth, int score) {
    ++iterations;
    const auto& line = worker.PVTable[RootPly];
    reportedBest = line[0];
    reportedAnswer = line[0].from != 0 ? line[1] : Move{};
    IterationInfo info = InfoNow(worker, depth, score);
    time_.IterationDone(line[0], score);
    // A strength level may search more lines than the GUI asked to see.
    const std::size_t shown = std::min<std::size_t>(
        worker.Lines.size(), static_cast<std::size_t>(session_.options.multiPV));
    if (shown < 2) {
        Send(InfoLine(root_, info, line.data(), static_cast<int>(line.size())));
        return;
    }
    for (std::size_t k = 0; k < shown; ++k) {
        const RootLine& l = worker.Lines[k];
        info.multipv = static_cast<int>(k) + 1;
        info.score = l.score;
        Send(InfoLine(root_, info, l.moves.data(), static_cast<int>(l.moves.size())));
    }
}

void UciControl::ReportCutIteration(const Worker& worker, const SearchResult& result) {
    if (result.cutDepth == 0 || result.best == reportedBest) return;
    IterationInfo info = InfoNow(worker, result.cutDepth, result.cutScore);
    info.lowerBound = result.cutLowerBound;
    if (session_.options.multiPV > 1) info.multipv = 1;
    Send(InfoLine(root_, info, result.line.data(), static_cast<int>(result.line.size())));
}

void UciControl::RootMoveStarted(const Worker& worker, Move move, int number) {
    if (time_.Elapsed() < CurrentMoveAfter) return;
    Send("info depth " + std::to_string(worker.NominalDepth - RootPly) + " currmove " +
         MoveTextOf(root_, move) + " currmovenumber " + std::to_string(number));
}

IterationInfo UciControl::InfoNow(const Worker& worker, int depth, int score) const {
    IterationInfo info;
    info.depth = depth;
    info.seldepth = worker.SelDepthPly - RootPly;
    info.score = score;
    info.ms = std::max<std::int32_t>(time_.Elapsed(), 0);
    info.nodes = Nodes(worker);
    info.hashfull = session_.table.HashFull();
    return info;
}

std::int64_t UciControl::Nodes(const Worker& worker) const {
    return worker.NodeCount + session_.threads.HelperNodes() - helperNodesBefore_;
}

bool UciControl::StartNextIteration(const Worker& worker) {
    if (nodes_ > 0 && Nodes(worker) >= nodes_) return false;
    return worker.Pondering != 0 || time_.NewIterationAllowed();
}

bool UciControl::HandleLine(Worker& worker, const std::string& line) {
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
    if (command == "ponderhit") {
        // The node count starts again, the helpers' too.
        if (worker.Pondering != 0) helperNodesBefore_ = session_.threads.HelperNodes();
        worker.PonderHit();
        return worker.SearchState != SearchRunning;
    }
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
