// The win/draw/loss model: three shares of 1000 that mirror with the score,
// grow with it, and are certain at a mate.
#include <gtest/gtest.h>

#include <string>

#include "engine/wdl.hpp"
#include "strong/position.hpp"

namespace tess {
namespace {

constexpr int StartMaterial = 78;

TEST(Wdl, MaterialCountsBothSidesPiecesButNotKings) {
    struct Case {
        const char* fen;
        int material;
    };
    const Case cases[] = {
        {strong::StartFen, StartMaterial},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/P7/4K2R w K - 0 1", 6},
        {"3qk3/8/8/8/8/8/8/2N1KB2 b - - 0 1", 15},
    };
    for (const Case& c : cases) {
        strong::Board board;
        ASSERT_EQ(board.FromFen(c.fen), "") << c.fen;
        EXPECT_EQ(WdlMaterial(board), c.material) << c.fen;
    }
}

TEST(Wdl, SharesSumToOneThousandAndMirrorWithTheScore) {
    for (int material = 0; material <= StartMaterial + 10; ++material)
        for (int cp = -3000; cp <= 3000; cp += 7) {
            const Wdl w = WdlOf({false, cp}, material);
            const Wdl mirrored = WdlOf({false, -cp}, material);
            ASSERT_GE(w.win, 0);
            ASSERT_GE(w.draw, 0);
            ASSERT_GE(w.loss, 0);
            ASSERT_EQ(w.win + w.draw + w.loss, 1000) << cp << " at " << material;
            ASSERT_EQ(w, (Wdl{mirrored.loss, mirrored.draw, mirrored.win}))
                << cp << " at " << material;
        }
}

TEST(Wdl, WinGrowsAndLossFallsWithTheScore) {
    for (int material = 0; material <= StartMaterial; ++material) {
        Wdl last = WdlOf({false, -3000}, material);
        for (int cp = -2999; cp <= 3000; ++cp) {
            const Wdl w = WdlOf({false, cp}, material);
            ASSERT_GE(w.win, last.win) << cp << " at " << material;
            ASSERT_LE(w.loss, last.loss) << cp << " at " << material;
            last = w;
        }
        // Thirty pawns up is a won game whatever is left.
        EXPECT_EQ(WdlOf({false, 3000}, material).win, 1000) << material;
    }
}

TEST(Wdl, DrawsGrowAsMaterialGoesAtAnEvenScore) {
    EXPECT_GT(WdlOf({false, 0}, 10).draw, WdlOf({false, 0}, StartMaterial).draw);
    // A pawn up with a full board wins more often than it loses.
    const Wdl pawnUp = WdlOf({false, 100}, StartMaterial);
    EXPECT_GT(pawnUp.win, pawnUp.loss);
}

TEST(Wdl, MatesAreCertain) {
    struct Case {
        EngineScore score;
        Wdl wdl;
    };
    const Case cases[] = {
        {{true, 1}, {1000, 0, 0}},
        {{true, 30}, {1000, 0, 0}},
        {{true, -1}, {0, 0, 1000}},
        {{true, 0}, {0, 0, 1000}},  // mated at the root
    };
    for (const Case& c : cases)
        for (int material : {0, 40, StartMaterial})
            EXPECT_EQ(WdlOf(c.score, material), c.wdl) << c.score.value << " at " << material;
}

}  // namespace
}  // namespace tess
