// Start-up and the game loop: the engine's turn, thinking on the user's
// time, and the user's turn.
#include "driver/game.hpp"

#include <cstdio>
#include <cstdlib>

#include "board/attack.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "book/compiler.hpp"
#include "book/location.hpp"
#include "driver/console_control.hpp"
#include "driver/handshake.hpp"
#include "driver/history.hpp"
#include "driver/input.hpp"
#include "driver/linereader.hpp"
#include "driver/predict.hpp"
#include "driver/record.hpp"
#include "driver/takeback.hpp"
#include "eval/tables.hpp"
#include "search/control.hpp"
#include "search/engine.hpp"
#include "search/state.hpp"
#include "search/think.hpp"

namespace tess {

namespace {

// A from value above this is an engine castling code.
constexpr int EngineCastlingAbove = 128;

// Reads the user's next line; the end of input leaves the game like "quit",
// so a front end that closes the pipe still gets the record written.
void ReadUserLine(char (&line)[LineChars + 1]) {
    if (!ReadInputLine(line)) WriteGameRecord();
}

void StoreText(std::array<char, MoveTextSize>& entry, const char* text) {
    std::snprintf(entry.data(), entry.size(), "%s", text);
}

// Start-up after the handshake: tables, the initial position, the book.
void PrepareGame() {
    FillHistoryBonus();
    SetUpBoard(Pos);
    Evals.PieceValue = StartPieceValue;
    LocateBookFiles();
    CompileBook(Pos.EngineColor);
    Pos.EngineMayCastle = 1;
    ComputeHashKeys(Pos);
    BaseMoveTime = TimePerMove + (Increment > 0 ? Increment : 0);
}

// The user moves first (engine as Black): the initial position is stored so
// that this move can be taken back, then lines are read until a legal move.
void PlayUserFirstMove() {
    BuildPieceLists(Pos);
    BuildOppMoveList(Pos, Stack);
    AppendSignature();
    char line[LineChars + 1];
    do {
        ReadUserLine(line);
        ParseMoveText(line, UserMove.from, UserMove.to);
    } while (IsUserMoveLegal() == 0);
    StoreUserMoveText(EngineMoveCount, MoveToText(Pos, UserMove.from, UserMove.to).c_str());
    ApplyUserMove(Pos, UserMove.from, UserMove.to);
}

// Plays ChosenMove on the board, prints it and updates everything the
// user's next move is checked against.
void PlayEngineMove() {
    const Move move = ChosenMove;
    if (move.from > EngineCastlingAbove) {
        MakeEngineCastle(Pos, move.from);
        Pos.EngineMayCastle = 0;
    } else if (move.from != 0) {
        int piece = Pos.Board[move.from];
        if (piece == OwnKing) Pos.EngineMayCastle = 0;
        if (piece == OwnPawn && move.to > OwnPromotionAbove) piece = OwnQueen;
        Pos.Board[move.to] = piece;
        Pos.Board[move.from] = Empty;
    }
    if (move.from == 0) {
        std::printf("resign\n");
    } else {
        std::printf("%d. ... %s\n", MoveNumber, MoveToText(Pos, move.from, move.to).c_str());
    }
    ++MoveNumber;
    BuildPieceLists(Pos);
    StoreText(EngineMoveHistory[EngineMoveCount], MoveToText(Pos, move.from, move.to).c_str());
    AgeHistory();
    AppendSignature();
    ComputeHashKeys(Pos);
    BuildOppMoveList(Pos, Stack);
}

// Guesses the user's reply and searches on the user's time. True when the
// user played the guess (a ponder hit): ChosenMove is then the answer.
bool ThinkOnUsersTime() {
    Pondering = 1;
    PredictReply();
    ++EngineMoveCount;
    PonderCountRaise = 1;
    Think();
    PonderCountRaise = 0;
    --EngineMoveCount;
    if (Pondering != 1) return true;
    // The search ended on its own at a depth limit ("sd" can set one below
    // the pondering limit): no move of the user's came with it.
    if (SearchState == SearchRunning) UserMove = Move{};
    RemovePrediction();
    return false;
}

// Reads lines until one gives a legal move; take-back commands go back one
// move pair each. A move typed while the engine pondered is taken at once.
void PlayUserMove() {
    char line[LineChars + 1];
    for (;;) {
        if (SearchState == SearchTakeBack) {
            TakeBack();
            ReadUserLine(line);
            if (IsTakeBackCommand(line)) continue;
            ParseMoveText(line, UserMove.from, UserMove.to);
            SearchState = SearchRunning;
            continue;
        }
        if (IsUserMoveLegal() != 0) break;
        ReadUserLine(line);
        if (IsTakeBackCommand(line)) {
            SearchState = SearchTakeBack;
        } else {
            ParseMoveText(line, UserMove.from, UserMove.to);
        }
    }
    StoreUserMoveText(EngineMoveCount, MoveToText(Pos, UserMove.from, UserMove.to).c_str());
    ApplyUserMove(Pos, UserMove.from, UserMove.to);
    AgeHistory();
    ComputeHashKeys(Pos);
}

// The game loop: the engine's turn (with its thinking on the user's time)
// and the user's turn, until the game ends through EndProgram.
[[noreturn]] void PlayGame() {
    for (;;) {
        ++EngineMoveCount;
        std::printf("g is %d\n", EngineMoveCount);
        Pondering = 0;
        Think();
        for (;;) {
            PlayEngineMove();
            if (!ThinkOnUsersTime()) break;
            // The user's reply to the last engine move the game allows came
            // as a ponder hit; the game ends there as it does below.
            if (EngineMoveCount > MaxEngineMoves) EndProgram();
        }
        PlayUserMove();
        if (EngineMoveCount >= MaxEngineMoves) EndProgram();
    }
}

}  // namespace

void StoreUserMoveText(int engineMoveCount, const char* text) {
    // The user answers the engine's move of the same pair (engine White), or
    // opens the next pair (engine Black).
    const int pair = Pos.EngineColor == 1 ? engineMoveCount : engineMoveCount + 1;
    if (pair < 1 || pair >= HistoryEntries) return;
    StoreText(UserMoveHistory[pair], text);
}

void ResetConsoleState() {
    ResetEngineState();
    EngineMoveCount = 0;
    MoveNumber = 1;
    UserMove = Move{};
    PonderCountRaise = 0;
    for (auto& entry : EngineMoveHistory) entry.fill('\0');
    for (auto& entry : UserMoveHistory) entry.fill('\0');
    HardMode = 1;
    for (auto& entry : SignatureHistory) entry.fill('\0');
    SignatureCount = 0;
    ResetPrediction();
}

void EndProgram() {
    std::fflush(stdout);
    throw ProgramEnd{};
}

int RunGame(int argc, char** argv) {
    if (argc > 1 && argv[1][0] == '-') return 0;
    // Unbuffered from the first line on, so that a front end sees every line
    // (the handshake's own message included) at once.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    try {
        RunHandshake();
        InstallSearchControl(&ConsoleControl());
        PrepareGame();
        if (Pos.EngineColor == 2) PlayUserFirstMove();
        PlayGame();
    } catch (const ProgramEnd&) {
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace tess
