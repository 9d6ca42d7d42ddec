// The game record, take-back from stored signatures, and the predicted reply
// placed on the board.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "book/probe.hpp"
#include "driver/game.hpp"
#include "driver/input.hpp"
#include "eval/tables.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/ttable.hpp"
#include "engine_access.hpp"
#include "test_control.hpp"
#include "worker_access.hpp"

namespace tess {
namespace {

// Runs the test inside a fresh temporary directory.
class TempDirectory {
  public:
    TempDirectory() {
        char pattern[] = "/tmp/tess-driver-XXXXXX";
        dir_ = mkdtemp(pattern);
        old_ = getcwd(nullptr, 0);
        EXPECT_EQ(chdir(dir_.c_str()), 0);
    }
    ~TempDirectory() {
        EXPECT_EQ(chdir(old_), 0);
        std::free(old_);
        std::system(("rm -rf " + dir_).c_str());
    }
    std::string Read(const char* name) const {
        std::ifstream file(dir_ + "/" + name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool Exists(const char* name) const {
        struct stat info;
        return stat((dir_ + "/" + name).c_str(), &info) == 0;
    }

  private:
    std::string dir_;
    char* old_ = nullptr;
};

void SetText(std::array<char, MoveTextSize>& entry, const char* text) {
    std::snprintf(entry.data(), entry.size(), "%s", text);
}

class GameTest : public testcontrol::GameFixture {
  protected:
    void SetUp() override { ResetGame(); }
    void TearDown() override { ResetGame(); }
    void ResetGame() {
        ResetConsoleState();
        SetUpBoard(GamePosition);  // reads the board's frame
        GameBook.BookLife = 0;
    }
    // The board with one opponent piece moved from one cell to another.
    void ExpectGuessPlaced(const std::array<int, BoardCells>& before, int from, int to,
                           int piece) {
        for (int cell = 0; cell < BoardCells; ++cell) {
            if (cell == from) {
                EXPECT_EQ(GamePosition.Board[cell], Empty);
            } else if (cell == to) {
                EXPECT_EQ(GamePosition.Board[cell], piece);
            } else {
                EXPECT_EQ(GamePosition.Board[cell], before[cell]) << "cell " << cell;
            }
        }
    }
};

const char* const WhiteEngineTags =
    "[Event \"\"]\n[Site  \"\"]\n[Date \"\"]\n[White \"Tessaline v0.90\"]\n"
    "[Black \"\"]\n[Result \"\"]\n";
const char* const BlackEngineTags =
    "[Event \"\"]\n[Site  \"\"]\n[Date \"\"]\n[White \"\"]\n"
    "[Black \"Tessaline v0.90\"]\n[Result \"\"]\n";

// The strong search sees the console game's repetitions: the game replayed
// from the records of its moves, when they lead to the position searched.
TEST_F(GameTest, ReplaysTheGameForTheStrongSearch) {
    GamePosition.EngineColor = 1;
    SetText(EngineMoveHistory[1], "g1f3");
    SetText(UserMoveHistory[1], "g8f6");
    SetText(EngineMoveHistory[2], "f3g1");
    SetText(UserMoveHistory[2], "f6g8");
    EngineMoveCount = 3;  // the engine's third move is searched
    std::unique_ptr<ChessGame> game = ReplayedGame(GamePosition, false);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->Moves().size(), 4u);
    EXPECT_EQ(game->Repetitions(), 1) << "the start position stood before";
    // Stale records past the moves made are not read.
    SetText(EngineMoveHistory[3], "e2e4");
    EXPECT_NE(ReplayedGame(GamePosition, false), nullptr);
    // Records that do not lead to the position give no game.
    SetText(UserMoveHistory[2], "b8c6");
    EXPECT_EQ(ReplayedGame(GamePosition, false), nullptr);
    SetText(UserMoveHistory[2], "x");
    EXPECT_EQ(ReplayedGame(GamePosition, false), nullptr);
}

TEST_F(GameTest, ExitBeforeAnyMoveWritesOnlyTheTags) {
    TempDirectory dir;
    GamePosition.EngineColor = 2;
    int from = 0;
    int to = 0;
    EXPECT_EXIT(testcontrol::RunAsProgram([&] { ParseMoveText("exit", from, to); }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.Read("chess.txt"), BlackEngineTags);
}

TEST_F(GameTest, RecordShowsPairsInColourOrder) {
    TempDirectory dir;
    GamePosition.EngineColor = 1;
    SetText(EngineMoveHistory[1], "e2e4");
    SetText(UserMoveHistory[1], "e7e5");
    SetText(EngineMoveHistory[2], "g1f3");
    EngineMoveCount = 2;
    int from = 0;
    int to = 0;
    EXPECT_EXIT(testcontrol::RunAsProgram([&] { ParseMoveText("  quit now", from, to); }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.Read("chess.txt"), std::string(WhiteEngineTags) + "1. e2e4 e7e5\n2. g1f3 \n");

    // Leaving while the engine thinks on the user's time: the raised count
    // is left out.
    EngineMoveCount = 3;
    PonderCountRaise = 1;
    EXPECT_EXIT(testcontrol::RunAsProgram([&] { WriteGameRecord(); }), ::testing::ExitedWithCode(0),
                "");
    EXPECT_EQ(dir.Read("chess.txt"), std::string(WhiteEngineTags) + "1. e2e4 e7e5\n2. g1f3 \n");

    GamePosition.EngineColor = 2;
    PonderCountRaise = 0;
    EngineMoveCount = 1;
    SetText(UserMoveHistory[1], "d2d4");
    SetText(EngineMoveHistory[1], "?");
    EXPECT_EXIT(testcontrol::RunAsProgram([&] { WriteGameRecord(); }), ::testing::ExitedWithCode(0),
                "");
    EXPECT_EQ(dir.Read("chess.txt"), std::string(BlackEngineTags) + "1. d2d4 ?\n");
}

TEST_F(GameTest, UnwritableRecordReportsOnStandardError) {
    TempDirectory dir;
    ASSERT_EQ(mkdir("chess.txt", 0755), 0);
    EXPECT_EXIT(testcontrol::RunAsProgram([&] { WriteGameRecord(); }), ::testing::ExitedWithCode(0),
                "Couldn't open file \"chess.txt\" for writing!\n");
}

TEST_F(GameTest, TakeBackRestoresThePositionBeforeTheUsersMove) {
    GamePosition.EngineColor = 2;
    SetUpBoard(GamePosition);
    BuildPieceLists(GamePosition);
    const auto initial = GamePosition.Board;
    GameSignatures.Append(GamePosition);
    ApplyUserMove(GamePosition, 84, 64);  // e2e4
    ApplyUserMove(GamePosition, 34, 54);  // engine e7e5
    EngineMoveCount = 1;
    GameSignatures.Append(GamePosition);
    Clock.TimeBank = 4.5;

    TakeBack();
    EXPECT_EQ(GamePosition.Board, initial);
    EXPECT_EQ(EngineMoveCount, 0);
    EXPECT_EQ(GameSignatures.Count(), 1);
    EXPECT_EQ(Clock.TimeBank, 0.0);
    EXPECT_EQ(GamePosition.OppMoveCount, 20) << "the user's moves of the restored position";
    EXPECT_EQ(GamePosition.OppKingSquare, 94);

    testing::internal::CaptureStdout();
    TakeBack();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "couldn't undo a move - at start of game\n");
    EXPECT_EQ(GamePosition.Board, initial);
    EXPECT_EQ(GameSignatures.Count(), 1);
    EXPECT_EQ(EngineMoveCount, 0);
}

TEST_F(GameTest, EngineAsWhiteCannotTakeBackItsFirstMove) {
    GamePosition.EngineColor = 1;
    SetUpBoard(GamePosition);
    ApplyUserMove(GamePosition, 35, 55);  // engine e2e4
    EngineMoveCount = 1;
    SetText(EngineMoveHistory[1], "e2e4");
    GameSignatures.Append(GamePosition);
    const auto afterFirst = GamePosition.Board;
    testing::internal::CaptureStdout();
    TakeBack();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "couldn't undo a move - at start of game\n");
    EXPECT_EQ(EngineMoveCount, 1);

    ApplyUserMove(GamePosition, 85, 65);  // user e7e5
    SetText(UserMoveHistory[1], "e7e5");
    ApplyUserMove(GamePosition, 27, 46);  // engine g1f3
    EngineMoveCount = 2;
    GameSignatures.Append(GamePosition);
    TakeBack();
    EXPECT_EQ(GamePosition.Board, afterFirst);
    EXPECT_EQ(EngineMoveCount, 1);
    EXPECT_STREQ(UserMoveHistory[1].data(), "") << "the user's move was taken back too";
    EXPECT_STREQ(EngineMoveHistory[1].data(), "e2e4");
}

TEST_F(GameTest, TakeBackKeepsPromotedPieces) {
    GamePosition.EngineColor = 1;
    GamePosition.Board.fill(OffBoard);
    for (int rank = 20; rank <= 90; rank += 10) {
        for (int file = 1; file <= 8; ++file) GamePosition.Board[rank + file] = Empty;
    }
    GamePosition.Board[21] = OwnKing;
    GamePosition.Board[98] = OppKing;
    GamePosition.Board[97] = OwnQueen;   // a promoted engine pawn
    GamePosition.Board[22] = OppKnight;  // a user pawn promoted to a knight
    GamePosition.Board[55] = OwnPawn;
    const auto stored = GamePosition.Board;
    GameSignatures.Append(GamePosition);
    GamePosition.Board[55] = Empty;
    GamePosition.Board[65] = OwnPawn;
    GamePosition.Board[97] = Empty;
    EngineMoveCount = 2;
    GameSignatures.Append(GamePosition);
    TakeBack();
    EXPECT_EQ(GamePosition.Board, stored);
}

class PredictTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        Worker& w = Searcher();
        for (auto& row : Inside(w).PVTable) row.fill(Move{});
        Inside(w).NominalDepth = 4;
        Inside(w).stack.Ply = 1;
        Inside(w).Pondering = 1;
    }
    Worker& Searcher() { return EngineTestAccess::MainWorker(GameEngine()); }
    // An empty board with the two kings.
    void KingsOnly(int ownKing, int oppKing) {
        GamePosition.Board.fill(OffBoard);
        for (int rank = 20; rank <= 90; rank += 10) {
            for (int file = 1; file <= 8; ++file) GamePosition.Board[rank + file] = Empty;
        }
        GamePosition.Board[129] = Empty;
        GamePosition.Board[131] = Empty;
        GamePosition.Board[ownKing] = OwnKing;
        GamePosition.Board[oppKing] = OppKing;
    }
};

TEST_F(PredictTest, ReplyFromThePrincipalVariationIsPlacedAndRemoved) {
    GamePosition.EngineColor = 1;
    SetUpBoard(GamePosition);
    ApplyUserMove(GamePosition, 35, 55);
    BuildPieceLists(GamePosition);
    const auto before = GamePosition.Board;
    testing::internal::CaptureStdout();
    PredictReply(Move{85, 65});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Assumed e7e5\n\nPlease enter your move (or just enter to play e7e5)\n");
    EXPECT_EQ(PredictedReply, (Move{85, 65}));
    EXPECT_EQ(Inside(Searcher()).Pondering, 1);
    ExpectGuessPlaced(before, 85, 65, OppPawn);
    RemovePrediction();
    EXPECT_EQ(GamePosition.Board, before);
    EXPECT_EQ(PredictedReply, (Move{85, 65})) << "kept until the next guess";
}

TEST_F(PredictTest, NoGuessWhileTheBookIsInUse) {
    GamePosition.EngineColor = 1;
    SetUpBoard(GamePosition);
    BuildPieceLists(GamePosition);
    const auto before = GamePosition.Board;
    GameBook.BookLife = 1;
    testing::internal::CaptureStdout();
    PredictReply(Move{85, 65});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nPlease enter your move (or just enter to play ?)\n");
    EXPECT_EQ(PredictedReply, (Move{0, 0}));
    EXPECT_EQ(GamePosition.Board, before);
}

TEST_F(PredictTest, GuessedKingMoveCarriesTheKingSquare) {
    GamePosition.EngineColor = 1;
    KingsOnly(21, 95);
    GamePosition.Board[31] = OwnPawn;
    BuildPieceLists(GamePosition);
    const auto before = GamePosition.Board;
    const Move expected = Move{95, 94};
    testing::internal::CaptureStdout();
    PredictReply(expected);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GamePosition.OppKingSquare, 94);
    ExpectGuessPlaced(before, 95, 94, OppKing);
    RemovePrediction();
    EXPECT_EQ(GamePosition.OppKingSquare, 95);
    EXPECT_EQ(GamePosition.Board, before);
}

TEST_F(PredictTest, GuessedPromotionBecomesAQueenAndIsUndone) {
    GamePosition.EngineColor = 1;
    KingsOnly(28, 95);
    GamePosition.Board[32] = OppPawn;
    GamePosition.Board[21] = OwnRook;
    BuildPieceLists(GamePosition);
    const auto before = GamePosition.Board;
    GamePosition.OppPromotionPiece = OppKnight;  // left from an earlier user move
    const Move expected = Move{32, 21};
    testing::internal::CaptureStdout();
    PredictReply(expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Assumed b2a1\n\nPlease enter your move (or just enter to play b2a1)\n");
    ExpectGuessPlaced(before, 32, 21, OppQueen);
    RemovePrediction();
    EXPECT_EQ(GamePosition.Board, before);
}

TEST_F(PredictTest, GuessLeavingTheUsersKingAttackedIsTakenBack) {
    GamePosition.EngineColor = 1;
    KingsOnly(21, 95);
    GamePosition.Board[26] = OwnRook;
    BuildPieceLists(GamePosition);
    const auto before = GamePosition.Board;
    const Move expected = Move{95, 96};  // king steps onto the rook's file
    testing::internal::CaptureStdout();
    PredictReply(expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nPlease enter your move (or just enter to play ?)\n");
    EXPECT_EQ(PredictedReply, (Move{0, 0}));
    EXPECT_EQ(GamePosition.Board, before);
    EXPECT_EQ(GamePosition.OppKingSquare, 95);
}

std::int32_t FrozenClock() { return 0; }

TEST_F(PredictTest, ImpossibleReplyIsReplacedByAShortSearch) {
    GamePosition.EngineColor = 1;
    SetUpBoard(GamePosition);
    ApplyUserMove(GamePosition, 35, 55);
    BuildPieceLists(GamePosition);
    ComputeHashKeys(GamePosition);
    PrepareMaterialValues(GamePosition, Inside(Searcher()).evals.PieceValue);
    const auto before = GamePosition.Board;
    SetTestClock(FrozenClock);  // the short search counts time: keep it at 0
    Clock.SearchClockMark = 0;
    Clock.ElapsedSeconds = 0;
    const Move expected = Move{91, 71};  // a rook cannot jump its pawn
    testing::internal::CaptureStdout();
    PredictReply(expected);
    const std::string out = testing::internal::GetCapturedStdout();
    SetTestClock(nullptr);

    ASSERT_NE(PredictedReply.from, 0);
    const std::string text =
        MoveToText(GamePosition, PredictedReply.from, PredictedReply.to).c_str();
    EXPECT_EQ(out, "Assumed " + text + "\n\nPlease enter your move (or just enter to play " + text +
                       ")\n");
    EXPECT_EQ(Inside(Searcher()).NominalDepth, 4) << "restored after the search";
    EXPECT_EQ(Inside(Searcher()).NullMoveAtPly[1], 0);
    EXPECT_EQ(Inside(Searcher()).stack.Ply, 1);
    ExpectGuessPlaced(before, PredictedReply.from, PredictedReply.to, before[PredictedReply.from]);
}

}  // namespace
}  // namespace tess
