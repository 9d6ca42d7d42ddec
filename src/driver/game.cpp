// Start-up and the game loop: the engine's turn, thinking on the user's
// time, and the user's turn.
#include "driver/game.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "board/attack.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "book/compiler.hpp"
#include "book/location.hpp"
#include "driver/console_control.hpp"
#include "driver/input.hpp"
#include "driver/linereader.hpp"
#include "eval/tables.hpp"
#include "strong/movegen.hpp"
#include "search/control.hpp"
#include "search/state.hpp"

namespace tess {

namespace {

void StoreText(std::array<char, MoveTextSize>& entry, const char* text) {
    std::snprintf(entry.data(), entry.size(), "%s", text);
}

}  // namespace

// Reads the user's next line; the end of input leaves the game like "quit",
// so a front end that closes the pipe still gets the record written.
void ConsoleGame::ReadUserLine(char (&line)[LineChars + 1]) {
    if (!ReadInputLine(line)) WriteGameRecord();
}

// Start-up after the handshake: tables, the initial position, the book.
void ConsoleGame::PrepareGame() {
    SetUpBoard(GamePosition);
    GameBook.Files = LocateBookFiles();
    CompileBook(GameBook.Files, GamePosition.EngineColor);
    GamePosition.EngineMayCastle = 1;
    ComputeHashKeys(GamePosition);
    Clock.BaseMoveTime = Clock.TimePerMove + (Clock.Increment > 0 ? Clock.Increment : 0);
}

// The user moves first (engine as Black): the initial position is stored so
// that this move can be taken back, then lines are read until a legal move.
void ConsoleGame::PlayUserFirstMove() {
    BuildPieceLists(GamePosition);
    BuildOppMoveList(GamePosition, GameMoveStack());
    GameSignatures.Append(GamePosition);
    char line[LineChars + 1];
    do {
        ReadUserLine(line);
        ParseMoveText(line, UserMove.from, UserMove.to);
    } while (IsUserMoveLegal() == 0);
    StoreUserMoveText(EngineMoveCount,
                      MoveToText(GamePosition, UserMove.from, UserMove.to).c_str());
    ApplyUserMove(GamePosition, UserMove.from, UserMove.to);
}

// Plays the engine's move on the board, prints it and updates everything
// the user's next move is checked against.
void ConsoleGame::PlayEngineMove(Move move) {
    if (IsEngineCastling(move.from)) {
        MakeEngineCastle(GamePosition, move.from);
        GamePosition.EngineMayCastle = 0;
    } else if (move.from != 0) {
        int piece = GamePosition.Board[move.from];
        if (piece == OwnKing) GamePosition.EngineMayCastle = 0;
        if (piece == OwnPawn && move.to > OwnPromotionAbove) piece = OwnQueen;
        GamePosition.Board[move.to] = piece;
        GamePosition.Board[move.from] = Empty;
    }
    if (move.from == 0) {
        std::printf("resign\n");
    } else {
        std::printf("%d. ... %s\n", MoveNumber,
                    MoveToText(GamePosition, move.from, move.to).c_str());
    }
    ++MoveNumber;
    BuildPieceLists(GamePosition);
    StoreText(EngineMoveHistory[EngineMoveCount],
              MoveToText(GamePosition, move.from, move.to).c_str());
    GameEngine().MovePlayed();
    GameSignatures.Append(GamePosition);
    ComputeHashKeys(GamePosition);
    BuildOppMoveList(GamePosition, GameMoveStack());
}

// Guesses the user's reply (expected: the one the last search ended with)
// and searches on the user's time. On a ponder hit (the user played the
// guess) that search's result is the answer, in result.
bool ConsoleGame::ThinkOnUsersTime(Move expected, SearchResult& result) {
    PredictReply(expected);
    ++EngineMoveCount;
    PonderCountRaise = 1;
    {
        const SearchRequest request = GameRequest(SearchMode::Ponder);
        const std::unique_ptr<ChessGame> line = ReplayedGame(request.position, true);
        result = GameEngine().Search(request, line.get());
    }
    PonderCountRaise = 0;
    --EngineMoveCount;
    if (result.ponderHit) return true;
    // The search ended on its own at a depth limit ("sd" can set one below
    // the pondering limit): no move of the user's came with it.
    if (result.state == SearchRunning) UserMove = Move{};
    RemovePrediction();
    return false;
}

// Reads lines until one gives a legal move; take-back commands go back one
// move pair each. A move typed while the engine pondered is taken at once.
void ConsoleGame::PlayUserMove() {
    char line[LineChars + 1];
    for (;;) {
        if (TakeBackPending != 0) {
            TakeBack();
            ReadUserLine(line);
            if (IsTakeBackCommand(line)) continue;
            ParseMoveText(line, UserMove.from, UserMove.to);
            TakeBackPending = 0;
            continue;
        }
        if (IsUserMoveLegal() != 0) break;
        ReadUserLine(line);
        if (IsTakeBackCommand(line)) {
            TakeBackPending = 1;
        } else {
            ParseMoveText(line, UserMove.from, UserMove.to);
        }
    }
    StoreUserMoveText(EngineMoveCount,
                      MoveToText(GamePosition, UserMove.from, UserMove.to).c_str());
    ApplyUserMove(GamePosition, UserMove.from, UserMove.to);
    GameEngine().MovePlayed();
    ComputeHashKeys(GamePosition);
}

// The game loop: the engine's turn (with its thinking on the user's time)
// and the user's turn, until the game ends through EndProgram.
void ConsoleGame::PlayGame() {
    for (;;) {
        ++EngineMoveCount;
        std::printf("g is %d\n", EngineMoveCount);
        const SearchRequest request = GameRequest(SearchMode::Move);
        const std::unique_ptr<ChessGame> line = ReplayedGame(request.position, false);
        SearchResult result = GameEngine().Search(request, line.get());
        for (;;) {
            PlayEngineMove(result.best);
            if (!ThinkOnUsersTime(result.heldReply, result)) break;
            // The user's reply to the last engine move the game allows came
            // as a ponder hit; the game ends there as it does below.
            if (EngineMoveCount > MaxEngineMoves) EndProgram();
        }
        PlayUserMove();
        if (EngineMoveCount >= MaxEngineMoves) EndProgram();
    }
}

ConsoleGame::ConsoleGame(ByteReader* input)
    : ownInput_(input == nullptr ? std::make_unique<ByteReader>(0) : nullptr),
      input_(input == nullptr ? ownInput_.get() : input),
      engine_(std::make_unique<Engine>()),
      options_(std::make_unique<OptionTable>()),
      moveStack_(std::make_unique<MoveStack>()) {
    AddEngineOptions(*options_, *engine_);
    // The console game plays the classic search unless told otherwise.
    options_->Find("Search")->value = "Classic";
}

std::unique_ptr<ChessGame> ConsoleGame::ReplayedGame(const Position& root,
                                                     bool withPrediction) const {
    auto game = std::make_unique<ChessGame>();
    // The engine's moves made so far, and the user's moves they allow: the
    // records past them may be stale after a take-back.
    const int engineMoves = EngineMoveCount - 1;
    const bool engineWhite = GamePosition.EngineColor == 1;
    const int userMoves = (engineWhite ? engineMoves : engineMoves + 1) - (withPrediction ? 1 : 0);
    const auto play = [&game](const char* text) {
        // The records keep no promotion piece: the console's promotions are
        // to a queen.
        strong::Move m = strong::FindMove(game->Current(), text);
        if (!m) m = strong::FindMove(game->Current(), std::string(text) + "q");
        if (m) game->Play(m);
        return static_cast<bool>(m);
    };
    for (int pair = 1; pair <= std::max(engineMoves, userMoves); ++pair) {
        for (const bool engineTurn : {engineWhite, !engineWhite}) {
            const bool recorded = engineTurn ? pair <= engineMoves : pair <= userMoves;
            if (!recorded) continue;
            const char* text = engineTurn ? EngineMoveHistory[pair].data() : UserMoveHistory[pair].data();
            if (text[0] == '\0' || !play(text)) return nullptr;
        }
    }
    if (withPrediction && PredictedReply.from != 0 &&
        !play(MoveToText(GamePosition, PredictedReply.from, PredictedReply.to).c_str()))
        return nullptr;
    // The records must lead to the position searched: its pieces and side
    // to move.
    const auto placement = [](const std::string& fen) { return fen.substr(0, fen.find(' ', fen.find(' ') + 1)); };
    if (placement(game->Current().ToFen()) != placement(strong::FromPosition(root).ToFen()))
        return nullptr;
    return game;
}

SearchRequest ConsoleGame::GameRequest(SearchMode mode) {
    SearchRequest request;
    request.position = GamePosition;
    request.history = &GameSignatures;
    request.depth = DepthLimit;
    request.mode = mode;
    request.time = &Clock;
    request.control = &ConsoleControl();
    request.book = &GameBook;
    return request;
}

void ConsoleGame::StoreUserMoveText(int engineMoveCount, const char* text) {
    // The user answers the engine's move of the same pair (engine White), or
    // opens the next pair (engine Black).
    const int pair = GamePosition.EngineColor == 1 ? engineMoveCount : engineMoveCount + 1;
    if (pair < 1 || pair >= HistoryEntries) return;
    StoreText(UserMoveHistory[pair], text);
}

void ConsoleGame::ResetConsoleState() {
    EngineMoveCount = 0;
    MoveNumber = 1;
    UserMove = Move{};
    PonderCountRaise = 0;
    for (auto& entry : EngineMoveHistory) entry.fill('\0');
    for (auto& entry : UserMoveHistory) entry.fill('\0');
    HardMode = 1;
    GamePosition = Position{};
    GameSignatures.Clear();
    Clock = ConsoleClock{};
    GameBook = BookState{};
    GameOptions().Set(*GameOptions().Find("UCI_LimitStrength"), "false");
    ApplyStrength(GameOptions(), GameEngine());
    DepthLimit = MaxSearchDepth;
    TakeBackPending = 0;
    GameEngine().NewGame();
    ResetMoveStack(GameMoveStack());
    ResetPrediction();
}

void EndProgram() {
    std::fflush(stdout);
    throw ProgramEnd{};
}

int ConsoleGame::Run(int argc, char** argv) {
    if (argc > 1 && argv[1][0] == '-') return 0;
    // Unbuffered from the first line on, so that a front end sees every line
    // (the handshake's own message included) at once.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    try {
        RunHandshake();
        PrepareGame();
        if (GamePosition.EngineColor == 2) PlayUserFirstMove();
        PlayGame();
    } catch (const ProgramEnd&) {
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace tess
