// Zobrist keys: the fixed-seed generator, the random table and the full
// recomputation of both position keys.
#include "board/keys.hpp"

#include "board/board.hpp"

namespace tess {

namespace {

constexpr int SeedWords = 55;
// The generator's two lags: X[n] = X[n-24] + X[n-55] (mod 2^32). Over the
// circular state they appear as the starting positions of the two indices.
constexpr int FirstLagStart = 23;
constexpr int SecondLagStart = 54;

// Initial state of the generator. Every compiled book depends on these words
// and on the order in which InitZobristTable draws from them.
constexpr std::array<std::uint32_t, SeedWords> GeneratorSeed = {
    1410651636u, 3012776752u, 3497475623u, 2892145026u, 1571949714u, 3253082284u, 3489895018u,
    387949491u,  2597396737u, 1981903553u, 3160251843u, 129444464u,  1851443344u, 4156445905u,
    224604922u,  1455067070u, 3953493484u, 1460937157u, 2528362617u, 317430674u,  3229354360u,
    117491133u,  832845075u,  1961600170u, 1321557429u, 747750121u,  545747446u,  810476036u,
    503334515u,  4088144633u, 2824216555u, 3738252341u, 3493754131u, 3672533954u, 29494241u,
    1180928407u, 4213624418u, 33062851u,   3221315737u, 1145213552u, 2957984897u, 4078668503u,
    2262661702u, 65478801u,   2527208841u, 1960622036u, 315685891u,  1196037864u, 804614524u,
    1421733266u, 2017105031u, 3882325900u, 810735053u,  384606609u,  2393861397u};

// Piece codes that own a row of random numbers, in drawing order.
constexpr std::array<int, 12> KeyedCodes = {OwnRook,   OwnKnight, OwnBishop, OwnQueen,
                                            OwnKing,   OwnPawn,   OppPawn,   OppRook,
                                            OppKnight, OppBishop, OppQueen,  OppKing};

}  // namespace

KeyGenerator::KeyGenerator() : y_(GeneratorSeed), j_(FirstLagStart), k_(SecondLagStart) {}

std::uint32_t KeyGenerator::NextWord() {
    y_[k_] += y_[j_];
    const std::uint32_t word = y_[k_];
    if (--j_ < 0) j_ = SeedWords - 1;
    if (--k_ < 0) k_ = SeedWords - 1;
    return word;
}

std::uint64_t KeyGenerator::NextPair() {
    const std::uint32_t low = NextWord();
    const std::uint32_t high = NextWord();
    return MakeKey(low, high);
}

const std::array<std::array<std::uint64_t, 128>, 24> ZobristTable = [] {
    std::array<std::array<std::uint64_t, 128>, 24> table{};
    KeyGenerator generator;
    for (const int code : KeyedCodes)
        for (int sq = FirstPlayingCell; sq <= LastPlayingCell; ++sq)
            table[code][sq] = generator.NextPair();
    return table;
}();

void ComputeHashKeys(Position& pos) {
    std::uint64_t key = 0;
    std::uint64_t pawnKey = 0;
    for (int sq = FirstPlayingCell; sq <= LastPlayingCell; ++sq) {
        const int code = pos.Board[sq];
        // Only piece codes carry a side flag; the bound keeps a corrupt cell
        // from reading outside the table.
        if ((code & (OwnFlag | OppFlag)) == 0 || code >= static_cast<int>(ZobristTable.size()))
            continue;
        key ^= ZobristTable[code][sq];
        if (code == OwnPawn || code == OppPawn) pawnKey ^= ZobristTable[code][sq];
    }
    pos.HashKey = key;
    pos.PawnHashKey = pawnKey;
}

}  // namespace tess
