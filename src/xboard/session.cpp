// The xboard front end: the command loop, and the three searches it runs
// (the engine's move, thinking ahead on the opponent's time, analysis).
//
// One thread, as in the other front ends: the search polls the input
// (xboard/control.cpp); a command that must wait for the search to end is
// kept and handled here afterwards.
#include "xboard/session.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "board/gamemove.hpp"
#include "board/gamerules.hpp"
#include "board/version.hpp"
#include "book/compiler.hpp"
#include "book/location.hpp"
#include "board/linetext.hpp"
#include "xboard/command.hpp"
#include "xboard/control.hpp"
#include "xboard/output.hpp"
#include "xboard/state.hpp"

namespace tess::xboard {

namespace {

void SendFeatures() {
    Send(std::string("feature myname=\"") + EngineName + " " + EngineVersion +
         "\" ping=1 setboard=1 usermove=1 playother=1 analyze=1 time=1 colors=0 sigint=0 "
         "sigterm=0 reuse=1 san=0 draw=1 name=1 memory=1 smp=1 variants=\"normal\"");
    Send("feature option=\"Book -check 1\"");
    Send("feature option=\"Limit strength -check 0\"");
    Send("feature option=\"Elo -spin " + std::to_string(MaxLevelElo) + " " +
         std::to_string(MinLevelElo) + " " + std::to_string(MaxLevelElo) + "\"");
    Send("feature option=\"Search -combo *Classic /// Strong\"");
    Send(std::string("feature option=\"EvalFile -file ") + Engine::BuiltInNetworkName + "\"");
    Send(DefaultEvaluation == EvaluationKind::Network
             ? "feature option=\"Evaluation -combo *Network /// Hand\""
             : "feature option=\"Evaluation -combo Network /// *Hand\"");
    Send("feature done=1");
}

// Claims the end of the game when there is one; true then.
bool ClaimEnding(Session& s) {
    const std::string ending = s.game.Ending();
    if (ending.empty()) return false;
    Send(ending);
    s.gameOver = true;
    return true;
}

// A request for a search of line.back() (the game's positions, or the
// game's positions and the move pondered on).
SearchRequest RequestFor(Session& s, const std::vector<Position>& line, GameHistory& history,
                         XboardTimePolicy& time, XboardControl& control) {
    FillRepetitions(line, history);
    s.engine.SetAlgorithm(s.search);
    if (s.evalFileAsked) {
        s.evalFileAsked = false;
        const std::string problem = s.engine.LoadNetwork(s.evalFile);
        if (!problem.empty()) Send("telluser EvalFile " + problem);
    }
    s.engine.SetEvaluation(s.evaluation);
    if (s.cores != s.engine.Threads()) s.cores = s.engine.SetThreads(s.cores);
    s.engine.SetLevel(s.Level());
    SearchRequest request;
    request.position = line.back();
    request.history = &history;
    request.game = &line;
    request.depth = s.maxDepth;
    request.time = &time;
    request.control = &control;
    request.rootMoves = RootMovesByRights(line.back());
    return request;
}

// Reads lines for a search that has reached its end until one of them is
// for it (the predicted move, "?" ...) or for the loop.
void WaitForInput(Session& s, XboardControl& control) {
    control.searchRunning = false;
    std::string line;
    while (!s.quit) {
        if (!ReadTextLine(s.input, line, MaxCommandChars)) {
            s.quit = true;
            return;
        }
        if (control.HandleLine(line)) return;
    }
}

// Plays the search's move in root (the game's current position) and says so.
void PlayMove(Session& s, const Position& root, const SearchResult& result) {
    std::string text = result.best.from != 0 ? MoveTextOf(root, result.best) : "";
    if (text.empty() || !IsLegalMoveText(root, text)) {
        // The search leaves a move whenever there is one; should it not, any
        // legal move is better than none.
        const std::vector<Move> legal = LegalMoves(root);
        text = legal.empty() ? "" : MoveTextOf(root, legal.front());
    }
    if (text.empty() || !s.game.Play(text)) {
        ClaimEnding(s);
        return;
    }
    s.expectedReply = ReplyTextOf(root, result.best, result.reply);
    Send("move " + text);
    ClaimEnding(s);
}

void ThinkAndMove(Session& s) {
    if (ClaimEnding(s)) return;
    const Position root = s.game.Current();
    auto history = std::make_unique<GameHistory>();
    XboardTimePolicy time(s.clock.Budget(s.game.MovesOf(root.EngineColor)));
    XboardControl control(s, SearchKind::Move, root, time);
    SearchRequest request = RequestFor(s, s.game.Line(), *history, time, control);
    request.book = s.useBook ? &s.book : nullptr;
    s.searchStart = SteadyMilliseconds();
    s.lastScore = s.lastDepth = 0;
    const SearchResult result = s.engine.Search(request);
    // A command for the loop ("force", "new", "result" ...) takes the move's
    // place.
    if (s.quit || control.interrupted) return;
    PlayMove(s, root, result);
}

void Ponder(Session& s) {
    const std::string guess = s.expectedReply;
    std::vector<Position> line = s.game.Line();
    Position after = line.back();
    if (!PlayMoveText(after, guess)) {
        s.expectedReply.clear();
        return;
    }
    line.push_back(after);
    auto history = std::make_unique<GameHistory>();
    XboardTimePolicy time(MoveBudget{});
    XboardControl control(s, SearchKind::Ponder, after, time);
    control.predicted = guess;
    SearchRequest request = RequestFor(s, line, *history, time, control);
    request.mode = SearchMode::Ponder;
    s.searchStart = SteadyMilliseconds();
    const SearchResult result = s.engine.Search(request);
    if (!s.quit && !control.interrupted && !control.ponderHit) WaitForInput(s, control);
    if (s.quit || !control.ponderHit || control.interrupted) {
        if (!control.ponderHit) s.expectedReply.clear();
        return;
    }
    PlayMove(s, after, result);
}

void Analyze(Session& s) {
    const Position root = s.game.Current();
    auto history = std::make_unique<GameHistory>();
    XboardTimePolicy time(MoveBudget{});
    XboardControl control(s, SearchKind::Analysis, root, time);
    SearchRequest request = RequestFor(s, s.game.Line(), *history, time, control);
    // No clock, no book, and no shortcut for an only move; the search ends
    // at its depth or when told.
    request.mode = SearchMode::Analysis;
    s.searchStart = SteadyMilliseconds();
    s.lastDepth = 0;
    s.lastNodes = 0;
    // A finished game has nothing to analyse: the analysis waits for a
    // change of position.
    if (!LegalMoves(root).empty()) s.engine.Search(request);
    if (!s.quit && !control.interrupted) WaitForInput(s, control);
}

void NewGame(Session& s) {
    s.game.Start();
    s.engineColor = 2;
    s.gameOver = false;
    s.maxDepth = MaxSearchDepth;
    s.clock.NewGame();
    s.engine.NewGame();
    s.book.NewGame();
    s.lastScore = s.lastDepth = 0;
    s.lastNodes = 0;
}

// "memory N": the table gets the largest power of two of buckets that fits
// in N megabytes (at least one megabyte's worth, at most 64 GiB as UCI's
// Hash allows).
void SetMemory(Session& s, const std::string& arg) {
    if (!s.engine.SetHashMegabytes(std::atoll(arg.c_str())))
        Send("Error (cannot allocate): " + arg);
}

void PlayUserMove(Session& s, const std::string& line) {
    const std::string move = MoveOfLine(line);
    if (!s.game.Play(move)) {
        Send("Illegal move: " + (move.empty() ? Argument(line) : move));
        return;
    }
    if (s.engineColor != NoColor && !s.analyzing) ClaimEnding(s);
}

void TakeBack(Session& s, int count) {
    if (s.game.TakeBack(count)) s.gameOver = false;
}

void Handle(Session& s, const std::string& line) {
    if (HandleQuietCommand(s, line, false)) return;
    const std::string word = CommandWord(line);
    const std::string arg = Argument(line);
    s.expectedReply.clear();
    if (word == "new") {
        NewGame(s);
    } else if (word == "force") {
        s.engineColor = NoColor;
    } else if (word == "go") {
        s.engineColor = s.game.SideToMove();
    } else if (word == "playother") {
        s.engineColor = 3 - s.game.SideToMove();
    } else if (word == "white") {
        s.engineColor = 2;
    } else if (word == "black") {
        s.engineColor = 1;
    } else if (word == "usermove" || IsMoveShape(word)) {
        PlayUserMove(s, line);
    } else if (word == "undo") {
        TakeBack(s, 1);
    } else if (word == "remove") {
        TakeBack(s, 2);
    } else if (word == "setboard") {
        if (!s.game.SetUp(arg).empty()) {
            Send("tellusererror Illegal position");
        } else {
            s.gameOver = false;
        }
    } else if (word == "result") {
        s.gameOver = true;
    } else if (word == "analyze") {
        s.analyzing = true;
    } else if (word == "exit") {
        s.analyzing = false;
    } else if (word == "quit") {
        s.quit = true;
    } else if (word == "memory") {
        SetMemory(s, arg);
    } else if (word == "protover") {
        SendFeatures();
    } else if (word == "variant") {
        if (arg != "normal") Send("Error (unsupported variant): " + arg);
    } else if (word == "edit") {
        // Only for engines without "setboard".
        Send("Error (command not legal now): edit");
    }
}

bool EngineToMove(const Session& s) { return !s.gameOver && s.engineColor == s.game.SideToMove(); }

bool ShouldPonder(const Session& s) {
    // A strength level thinks less: not on the opponent's time either.
    return s.ponder && s.Level().Full() && !s.gameOver && s.engineColor != NoColor &&
           s.engineColor != s.game.SideToMove() && !s.expectedReply.empty();
}

}  // namespace

int RunXboard(ByteReader& in, const std::vector<std::string>& earlier) {
    SendFeatures();
    auto session = std::make_unique<Session>(in);
    Session& s = *session;
    s.book.Files = LocateBookFiles();
    CompileBook(s.book.Files, 1);
    CompileBook(s.book.Files, 2);
    for (const std::string& line : earlier) Handle(s, line);
    std::string line;
    while (!s.quit) {
        if (!s.pending.empty()) {
            line = s.pending.front();
            s.pending.pop_front();
            Handle(s, line);
        } else if (s.analyzing) {
            Analyze(s);
        } else if (EngineToMove(s)) {
            ThinkAndMove(s);
        } else if (ShouldPonder(s)) {
            Ponder(s);
        } else if (ReadTextLine(s.input, line, MaxCommandChars)) {
            Handle(s, line);
        } else {
            break;
        }
    }
    return 0;
}

}  // namespace tess::xboard
