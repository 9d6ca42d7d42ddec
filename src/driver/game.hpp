// The console game as one object: the game's position and history, its
// clock, book and engine, the user's input, the start-up lines, the game
// loop (the engine's turn and the user's turn), thinking on the user's time
// with the reply it expects, take-back and the game record.
//
// The member functions are defined in the file of their subject:
// game.cpp (start-up and the game loop), handshake.cpp, input.cpp,
// linereader.cpp, predict.cpp, ponder.cpp, takeback.cpp, record.cpp,
// diagram.cpp and console_control.cpp.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/board.hpp"
#include "board/bytereader.hpp"
#include "board/history.hpp"
#include "board/movegen.hpp"
#include "board/position.hpp"
#include "book/probe.hpp"
#include "driver/clock.hpp"
#include "driver/console_control.hpp"
#include "driver/linereader.hpp"
#include "engine/engine.hpp"
#include "engine/options.hpp"
#include "search/limits.hpp"

namespace tess {

constexpr int MaxEngineMoves = 512;
constexpr int MoveTextSize = 8;
constexpr int HistoryEntries = MaxEngineMoves + 2;  // pairs 1..513, entry 0 unused

// Thrown by EndProgram; Run catches it and returns, so the program ends
// with status 0 from main (and a test or fuzz run can catch it instead).
struct ProgramEnd {};
// Ends the game and the program with status 0 (output flushed).
[[noreturn]] void EndProgram();

// Another front end that takes the process over when a "protover N" line
// with N >= 2 arrives during the start-up: it gets the console's reader and
// the start-up lines read before that one, and returns the exit status.
// Without one the start-up answers version 2 itself and goes on as ever.
using ProtocolHandoff = int (*)(ByteReader& in, const std::vector<std::string>& earlier);

class ConsoleGame {
  public:
    // The game reads input (nullptr: a reader of its own over standard
    // input).
    explicit ConsoleGame(ByteReader* input = nullptr);
    ConsoleGame(const ConsoleGame&) = delete;
    ConsoleGame& operator=(const ConsoleGame&) = delete;

    // The whole program: command line, handshake, set-up, game loop.
    int Run(int argc, char** argv);
    void SetProtocolHandoff(ProtocolHandoff handoff) { VersionTwoHandoff = handoff; }

    // The game as a freshly made object: no moves played or stored, no
    // positions in the history, no prediction, hard mode, a fresh clock,
    // book, table and worker. The line reader is left as it is.
    void ResetConsoleState();

    // The game's engine and the move stack the user's moves are listed with.
    Engine& GameEngine() { return *engine_; }
    // The engine's options, which the start-up words ("elo", "search") set.
    OptionTable& GameOptions() { return *options_; }
    MoveStack& GameMoveStack() { return *moveStack_; }
    // What the game asks of a search of the engine's (SearchMode::Ponder: on
    // the user's time): the game's position, repetitions, clock, book and
    // depth limit.
    SearchRequest GameRequest(SearchMode mode);
    // The game so far on the strong board (for the strong search's
    // repetitions), replayed from the records of its moves and, thinking
    // ahead, the predicted reply; none when the records do not lead to
    // root.
    std::unique_ptr<ChessGame> ReplayedGame(const Position& root, bool withPrediction) const;
    // Stores text as the user's move of the current pair (slot rule by
    // colour); pondering passes the count before its temporary increase.
    void StoreUserMoveText(int engineMoveCount, const char* text);

    // Start-up (handshake.cpp). Reads lines until "go" or "time"; ends the
    // program on "quit" or at the end of input.
    void RunHandshake();
    // Applies one "level" line to TimePerMove and Increment (prints the
    // standard clock message when the moves field is not 0).
    void ApplyLevelLine(const char* line);
    // "st N": N seconds for every move, no time bank.
    void ApplyFixedMoveTime(int seconds);
    // "sd N": no iteration deeper than N full-width plies.
    void ApplyDepthLimit(int depth);
    // "elo N": the engine plays at the strength of rating N (MinLevelElo to
    // TopLevelElo; a level with limits of its own, below the classic
    // search's top or above it, does not think on the user's time).
    void ApplyStrengthLine(const char* line);

    // The user's lines (linereader.cpp). Reads the next line into line
    // (line end removed, cut to 63 characters, the rest of a longer line
    // discarded); false at the end of input.
    bool ReadInputLine(char (&line)[LineChars + 1]);
    // True when a complete line (or the end of input) is already buffered.
    bool InputLineBuffered() const;
    // Reads from fd from now on, with an empty buffer (tests and tools).
    void ResetLineReader(int fd);
    // The descriptor being read.
    int LineReaderFd() const;
    // Whether the input can be read without waiting (ByteReader::Readiness).
    int LineReaderReadiness() { return input_->Readiness(); }
    ByteReader& ConsoleBytes() { return *input_; }

    // Moves and commands (input.cpp). Turns a line into engine-relative
    // (from, to) (ReadMoveText), or acts on a command first: "exit" and
    // "quit" write the game record and end the program, "help" prints the
    // help and gives (0, 0), "board" prints the diagram and gives (0, 0),
    // "easy" and "hard" set HardMode (and the line then reads as no legal
    // move).
    void ParseMoveText(const char* line, int& from, int& to);
    // 1 when UserMove is an entry of the opponent's move list.
    int IsUserMoveLegal();

    // The predicted reply (predict.cpp). Guesses the user's reply
    // (expected, the second move of the line the last search ended with,
    // while the search would still try it; else a short search), places it
    // on the board and prints the prompt.
    void PredictReply(Move expected);
    // Takes the placed reply off the board again.
    void RemovePrediction();
    // No reply predicted.
    void ResetPrediction();

    // Thinking on the user's time (ponder.cpp). Nonzero when a line of the
    // user is waiting (always 0 when not thinking on the user's time;
    // always nonzero in easy mode, where the engine does not think ahead).
    int InputWaiting();
    // Called from the search while it runs on the user's time: reads the
    // user's line once one is waiting. The predicted reply is a ponder hit
    // (the search goes on as the engine's own); another legal move stops
    // the search (the game loop plays it); a take-back command stops it
    // and leaves TakeBackPending for the game loop.
    void CheckUserInput();

    // Takes back a move pair from the stored signatures (takeback.cpp).
    void TakeBack();
    // Writes "chess.txt" and ends the program with status 0 (record.cpp).
    [[noreturn]] void WriteGameRecord();

    // The position with the user to move: while the engine thinks on the
    // user's time, without the reply it placed on the board; and the move
    // number of the user's move (diagram.cpp).
    Position UserTurnPosition() const;
    int UserFullmoveNumber() const;

    // The control the game's searches run under: the console's own, unless
    // a test has installed another (nullptr: back to the console's own).
    ConsoleSearchControl& ConsoleControl() { return *control_; }
    void InstallConsoleControl(ConsoleSearchControl* control) {
        control_ = control != nullptr ? control : &ownControl_;
    }

    // The game's position, in the engine's orientation.
    Position GamePosition;
    // The game's positions with the user to move (after each engine move),
    // for take-back and for the repetitions the search must see.
    GameHistory GameSignatures;
    // The game's clock, book and depth limit ("sd").
    ConsoleClock Clock;
    BookState GameBook;
    int DepthLimit = MaxSearchDepth;
    // 1 once the user asked for a take-back while the engine thought on the
    // user's time; the user's turn takes the move pair back.
    int TakeBackPending = 0;
    // Engine moves made in this game; also the number of the current move pair.
    int EngineMoveCount = 0;
    // Number printed before the engine's move; take-back does not lower it.
    int MoveNumber = 1;
    // The user's move as parsed from the last line.
    Move UserMove{};
    // 1 while the game loop has raised EngineMoveCount for the search on the
    // user's time (the game record leaves that raise out).
    int PonderCountRaise = 0;
    // Move texts by pair (entry 0 unused), the source of the game record.
    std::array<std::array<char, MoveTextSize>, HistoryEntries> EngineMoveHistory{};
    std::array<std::array<char, MoveTextSize>, HistoryEntries> UserMoveHistory{};
    // 1: think on the user's time; 0 ("easy"): read the user's line at once.
    int HardMode = 1;
    // The user's expected reply, placed on the board while the engine thinks
    // on the user's time (from 0: none), and what its two cells held before.
    Move PredictedReply{};
    int SavedFromCell = Empty;
    int SavedToCell = Empty;

  private:
    // game.cpp
    void ReadUserLine(char (&line)[LineChars + 1]);
    void PrepareGame();
    void PlayUserFirstMove();
    void PlayEngineMove(Move move);
    bool ThinkOnUsersTime(Move expected, SearchResult& result);
    void PlayUserMove();
    [[noreturn]] void PlayGame();
    // predict.cpp
    void RestoreGuessCells();
    // ponder.cpp
    bool ReadPonderLine();

    std::unique_ptr<ByteReader> ownInput_;
    ByteReader* input_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<OptionTable> options_;
    std::unique_ptr<MoveStack> moveStack_;
    ConsoleSearchControl ownControl_{*this};
    ConsoleSearchControl* control_ = &ownControl_;
    // Installed by the program's entry (SetProtocolHandoff).
    ProtocolHandoff VersionTwoHandoff = nullptr;
};

}  // namespace tess
