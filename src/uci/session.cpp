// The UCI front end.
//
// One thread, as in the console game: the search polls. While a search runs
// the front end's control reads the commands that may come then ("isready",
// "stop", "ponderhit", "quit"); any other command ends the search and is
// kept for the loop, which handles it after the "bestmove" line.
#include "uci/session.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/movegen.hpp"
#include "book/compiler.hpp"
#include "book/location.hpp"
#include "book/probe.hpp"
#include "search/analysis.hpp"
#include "search/control.hpp"
#include "search/engine.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/think.hpp"
#include "uci/clock.hpp"
#include "uci/position.hpp"
#include "uci/reader.hpp"

namespace tess::uci {

namespace {

constexpr const char* EngineName = "Tessaline 0.90";
constexpr const char* EngineAuthor = "the Tessaline developers";

constexpr std::int64_t DefaultMoveOverhead = 30;
constexpr std::int64_t MaxMoveOverhead = 5000;
// Input is looked at during a search at most this often (milliseconds).
constexpr std::int32_t InputCheckInterval = 2;
// The design's piece value of a pawn; scores are printed in hundredths of
// a pawn.
constexpr int PawnValue = 105;
constexpr int Centipawns = 100;
// Scores beyond this are a king won or lost (as the search's mate rule).
constexpr int MateScoreThreshold = 8000;
// Earlier positions kept for the repetition test: the console game compares
// with 31 stored positions (the newest excluded), every second ply.
constexpr int RepetitionWindow = 31;
constexpr std::size_t HistoryKept = 2 * RepetitionWindow + 2;
// The principal variation printed is at most this long.
constexpr int MaxLineMoves = 63;

struct Options {
    bool ponder = false;
    bool ownBook = true;
    std::string bookFile;
    std::int64_t moveOverhead = DefaultMoveOverhead;
};

// A position of the game with whose side to move.
struct PastPosition {
    Placement board{};
    bool whiteToMove = true;
};

// Everything the front end keeps between commands.
struct Session {
    Options options;
    Position current;
    // The positions of the game up to and including current, oldest first.
    std::vector<PastPosition> history;
    // A line read during a search that the loop must handle afterwards.
    std::string pending;
    bool hasPending = false;
    bool quit = false;
    int depthCap = LastIteration;
};

Session S;

// ---- output ----

void Send(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// ---- words of a line ----

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A whole decimal number (an optional minus sign), clamped to the range of
// the field; false for anything else.
bool ReadNumber(const std::string& text, std::int64_t& value) {
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        if (v < 1'000'000'000'000LL) v = v * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

// ---- game ----

void Remember(const Position& p) {
    S.history.push_back(PastPosition{p.board, p.whiteToMove});
    if (S.history.size() > HistoryKept) S.history.erase(S.history.begin());
}

void InstallControl();
void PlaceBookFiles();

// Fresh tables and the book's fresh life, as at the start of a game.
void NewGame() {
    ResetEngineState();
    InstallControl();
    PlaceBookFiles();
    ReadFen(StartFen, S.current);
    S.history.clear();
    Remember(S.current);
}

// Compiled books of a book file the GUI names go to the working directory
// under a name made from the file's name, never beside the file itself: a
// GUI's option must not choose where the engine writes. They are made afresh
// whenever the option is set, so a changed book is never read stale.
std::string CompiledStemFor(const std::string& source) {
    std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : source) hash = (hash ^ c) * 1099511628211ULL;
    char stem[32];
    std::snprintf(stem, sizeof stem, "book-%016llx", static_cast<unsigned long long>(hash));
    return stem;
}

// Puts the book files of the options in place: the console game's own
// (the working directory's, else the installed book with its cached
// compiled books), or a named source whose compiled books go to the working
// directory under a hashed name.
void PlaceBookFiles() {
    const std::string& source = S.options.bookFile;
    if (source.empty() || source.size() >= static_cast<std::size_t>(BookPathRoom)) {
        LocateBookFiles();
        return;
    }
    const std::string stem = CompiledStemFor(source);
    std::snprintf(BookSourcePath.data(), BookPathRoom, "%s", source.c_str());
    std::snprintf(WhiteBookPath.data(), BookPathRoom, "%s.w", stem.c_str());
    std::snprintf(BlackBookPath.data(), BookPathRoom, "%s.b", stem.c_str());
    CompiledBooksCached = false;
}

void CompileBooks(bool afresh) {
    PlaceBookFiles();
    const int savedColor = Pos.EngineColor;
    for (int color : {1, 2}) {
        Pos.EngineColor = color;
        if (afresh && !S.options.bookFile.empty()) std::remove(CompiledBookName(Pos.EngineColor));
        CompileBook(Pos.EngineColor);
    }
    Pos.EngineColor = savedColor;
}

// ---- the search control ----

// What the control knows about the search now running.
class UciControl : public SearchControl {
  public:
    bool active = false;
    Position root;
    GoLimits limits;
    MoveBudget budget;
    std::vector<Move> allowed;  // "searchmoves"; empty: all
    std::vector<EnginePlacement> repetitions;
    std::int32_t clockStart = 0;
    std::int32_t lastInputCheck = 0;
    int iterations = 0;
    // The first two moves of the last reported line (the best move and the
    // answer expected to it).
    Move reportedBest{};
    Move reportedAnswer{};
    bool stopped = false;

    void Poll() override;
    bool IsGameRepetition() override;
    void ReportIteration(int depth, int score) override;
    bool IsRootMoveExcluded(Move move) override;
    bool StartNextIteration() override;

    std::int32_t Elapsed() const { return SteadyMilliseconds() - clockStart; }
    // Handles a line read while searching (or while waiting for "stop" after
    // the search ended on its own); true when the search is over for it.
    bool HandleLine(const std::string& line);
    void PonderHit();
};

UciControl Control;

void InstallControl() { InstallSearchControl(&Control); }

void UciControl::Poll() {
    if (limits.nodes > 0 && NodeCount >= limits.nodes) SearchState = SearchStop;
    const std::int32_t now = SteadyMilliseconds();
    if (Pondering == 0 && budget.hardMs > 0 && now - clockStart >= budget.hardMs)
        SearchState = SearchStop;
    if (now - lastInputCheck < InputCheckInterval) return;
    lastInputCheck = now;
    while (SearchState == SearchRunning && LineWaiting()) {
        std::string line;
        if (!ReadLine(line)) {
            S.quit = true;
            SearchState = SearchStop;
            break;
        }
        if (HandleLine(line)) SearchState = SearchStop;
    }
}

bool UciControl::IsGameRepetition() {
    for (const EnginePlacement& p : repetitions)
        if (BoardEquals(p, root.whiteToMove)) return true;
    return false;
}

std::string ScoreText(int score) {
    if (score > MateScoreThreshold) {
        // The engine takes the king at ply q: 10000 - 7q; mate in q / 2.
        const int q = (OppKingLostBase - score + MatePlyStep / 2) / MatePlyStep;
        return "mate " + std::to_string(std::max(1, q / 2));
    }
    if (score <= -Infinity) return "mate 0";  // checkmated at the root
    if (score < -MateScoreThreshold) {
        // The opponent takes the engine's king at ply q: 7q - 20000.
        const int q = (score - OwnKingLostBase + MatePlyStep / 2) / MatePlyStep;
        return "mate -" + std::to_string(std::max(1, (q - 2) / 2));
    }
    const int cp = score >= 0 ? (score * Centipawns + PawnValue / 2) / PawnValue
                              : -((-score * Centipawns + PawnValue / 2) / PawnValue);
    return "cp " + std::to_string(cp);
}

void UciControl::ReportIteration(int depth, int score) {
    ++iterations;
    reportedBest = PVTable[1][0];
    reportedAnswer = PVTable[1][0].from != 0 ? PVTable[1][1] : Move{};
    const std::int64_t ms = std::max<std::int32_t>(Elapsed(), 0);
    const std::int64_t nodes = NodeCount;
    const std::int64_t nps = nodes * 1000 / std::max<std::int64_t>(ms, 1);
    int count = 0;
    while (count < MaxLineMoves && PVTable[1][count].from != 0) ++count;
    const std::string pv = LineTextOf(root, &PVTable[1][0], count);
    std::string line = "info depth " + std::to_string(depth) + " score " + ScoreText(score) +
                       " time " + std::to_string(ms) + " nodes " + std::to_string(nodes) + " nps " +
                       std::to_string(nps);
    if (!pv.empty()) line += " pv " + pv;
    Send(line);
}

bool UciControl::IsRootMoveExcluded(Move move) {
    if (!active) return false;
    if (move.from > CastleWhiteShort - 1 && move.from == move.to) {
        // The engine knows one castling flag for both wings; the game knows
        // each right.
        const int right = move.from == CastleWhiteShort   ? WhiteShort
                          : move.from == CastleWhiteLong  ? WhiteLong
                          : move.from == CastleBlackShort ? BlackShort
                                                          : BlackLong;
        if (!root.castling[right]) return true;
    }
    if (allowed.empty()) return false;
    return std::find(allowed.begin(), allowed.end(), move) == allowed.end();
}

bool UciControl::StartNextIteration() {
    if (limits.nodes > 0 && NodeCount >= limits.nodes) return false;
    return Pondering != 0 || budget.softMs == 0 || Elapsed() < budget.softMs;
}

void UciControl::PonderHit() {
    if (Pondering == 0) return;
    // The design's ponder hit: the search goes on as the engine's own, its
    // clock restarting now; when thinking ahead already took longer than the
    // whole move may, the best move so far is played at once.
    const std::int32_t pondered = Elapsed();
    Pondering = 0;
    clockStart = SteadyMilliseconds();
    NodeCount = 0;
    if (budget.hardMs > 0 && pondered > budget.hardMs) SearchState = SearchStop;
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
    if (command == "ponderhit") {
        PonderHit();
        return SearchState != SearchRunning;
    }
    if (command == "quit") {
        S.quit = true;
        return true;
    }
    if (command == "position" || command == "go" || command == "ucinewgame" ||
        command == "setoption") {
        // Not meant to come during a search: the search ends and the loop
        // handles the command after the best move.
        S.pending = line;
        S.hasPending = true;
        return true;
    }
    return false;  // "uci", "debug", unknown words: nothing during a search
}

// ---- commands ----

// The book the console game would use, as the BookFile option's default.
std::string DefaultBookText() {
    LocateBookFiles();
    std::string text = BookSourcePath.data();
    PlaceBookFiles();
    return text;
}

void SendIdentity() {
    Send(std::string("id name ") + EngineName);
    Send(std::string("id author ") + EngineAuthor);
    Send("option name Ponder type check default false");
    Send("option name OwnBook type check default true");
    Send(std::string("option name BookFile type string default ") + DefaultBookText());
    Send("option name Move Overhead type spin default " + std::to_string(DefaultMoveOverhead) +
         " min 0 max " + std::to_string(MaxMoveOverhead));
    Send("uciok");
}

void SetOption(const std::string& line) {
    // setoption name NAME (words) [value VALUE (the rest of the line)]
    const std::vector<std::string> words = Words(line);
    std::size_t i = 1;
    if (i >= words.size() || words[i] != "name") return;
    std::string name;
    for (++i; i < words.size() && words[i] != "value"; ++i)
        name += (name.empty() ? "" : " ") + words[i];
    std::string value;
    if (i < words.size()) {
        // The value keeps its inner blanks (a file name may have them).
        std::size_t at = line.find(" value");
        if (at == std::string::npos) at = line.find("\tvalue");
        if (at != std::string::npos) {
            value = line.substr(at + 6);
            const std::size_t first = value.find_first_not_of(" \t");
            const std::size_t last = value.find_last_not_of(" \t");
            value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
        }
    }
    name = Lower(name);
    if (name == "ponder") {
        S.options.ponder = Lower(value) == "true";
    } else if (name == "ownbook") {
        S.options.ownBook = Lower(value) == "true";
    } else if (name == "bookfile") {
        S.options.bookFile = value == "<empty>" ? "" : value;
        CompileBooks(true);
    } else if (name == "move overhead") {
        std::int64_t ms = 0;
        if (ReadNumber(value, ms))
            S.options.moveOverhead = std::clamp<std::int64_t>(ms, 0, MaxMoveOverhead);
    }
}

void SetPosition(const std::string& line) {
    const std::vector<std::string> words = Words(line);
    std::size_t i = 1;
    std::string fen;
    if (i < words.size() && words[i] == "startpos") {
        fen = StartFen;
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        for (++i; i < words.size() && words[i] != "moves"; ++i)
            fen += (fen.empty() ? "" : " ") + words[i];
    } else {
        Send("info string position needs \"startpos\" or \"fen\"");
        return;
    }
    Position p;
    const std::string error = ReadFen(fen, p);
    if (!error.empty()) {
        Send("info string bad fen \"" + fen + "\": " + error);
        return;
    }
    S.current = p;
    S.history.clear();
    Remember(p);
    if (i < words.size() && words[i] == "moves") {
        for (++i; i < words.size(); ++i) {
            if (!PlayMoveText(S.current, words[i])) {
                Send("info string illegal move " + words[i].substr(0, 16) +
                     ": the position stays before it");
                break;
            }
            Remember(S.current);
        }
    }
}

// The engine move a "searchmoves" text names in the root position, if legal
// there; false otherwise.
bool RootMoveOf(const std::string& text, Move& move) {
    Position after = Control.root;
    if (!PlayMoveText(after, text)) return false;
    const bool white = Control.root.whiteToMove;
    const int from = (text[1] - '1') * 8 + (text[0] - 'a');
    const int to = (text[3] - '1') * 8 + (text[2] - 'a');
    const char piece = Control.root.board[from];
    if ((piece == 'K' || piece == 'k') && std::abs(from % 8 - to % 8) == 2) {
        const bool kingSide = to % 8 > from % 8;
        const int code = white ? (kingSide ? CastleWhiteShort : CastleWhiteLong)
                               : (kingSide ? CastleBlackShort : CastleBlackLong);
        move = Move{code, code};
    } else {
        move = Move{EngineCell(from, white), EngineCell(to, white)};
    }
    return true;
}

// Reads "go" into the control's limits and the moves to search.
void ReadGo(const std::vector<std::string>& words) {
    GoLimits& g = Control.limits;
    g = GoLimits{};
    Control.allowed.clear();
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
            while (i + 1 < words.size() && RootMoveOf(words[i + 1], m)) {
                Control.allowed.push_back(m);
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

// Blocks until "stop", "ponderhit", "quit", another command for the loop, or
// the end of input: a search that must not end on its own has ended.
void WaitForStop() {
    std::string line;
    while (!S.quit && !S.hasPending) {
        if (!ReadLine(line)) {
            S.quit = true;
            return;
        }
        const std::vector<std::string> words = Words(line);
        if (!words.empty() && words[0] == "ponderhit" && Pondering != 0) {
            Pondering = 0;
            return;  // the move's search has already reached its end
        }
        if (Control.HandleLine(line)) return;
    }
}

void Go(const std::string& line) {
    Control.root = S.current;
    ReadGo(Words(line));
    const GoLimits& g = Control.limits;
    const bool white = Control.root.whiteToMove;

    // Positions a root move could repeat: those with the opponent to move,
    // the newest (the one before the GUI's last move) left out.
    Control.repetitions.clear();
    const int n = static_cast<int>(S.history.size()) - 1;
    for (int k = n - 3; k >= 0 && k >= n - 1 - 2 * RepetitionWindow; k -= 2)
        Control.repetitions.push_back(EnginePlacementOf(S.history[k].board, white));

    SetUpForEngine(Control.root);
    SearchState = SearchRunning;
    Pondering = g.ponder ? 1 : 0;
    TimePerMove = UnlimitedSeconds;
    BaseMoveTime = UnlimitedSeconds;
    Increment = 0;
    TimeBank = 0;
    ElapsedSeconds = 0;
    MaxIterationDepth = std::min(g.depth > 0 ? g.depth + 1 : LastIteration, S.depthCap + 1);
    ChosenMove = Move{};
    const int savedBookLife = BookLife;
    const bool bookOff = !S.options.ownBook || g.infinite;
    if (bookOff) BookLife = 0;

    Control.budget = BudgetFor(g, white, S.options.moveOverhead);
    Control.iterations = 0;
    Control.reportedBest = Move{};
    Control.stopped = false;
    Control.clockStart = SteadyMilliseconds();
    Control.lastInputCheck = Control.clockStart;
    Control.active = true;
    Think();
    Control.active = false;
    if (bookOff) BookLife = savedBookLife;

    // "infinite" and "ponder" searches end only when told.
    if ((g.infinite || Pondering != 0) && !Control.stopped && !S.quit && !S.hasPending)
        WaitForStop();
    Pondering = 0;
    MaxIterationDepth = LastIteration;

    // The search always leaves a move when there is one; should it not, the
    // first legal move is better than none.
    Move best = ChosenMove;
    std::string bestText = best.from != 0 ? MoveTextOf(Control.root, best) : "";
    if (bestText.empty() && SetUpForEngine(Control.root)) {
        const int last = PrepareRoot();
        if (last >= PlySlots) {
            best = Move{Stack.MoveFrom[PlySlots], Stack.MoveTo[PlySlots]};
            bestText = MoveTextOf(Control.root, best);
        }
    }
    if (bestText.empty()) {
        Send("bestmove 0000");
        return;
    }
    std::string reply = "bestmove " + bestText;
    // The expected answer, when the search has one and it is legal: from
    // the line of the interrupted iteration if it got that far, else from
    // the last one reported.
    Move answer{};
    if (PVTable[1][0] == best && PVTable[1][1].from != 0)
        answer = PVTable[1][1];
    else if (Control.reportedBest == best)
        answer = Control.reportedAnswer;
    if (S.options.ponder && Control.iterations > 0 && answer.from != 0) {
        const Move line[2] = {best, answer};
        const std::string both = LineTextOf(Control.root, line, 2);
        const std::size_t space = both.find(' ');
        if (space != std::string::npos) {
            const std::string answerText = both.substr(space + 1);
            Position after = Control.root;
            if (PlayMoveText(after, bestText) && PlayMoveText(after, answerText))
                reply += " ponder " + answerText;
        }
    }
    Send(reply);
}

void Handle(const std::string& line) {
    const std::vector<std::string> words = Words(line);
    if (words.empty()) return;
    const std::string& command = words[0];
    if (command == "uci") {
        SendIdentity();
    } else if (command == "isready") {
        Send("readyok");
    } else if (command == "setoption") {
        SetOption(line);
    } else if (command == "ucinewgame") {
        NewGame();
    } else if (command == "position") {
        SetPosition(line);
    } else if (command == "go") {
        Go(line);
    } else if (command == "quit") {
        S.quit = true;
    }
    // "stop" and "ponderhit" with no search running, "debug", "register" and
    // unknown commands: nothing.
}

}  // namespace

void CapSearchDepth(int depth) { S.depthCap = std::clamp(depth, 1, LastIteration); }

void RunSession() {
    S.quit = false;
    S.hasPending = false;
    S.options = Options{};
    NewGame();
    CompileBooks(false);
    std::string line;
    while (!S.quit) {
        if (S.hasPending) {
            line = S.pending;
            S.hasPending = false;
        } else if (!ReadLine(line)) {
            break;
        }
        Handle(line);
    }
    InstallSearchControl(nullptr);
}

int RunUci() {
    // The greeting answers the "uci" line that brought us here.
    SendIdentity();
    RunSession();
    return 0;
}

}  // namespace tess::uci
