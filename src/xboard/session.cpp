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

#include "board/version.hpp"
#include "book/compiler.hpp"
#include "book/location.hpp"
#include "board/linetext.hpp"
#include "engine/frontend.hpp"
#include "strong/movegen.hpp"
#include "xboard/command.hpp"
#include "xboard/control.hpp"
#include "xboard/output.hpp"
#include "xboard/state.hpp"

namespace tess::xboard {

namespace {

void SendFeatures(const OptionTable& options) {
    Send(std::string("feature myname=\"") + EngineName + " " + EngineVersion +
         "\" ping=1 setboard=1 usermove=1 playother=1 analyze=1 time=1 colors=0 sigint=0 "
         "sigterm=0 reuse=1 san=0 draw=1 name=1 memory=1 smp=1 variants=\"normal,fischerandom\"");
    for (const Option& o : options.All())
        if (!o.xboardName.empty()) Send("feature option=\"" + XboardOptionText(o) + "\"");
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

// A request for a search of the current position of game (the game, or
// the game and the move pondered on).
EngineRequest RequestFor(Session& s, const ChessGame& game, XboardTimePolicy& time,
                         XboardControl& control) {
    if (s.cores != s.engine.Threads()) s.cores = s.engine.SetThreads(s.cores);
    ApplyStrength(s.options, s.engine);
    EngineRequest request;
    request.game = &game;
    request.depth = s.maxDepth;
    request.time = &time;
    request.control = &control;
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

// Plays the search's move in the game's current position and says so.
void PlayMove(Session& s, const EngineResult& result) {
    const strong::Board root = s.game.Current();
    strong::Move best = result.best;
    if (!best || !strong::IsLegal(root, best)) {
        // The search leaves a move whenever there is one; should it not, any
        // legal move is better than none.
        strong::MoveList legal;
        strong::GenerateMoves(root, legal);
        best = legal.size() > 0 ? legal[0] : strong::Move();
    }
    // Chess960 castling is written "O-O" / "O-O-O", as the protocol asks.
    const std::string text = !best                            ? ""
                             : s.chess960 && best.IsCastling() ? strong::CastlingText(best)
                                                               : MoveWord(best, s.chess960);
    if (text.empty() || !s.game.Play(text, s.chess960)) {
        ClaimEnding(s);
        return;
    }
    s.expectedReply.clear();
    if (best == result.best && result.reply && strong::IsLegal(s.game.Current(), result.reply))
        s.expectedReply = MoveWord(result.reply, s.chess960);
    Send("move " + text);
    ClaimEnding(s);
}

void ThinkAndMove(Session& s) {
    if (s.positionRefused) {
        // Nothing to play until a good position comes.
        Send("Error (no position): " + s.refusal);
        s.engineColor = NoColor;
        return;
    }
    if (ClaimEnding(s)) return;
    const int color = s.game.SideToMove();
    XboardTimePolicy time(s.clock.Budget(s.game.MovesOf(color)));
    XboardControl control(s, SearchKind::Move, color, time);
    EngineRequest request = RequestFor(s, s.game.Chess(), time, control);
    request.book = s.options.Checked("OwnBook") ? &s.book : nullptr;
    s.searchStart = SteadyMilliseconds();
    s.lastScore = EngineScore{};
    s.lastDepth = 0;
    const EngineResult result = s.engine.Go(request);
    // A command for the loop ("force", "new", "result" ...) takes the move's
    // place.
    if (s.quit || control.interrupted) return;
    PlayMove(s, result);
}

void Ponder(Session& s) {
    const strong::Move guess = s.game.MoveOf(s.expectedReply, s.chess960);
    if (!guess) {
        s.expectedReply.clear();
        return;
    }
    auto after = std::make_unique<ChessGame>(s.game.Chess());
    after->Play(guess);
    const int color = 3 - s.game.SideToMove();
    XboardTimePolicy time(MoveBudget{});
    XboardControl control(s, SearchKind::Ponder, color, time);
    control.predicted = guess;
    EngineRequest request = RequestFor(s, *after, time, control);
    request.mode = SearchMode::Ponder;
    s.searchStart = SteadyMilliseconds();
    const EngineResult result = s.engine.Go(request);
    if (!s.quit && !control.interrupted && !control.ponderHit) WaitForInput(s, control);
    if (s.quit || !control.ponderHit || control.interrupted) {
        if (!control.ponderHit) s.expectedReply.clear();
        return;
    }
    PlayMove(s, result);
}

void Analyze(Session& s) {
    XboardTimePolicy time(MoveBudget{});
    XboardControl control(s, SearchKind::Analysis, s.game.SideToMove(), time);
    if (s.positionRefused) {
        Send("Error (no position): " + s.refusal);
        WaitForInput(s, control);
        return;
    }
    EngineRequest request = RequestFor(s, s.game.Chess(), time, control);
    // No clock, no book, and no shortcut for an only move; the search ends
    // at its depth or when told.
    request.mode = SearchMode::Analysis;
    s.searchStart = SteadyMilliseconds();
    s.lastDepth = 0;
    s.lastNodes = 0;
    // A finished game has nothing to analyse: the analysis waits for a
    // change of position.
    if (LegalMoveCount(s.game.Current()) > 0) s.engine.Go(request);
    if (!s.quit && !control.interrupted) WaitForInput(s, control);
}

void NewGame(Session& s) {
    s.game.Start();
    s.positionRefused = false;
    s.engineColor = 2;
    s.gameOver = false;
    s.maxDepth = MaxSearchDepth;
    s.clock.NewGame();
    s.engine.NewGame();
    s.book.NewGame();
    s.lastScore = EngineScore{};
    s.lastDepth = 0;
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
    if (s.positionRefused || !s.game.Play(move, s.chess960)) {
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
        const std::string error = s.game.SetUp(arg);
        s.positionRefused = !error.empty();
        if (s.positionRefused) {
            s.refusal = error;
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
        SendFeatures(s.options);
    } else if (word == "variant") {
        if (arg == "normal" || arg == "fischerandom") {
            s.chess960 = arg == "fischerandom";
        } else {
            Send("Error (unsupported variant): " + arg);
        }
    } else if (word == "edit") {
        // Only for engines without "setboard".
        Send("Error (command not legal now): edit");
    }
}

bool EngineToMove(const Session& s) { return !s.gameOver && s.engineColor == s.game.SideToMove(); }

bool ShouldPonder(const Session& s) {
    // A strength level thinks less: not on the opponent's time either.
    return s.ponder && s.FullStrength() && !s.gameOver && s.engineColor != NoColor &&
           s.engineColor != s.game.SideToMove() && !s.expectedReply.empty();
}

}  // namespace

int RunXboard(ByteReader& in, const std::vector<std::string>& earlier) {
    auto session = std::make_unique<Session>(in);
    Session& s = *session;
    SendFeatures(s.options);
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
