// The engine's decision for one move: root preparation, the legal root list,
// only move and book, then iterative deepening with the time rules.
#include "search/worker.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "book/probe.hpp"
#include "eval/tables.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/margins.hpp"
#include "search/state.hpp"
#include "search/threads.hpp"

namespace tess {

namespace {

constexpr int RootLastSlot = RootFirst + PlySlots - 1;
// Score of a root move that leaves the engine's king capturable.
constexpr int IllegalRootScore = -Infinity;
// The first iteration is the one-ply static pass.
constexpr int FirstIteration = 2;
// While pondering, an iteration beyond this one is not started.
constexpr int PonderIterationLimit = 49;
// PVTable cells cleared before each iteration: the from of rows 0..4 and of
// the first 56 columns of row 5.
constexpr int PVClearFullRows = 5;
constexpr int PVClearPartialColumns = 56;
// Helpers leave out iterations in a pattern of their own, so that they are
// spread over the next few depths instead of all searching the one the
// deciding worker searches: helper i (counted from 0 in a cycle of the
// table's length) skips an iteration when ((j + phase) / size) is odd.
constexpr int HelperSkipSize[] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int HelperSkipPhase[] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
constexpr int HelperSkipCycle = sizeof HelperSkipSize / sizeof HelperSkipSize[0];
// Cell differences between two kings standing side by side.
constexpr int KingNeighbourSteps[8] = {-11, -10, -9, -1, 1, 9, 10, 11};

}  // namespace

bool Worker::NextToOppKing(int square) const {
    for (int d : KingNeighbourSteps)
        if (square - pos.OppKingSquare == d) return true;
    return false;
}

bool Worker::RootMoveAllowed(Move m) const {
    if (request_ == nullptr || request_->rootMoves.empty()) return true;
    for (const Move allowed : request_->rootMoves)
        if (allowed == m) return true;
    return false;
}

// Root list of Think: the legal moves of the engine (castling appended),
// sorted, in slots 128 .. the returned last slot.
int Worker::BuildRootList(int rootMaterial) {
    GenOwnMoves(pos, stack);
    int last = stack.OwnMoveIndex;
    for (int i = RootFirst; i <= last; ++i) {
        MoveUndo undo;
        MakeOwnMove(stack.MoveFrom[i], stack.MoveTo[i], rootMaterial, undo);
        const bool illegal = (undo.mover == OwnKing && NextToOppKing(undo.to)) ||
                             IsAttackedByOpp(pos, stack, pos.OwnKingSquare);
        if (illegal || !RootMoveAllowed(Move{stack.MoveFrom[i], stack.MoveTo[i]}))
            stack.MoveScore[i] = IllegalRootScore;
        MoveMaterial[i] = rootMaterial;
        UnmakeOwnMove(undo);
    }
    if (pos.EngineMayCastle == 1) {
        for (const bool kingSide : {true, false}) {
            const int code = EngineCastling(pos.EngineColor, kingSide);
            // A full list has no slot left for castling.
            if (last >= RootLastSlot || !CanEngineCastle(pos, stack, code)) continue;
            if (!RootMoveAllowed(Move{code, code})) continue;
            ++last;
            stack.MoveFrom[last] = code;
            stack.MoveTo[last] = code;
            stack.MoveScore[last] = rootMaterial;
            MoveMaterial[last] = rootMaterial;
        }
    }
    SortMoves(RootFirst, last);
    for (int i = RootFirst; i <= last; ++i) {
        if (stack.MoveScore[i] == IllegalRootScore) {
            last = i - 1;
            break;
        }
    }
    return last;
}

// Clears the lines of the previous iteration before a new one.
void Worker::ClearPVForIteration() {
    for (int row = 0; row < PVClearFullRows; ++row)
        for (auto& m : PVTable[row]) m.from = 0;
    for (int col = 0; col < PVClearPartialColumns; ++col) PVTable[PVClearFullRows][col].from = 0;
}

// The best move of the interrupted or stopped iteration, if it has one.
void Worker::TakeBestSoFar() {
    if (PVTable[RootPly][0].from != 0) ChosenMove = PVTable[RootPly][0];
}

void Worker::SeedKillers(int count) {
    for (int k = 0; k < count && k + 1 < MaxPly && k < PVColumns; ++k)
        KillerMove[k + 1] = PVTable[RootPly][k];
}

int Worker::PrepareRoot() {
    // Step 1: a running search (its clock is started by Think).
    NodeCount = 0;
    nodeCheckAt_ = NoNodeCheck;
    stoppedByNodes_ = false;
    SearchState = SearchRunning;

    // Step 2: root preparation.
    const int rootMaterial = PrepareMaterialValues(pos, evals.PieceValue);
    stack.Ply = RootPly;
    BuildPieceLists(pos);
    ComputeHashKeys(pos);
    InCheckAtPly[RootPly] = 0;
    evals.EndgameFlag = EndgameFlagOf(pos);
    NullMoveAtPly.fill(0);

    // Steps 3 to 5: the legal root moves.
    return BuildRootList(rootMaterial);
}

int Worker::SetRootMoveAside(Move m, int last) {
    for (int i = RootFirst; i <= last; ++i) {
        if (Move{stack.MoveFrom[i], stack.MoveTo[i]} != m) continue;
        for (int k = i; k < last; ++k) SwapSlots(k, k + 1);
        return last - 1;
    }
    return last;
}

void Worker::BringRootMoveTo(Move m, int slot, int last) {
    for (int i = slot; i <= last; ++i) {
        if (Move{stack.MoveFrom[i], stack.MoveTo[i]} != m) continue;
        for (int k = i; k > slot; --k) SwapSlots(k, k - 1);
        return;
    }
}

void Worker::ExtendLineFromTable(RootLine& line) {
    struct Played {
        MoveUndo undo;
        bool engine;
    };
    std::vector<Played> played;
    std::vector<std::uint64_t> passed{pos.HashKey};
    // Plays m for the side to move; false (nothing played) when m is not a
    // move of one of that side's pieces to a playing cell.
    const auto play = [&](Move m) {
        const bool engine = played.size() % 2 == 0;
        Played p{MoveUndo{}, engine};
        if (IsEngineCastling(m.from)) {
            if (!engine || m.to != m.from || !IsCastlingPathEmpty(pos, m.from)) return false;
            MakeCastleMove(m.from, p.undo);
        } else {
            if (!IsPlayingCell(m.from) || !IsPlayingCell(m.to) || m.from == m.to) return false;
            const int flag = engine ? OwnFlag : OppFlag;
            if ((pos.Board[m.from] & flag) == 0 || (pos.Board[m.to] & flag) != 0) return false;
            if (engine)
                MakeOwnMove(m.from, m.to, 0, p.undo);
            else
                MakeOppMove(m.from, m.to, 0, p.undo);
        }
        played.push_back(p);
        return true;
    };
    for (const Move m : line.moves)
        if (!play(m)) break;
    if (played.size() == line.moves.size()) {
        while (static_cast<int>(line.moves.size()) < MaxPVMoves) {
            const bool engine = played.size() % 2 == 0;
            int score = 0, from = 0, to = 0;
            if (table->Probe(engine ? TranspositionTable::Mover::Engine
                                    : TranspositionTable::Mover::Opponent,
                             KeyLow(pos.HashKey), KeyHigh(pos.HashKey), 0, score, from,
                             to) == BoundNone ||
                from == 0 || !play(Move{from, to}))
                break;
            line.moves.push_back(Move{from, to});
            if (std::find(passed.begin(), passed.end(), pos.HashKey) != passed.end()) break;
            passed.push_back(pos.HashKey);
        }
    }
    for (auto it = played.rbegin(); it != played.rend(); ++it) {
        if (IsEngineCastling(it->undo.from))
            UnmakeCastleMove(it->undo);
        else if (it->engine)
            UnmakeOwnMove(it->undo);
        else
            UnmakeOppMove(it->undo);
    }
}

// The iteration's second and later lines, each searched over the root moves
// that no earlier line starts with. The lines are then ordered by score;
// the root list starts with their first moves in that order, and PV row 1
// and the root killer are the best line's. Returns the best line's score.
int Worker::SearchMoreLines(int iteration, int firstScore, int last) {
    const auto lineOfRow = [&](int score) {
        RootLine line;
        line.score = score;
        for (int k = 0; k < PVColumns && PVTable[RootPly][k].from != 0; ++k)
            line.moves.push_back(PVTable[RootPly][k]);
        return line;
    };
    std::vector<RootLine> lines{lineOfRow(firstScore)};
    const int wanted = std::min(request_->multiPV, last - RootFirst + 1);
    int end = last;
    while (static_cast<int>(lines.size()) < wanted && !lines.back().moves.empty()) {
        end = SetRootMoveAside(lines.back().moves.front(), end);
        ClearPVForIteration();
        stack.OwnMoveIndex = end;
        // The window of the line of the same rank in the last iteration,
        // when there was one; the root search widens it as it must.
        const std::size_t rank = lines.size();
        const bool known = rank < Lines.size();
        const int low = known ? Lines[rank].score - AspirationHalfWidth : -Infinity;
        const int high = known ? Lines[rank].score + AspirationHalfWidth : Infinity;
        const int score = iteration == FirstIteration ? RootSearchStatic(-Infinity)
                                                      : RootSearch(low, high);
        stack.Ply = RootPly;
        if (SearchState != SearchRunning || PVTable[RootPly][0].from == 0) break;
        lines.push_back(lineOfRow(score));
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const RootLine& a, const RootLine& b) { return a.score > b.score; });
    // The table often holds more of a line than the search brought back.
    for (RootLine& line : lines) ExtendLineFromTable(line);
    for (int k = static_cast<int>(lines.size()) - 1; k >= 0; --k)
        if (!lines[k].moves.empty()) BringRootMoveTo(lines[k].moves.front(), RootFirst, last);
    stack.OwnMoveIndex = last;
    const RootLine& best = lines.front();
    for (auto& m : PVTable[RootPly]) m = Move{};
    for (std::size_t k = 0; k < best.moves.size(); ++k) PVTable[RootPly][k] = best.moves[k];
    if (!best.moves.empty()) KillerMove[RootPly] = best.moves.front();
    Lines = std::move(lines);
    return Lines.front().score;
}

bool Worker::SkipsIteration(int j) const {
    if (helperIndex_ == 0) return false;
    const int i = (helperIndex_ - 1) % HelperSkipCycle;
    return ((j + HelperSkipPhase[i]) / HelperSkipSize[i]) % 2 != 0;
}

std::int64_t Worker::AllNodes() const {
    if (team_ == nullptr) return NodeCount;
    return NodeCount + team_->HelperNodes() - helperNodesBefore_;
}

bool Worker::NodeLimitReached() const {
    // A node limit is the engine's own search's: thinking ahead is not cut.
    return Pondering == 0 && request_->nodes > 0 && AllNodes() >= request_->nodes;
}

std::int64_t Worker::NextNodeCheck() const {
    if (request_ == nullptr || request_->nodes <= 0 || !request_->exactNodes || Pondering != 0)
        return NoNodeCheck;
    // A helper publishes its count and looks for the end this often.
    if (sharedStop_ != nullptr) return NodeCount + HelperNodeCheckInterval;
    // The helpers search beside this worker (their counts as last
    // published, some faster than it): half its share of what is left, so
    // that the looks close in on the limit. Alone it may look at the limit.
    const int threads = team_ != nullptr ? team_->Count() : 1;
    const std::int64_t left = (request_->nodes - AllNodes()) / (threads > 1 ? 2 * threads : 1);
    return NodeCount + std::max<std::int64_t>(left, 1);
}

void Worker::CheckNodeLimit() {
    if (sharedStop_ != nullptr) {
        PublishedNodes.store(NodeCount, std::memory_order_relaxed);
        if (sharedStop_->load(std::memory_order_relaxed) || NodeCount >= request_->nodes) {
            Stop();
            stoppedByNodes_ = true;
            nodeCheckAt_ = NoNodeCheck;
            return;
        }
        nodeCheckAt_ = NextNodeCheck();
        return;
    }
    if (NodeLimitReached()) {
        Stop();
        stoppedByNodes_ = true;
        nodeCheckAt_ = NoNodeCheck;
        return;
    }
    nodeCheckAt_ = NextNodeCheck();
}

void Worker::Poll() {
    if (request_ == nullptr) return;
    if (sharedStop_ != nullptr) {
        PublishedNodes.store(NodeCount, std::memory_order_relaxed);
        if (sharedStop_->load(std::memory_order_relaxed)) {
            Stop();
            // A search with a node limit ends in every thread at once.
            stoppedByNodes_ = request_->nodes > 0 && request_->exactNodes;
        }
        return;
    }
    if (NodeLimitReached()) Stop();
    if (Pondering == 0 && request_->time != nullptr && request_->time->Expired()) Stop();
    if (request_->control != nullptr) request_->control->Poll();
}

bool Worker::PonderHit() {
    if (Pondering == 0 || request_ == nullptr || request_->mode != SearchMode::Ponder)
        return SearchState != SearchRunning;
    Pondering = 0;
    ponderHit_ = true;
    const bool spent = request_->time != nullptr && request_->time->PonderHit();
    // The counts and the shown time start again, the helpers' too.
    NodeCount = 0;
    if (team_ != nullptr) helperNodesBefore_ = team_->HelperNodes();
    nodeCheckAt_ = NextNodeCheck();
    startMs_ = SteadyMilliseconds();
    if (spent) Stop();
    return SearchState != SearchRunning;
}

SearchReport Worker::ReportNow(SearchReport::Kind kind, int depth) const {
    SearchReport report;
    report.kind = kind;
    report.depth = depth;
    report.seldepth = SelDepthPly - RootPly;
    report.nodes = AllNodes();
    report.ms = std::max<std::int32_t>(SteadyMilliseconds() - startMs_, 0);
    report.hashfull = table->HashFull();
    return report;
}

void Worker::Report(const SearchReport& report) const {
    if (request_ != nullptr && request_->control != nullptr) request_->control->Report(report);
}

void Worker::ReportIteration(int depth, int score) {
    SearchReport report = ReportNow(SearchReport::Kind::Iteration, depth);
    const auto& row = PVTable[RootPly];
    lastReported_ = row[0];
    lastReportedReply_ = row[0].from != 0 ? row[1] : Move{};
    if (Lines.size() < 2) {
        report.score = score;
        for (int k = 0; k < PVColumns && row[k].from != 0; ++k) report.moves.push_back(row[k]);
        Report(report);
        return;
    }
    report.lines = static_cast<int>(Lines.size());
    for (std::size_t k = 0; k < Lines.size(); ++k) {
        report.line = static_cast<int>(k) + 1;
        report.score = Lines[k].score;
        report.moves = Lines[k].moves;
        Report(report);
    }
}

Move Worker::SearchReply(const SearchRequest& request, int depth) {
    request_ = &request;
    pos = request.position;
    Pondering = 0;
    SearchState = SearchRunning;
    const int savedDepth = NominalDepth;
    NominalDepth = depth;
    NullMoveAtPly[stack.Ply] = 1;
    Search<Side::Opp>(-Infinity, Infinity, 0);
    NullMoveAtPly[stack.Ply] = 0;
    NominalDepth = savedDepth;
    request_ = nullptr;
    return PVTable[stack.Ply + 1][0];
}

Move Worker::GuessReply(const SearchRequest& request, Move candidate, int depth) {
    const auto isCell = [](int square) { return square >= 0 && square < BoardCells; };
    // The guess is checked and searched on the game's position.
    pos = request.position;
    if (candidate.from != 0 && isCell(candidate.from) && isCell(candidate.to) &&
        IsOppSearchMove(candidate.from, candidate.to) != 0)
        return candidate;
    // The reply's search counts time like the engine's own; it starts as
    // under a null move, so no check extension applies at its first node.
    Move reply = SearchReply(request, depth);
    AgeHistory();
    if (reply.from == 0) {
        table->Clear();
        reply = SearchReply(request, depth);
    }
    return reply;
}

std::vector<Move> Worker::RootMoves(const Position& position) {
    pos = position;
    const int last = PrepareRoot();
    std::vector<Move> moves;
    for (int i = RootFirst; i <= last; ++i) moves.push_back(Move{stack.MoveFrom[i], stack.MoveTo[i]});
    return moves;
}

SearchResult Worker::Think(const SearchRequest& request) {
    request_ = &request;
    pos = request.position;
    Pondering = request.mode == SearchMode::Move ? 0 : 1;
    ponderHit_ = false;
    MaxIterationDepth = std::clamp(request.depth, 1, MaxSearchDepth) + 1;
    lastDepth_ = 0;
    lastScore_ = 0;
    cutDepth_ = 0;
    lastReported_ = lastReportedReply_ = Move{};
    helperNodesBefore_ = 0;
    startMs_ = SteadyMilliseconds();
    ChosenMove = Move{};
    Lines.clear();
    if (request.time != nullptr) request.time->Start();
    Iterate(PrepareRoot());

    SearchResult result;
    result.best = ChosenMove;
    result.score = lastScore_;
    result.depth = lastDepth_;
    result.nodes = NodeCount;
    result.state = SearchState;
    result.ponderHit = ponderHit_;
    result.heldReply = PVTable[RootPly][1];
    if (lastDepth_ > 0) {
        for (int k = 0; k < PVColumns && PVTable[RootPly][k].from != 0; ++k)
            result.line.push_back(PVTable[RootPly][k]);
        result.lines = Lines;
    }
    if (result.line.size() > 1 && result.line[0] == result.best)
        result.reply = result.line[1];
    else if (result.best.from != 0 && lastReported_ == result.best)
        result.reply = lastReportedReply_;
    if (cutDepth_ > 0 && !result.line.empty() && result.line.front() == result.best) {
        result.cutDepth = cutDepth_;
        result.cutScore = rootScoreSoFar_;
        result.cutLowerBound = rootScoreIsBound_;
        // The last line shown must start with the move played.
        if (!(result.best == lastReported_)) {
            SearchReport report = ReportNow(SearchReport::Kind::CutIteration, cutDepth_);
            report.score = rootScoreSoFar_;
            report.lowerBound = rootScoreIsBound_;
            report.moves = result.line;
            Report(report);
        }
    }
    request_ = nullptr;
    return result;
}

void Worker::Iterate(int last) {
    TimePolicy* const time = request_->time;
    BookState* const book = request_->book;

    // Step 6: only move. It takes no time, so the time policy may credit it.
    if (Pondering == 0 && last == RootFirst) {
        if (time != nullptr) time->OnlyMovePlayed();
        ChosenMove = Move{stack.MoveFrom[RootFirst], stack.MoveTo[RootFirst]};
        return;
    }

    // Step 7: the root list's nodes do not count.
    NodeCount = 0;
    nodeCheckAt_ = NextNodeCheck();

    // Step 8: book. The credit is given even when the book move is not legal.
    if (Pondering == 0 && book != nullptr && book->BookLife != 0 &&
        book->Probe(pos, ChosenMove) == 1) {
        if (time != nullptr) time->BookMovePlayed();
        for (int i = RootFirst; i <= last; ++i)
            if (Move{stack.MoveFrom[i], stack.MoveTo[i]} == ChosenMove) return;
    }

    // Step 9: the clock starts again for the iterations.
    if (time != nullptr) time->Start();

    // Step 10: iterations.
    int low = -Infinity, high = Infinity;
    for (int j = FirstIteration;; ++j) {
        if (Pondering == 1 && j > PonderIterationLimit) {
            Report(ReportNow(SearchReport::Kind::PonderLimit, j - 1));
            return;
        }
        // A helper leaves out some iterations, never the first two nor the
        // last one it may start.
        if (j > FirstIteration + 1 && j < std::min(MaxIterationDepth, LastIteration) &&
            SkipsIteration(j))
            continue;
        NominalDepth = j;
        PVRowLimit = j + 1;
        ClearPVForIteration();
        stack.OwnMoveIndex = last;
        SelDepthPly = RootPly;

        int score = j == FirstIteration ? RootSearchStatic(-Infinity) : RootSearch(low, high);
        stack.Ply = RootPly;

        // Interrupted iteration: nothing is reported for it; the result
        // tells its depth when it had found a best move.
        if (SearchState != SearchRunning) {
            if (Pondering == 0 && j > FirstIteration + 1 && time != nullptr) time->Interrupted();
            TakeBestSoFar();
            if (PVTable[RootPly][0].from != 0) cutDepth_ = j - 1;
            return;
        }

        // The time policy's word on the iteration, before any further lines
        // are searched.
        IterationVerdict verdict = IterationVerdict::Continue;
        if (time != nullptr) {
            IterationFacts facts;
            facts.first = j == FirstIteration;
            facts.failedLow = score <= low;
            facts.onOpponentsTime = Pondering != 0;
            facts.best = PVTable[RootPly][0];
            facts.score = score;
            verdict = time->AfterIteration(facts);
        }
        if (verdict == IterationVerdict::EndUnreported) {
            Stop();
            TakeBestSoFar();
            return;
        }

        // Further lines; a stop while they are searched keeps the lines
        // found so far, and the iteration is reported with them.
        if (request_->multiPV > 1) score = SearchMoreLines(j, score, last);

        SeedKillers(PVRowLimit);
        lastDepth_ = j - 1;
        lastScore_ = score;
        ReportIteration(j - 1, score);
        low = score - AspirationHalfWidth;
        high = score + AspirationHalfWidth;
        ChosenMove = PVTable[RootPly][0];
        if (SearchState != SearchRunning) return;
        if (Pondering == 0 && std::abs(score) > MateScoreThreshold) return;
        if (j + 1 > std::min(MaxIterationDepth, LastIteration)) return;
        if (verdict == IterationVerdict::EndReported) return;
        if (NodeLimitReached()) return;
    }
}

}  // namespace tess
