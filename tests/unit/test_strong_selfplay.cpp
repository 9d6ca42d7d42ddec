// Self-play games for training data: the book's games as moves, and games
// that depend on their seed alone and keep only the positions worth
// learning from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "strong/movegen.hpp"
#include "strong/position.hpp"
#include "strong/search.hpp"
#include "training/selfplay.hpp"

namespace tess::strong {
namespace {

std::vector<std::string> Texts(const std::vector<Move>& moves) {
    std::vector<std::string> texts;
    for (Move m : moves) texts.push_back(MoveText(m));
    return texts;
}

TEST(StrongSelfPlay, BookGamesAreReadMovePairByMovePair) {
    const std::string book =
        "e2e4 e7e5\n"
        "g1f3 b8c6\n"
        "f1c4 f8c5\n"
        "O-O g8f6\r\n"
        "d2d3 o-o\n"
        "!\n"
        "\n"
        "d2d4 d7d5\n"
        "c2c4 e7e5x\n"  // the black move is not legal: the game stops before it
        "b1c3 g8f6\n"
        "!\n"
        "e2e5 e7e5\n"  // nothing legal: no game
        "!\n";
    const auto games = ReadBookGames(book);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(Texts(games[0]), (std::vector<std::string>{"e2e4", "e7e5", "g1f3", "b8c6", "f1c4",
                                                         "f8c5", "e1g1", "g8f6", "d2d3", "e8g8"}));
    EXPECT_EQ(Texts(games[1]), (std::vector<std::string>{"d2d4", "d7d5", "c2c4"}));
}

TEST(StrongSelfPlay, AGameDependsOnItsSeedAloneAndKeepsQuietPositions) {
    const auto book = ReadBookGames("e2e4 e7e5\ng1f3 b8c6\n!\nd2d4 d7d5\n!\n");
    SelfPlaySettings settings;
    settings.nodes = 400;
    settings.maxPlies = 60;
    Searcher first;
    Searcher second;
    second.SetHashMegabytes(2);
    const SelfPlayGame a = PlaySelfPlayGame(first, book, settings, GameSeed(5, 3));
    // A searcher that played another game first must not play this one
    // differently.
    PlaySelfPlayGame(second, book, settings, GameSeed(5, 4));
    const SelfPlayGame b = PlaySelfPlayGame(second, book, settings, GameSeed(5, 3));
    EXPECT_EQ(TrainingLines(a), TrainingLines(b));
    EXPECT_EQ(a.ending, b.ending);
    EXPECT_NE(TrainingLines(a),
              TrainingLines(PlaySelfPlayGame(first, book, settings, GameSeed(6, 3))));

    ASSERT_FALSE(a.positions.empty());
    EXPECT_TRUE(a.result == 0.0 || a.result == 0.5 || a.result == 1.0);
    EXPECT_GE(a.openingPlies, settings.randomPlies);
    for (const TrainingPosition& p : a.positions) {
        Board board;
        ASSERT_EQ(board.FromFen(p.fen), "") << p.fen;
        EXPECT_FALSE(board.InCheck()) << p.fen;
        EXPECT_LT(std::abs(p.score), MateBound) << p.fen;
    }
    const std::string lines = TrainingLines(a);
    const std::string last = a.result == 1.0 ? "1.0" : a.result == 0.0 ? "0.0" : "0.5";
    EXPECT_EQ(lines.substr(lines.size() - 4), last + "\n");
}

}  // namespace
}  // namespace tess::strong
