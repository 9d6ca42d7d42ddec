#include "strong/attacks.hpp"

namespace tess::strong {

namespace {

// The steps of a rook and of a bishop as (file, rank) offsets.
constexpr int RookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
// The jumps of a knight and the steps of a king as (file, rank) offsets.
constexpr int KnightJumps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                   {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int KingSteps[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                 {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// The magic number of each square's rook attacks, a1 first. Any number
// that maps every relevant occupancy to a slot of its own (or to one shared
// only with an occupancy of the same attacks) serves; these were found by a
// search over sparse random numbers from a fixed seed, and the attack test
// checks every occupancy against the ray walk.
constexpr Bitboard RookMagics[SquareCount] = {
    0x1080004008801020ULL, 0x0840092002C03000ULL, 0x1900200010400900ULL, 0x0880100008000480ULL,
    0x4200100420080200ULL, 0x8100020100080400ULL, 0x0200040110886200ULL, 0x0200008040220411ULL,
    0x0404800084400220ULL, 0x0000401000402000ULL, 0x0086001081220440ULL, 0x0408800800100280ULL,
    0x000A001201040820ULL, 0x8848800200840080ULL, 0x4001000100040200ULL, 0x0442000102105084ULL,
    0x9080010020804100ULL, 0x0040404000201009ULL, 0x0000808010002009ULL, 0x2200090021D00100ULL,
    0x0008008008040080ULL, 0x0004004002010040ULL, 0x0011040008015042ULL, 0x00000A0001768104ULL,
    0x0000800080204009ULL, 0x2010004140002001ULL, 0x9800200280100080ULL, 0x1000100080080080ULL,
    0x0442000A00049020ULL, 0x2100040080020080ULL, 0x0800120400900148ULL, 0x0010040A00128541ULL,
    0x2800804000800030ULL, 0x1010002000400041ULL, 0x4000200011004100ULL, 0x0610008410800800ULL,
    0x0400802402800800ULL, 0xC100020080800400ULL, 0x0002000802000401ULL, 0x0182085882000401ULL,
    0x0220204000808000ULL, 0x2860100040024022ULL, 0x0001002004110040ULL, 0x99101042000A0020ULL,
    0x0004080004008080ULL, 0x0010040002008080ULL, 0x2012004881020004ULL, 0x8300842444820011ULL,
    0x0088403882010200ULL, 0x0820400080210100ULL, 0x0110910040A00300ULL, 0x0801100280080480ULL,
    0x0242009008200600ULL, 0x1002000489500200ULL, 0x0040800200010080ULL, 0x0091800041000080ULL,
    0x0000209300488001ULL, 0x04C1002414824001ULL, 0x020020000B001041ULL, 0x7000100004200901ULL,
    0x8002002004100802ULL, 0x30010002084C0007ULL, 0x0888221800813004ULL, 0x4000002840840112ULL,
};

// The magic number of each square's bishop attacks, a1 first (found and
// checked as the rook's).
constexpr Bitboard BishopMagics[SquareCount] = {
    0xA010041108003100ULL, 0x006082020A002900ULL, 0x6810010619200000ULL, 0x08281A0520000408ULL,
    0x0001104001000400ULL, 0x0018901008048400ULL, 0x00040A0210245280ULL, 0x000200210808A402ULL,
    0x9140048410821200ULL, 0x0800091010820041ULL, 0x20504804832202C0ULL, 0x0100091401081000ULL,
    0x8021011140000012ULL, 0x0810020804450400ULL, 0x208B0542109008A2ULL, 0x0080084A08040204ULL,
    0x0040E2A80811244CULL, 0x2505022008008108ULL, 0x0430220100420040ULL, 0x010A040420220040ULL,
    0x1105000290400000ULL, 0x0093001200822120ULL, 0x4000A62048043004ULL, 0x280120048A015004ULL,
    0x006090002A020814ULL, 0x44042000240800D0ULL, 0x01102800040A4400ULL, 0x1004080080220040ULL,
    0x0001001011004024ULL, 0x0010044000805040ULL, 0x0914041200820100ULL, 0x0004821012821480ULL,
    0x0024040500C05021ULL, 0x0088611002080200ULL, 0x0116080A00040020ULL, 0x4000020080080080ULL,
    0x2450450140840040ULL, 0x0000880201484100ULL, 0x0222020404020092ULL, 0x8081110600002E00ULL,
    0x2842101105000801ULL, 0x1100809008001025ULL, 0x00020202221C0400ULL, 0x0422014022009020ULL,
    0x0210046102100C00ULL, 0xC004008082029102ULL, 0x00AA461801101200ULL, 0x0404080080201108ULL,
    0x020542108C205002ULL, 0x0410544804100100ULL, 0x0040910841100000ULL, 0x0400200042021100ULL,
    0x00004204850400C0ULL, 0x0200100410A42102ULL, 0x1040020801210102ULL, 0x0805040410420000ULL,
    0x2884804130100200ULL, 0x800C262201242000ULL, 0x1058000194108800ULL, 0x0014221054420204ULL,
    0x0104000012A02200ULL, 0x0200881003300100ULL, 0x0140400202840100ULL, 0x0402020801010201ULL,
};

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The squares reached from s by the given (file, rank) offsets.
template <std::size_t N>
Bitboard LeaperAttacks(Square s, const int (&offsets)[N][2]) {
    Bitboard b = 0;
    for (const auto& o : offsets) {
        const int f = FileOf(s) + o[0], r = RankOf(s) + o[1];
        if (OnBoard(f, r)) b |= BitOf(SquareAt(f, r));
    }
    return b;
}

// The squares a slider on s could be blocked on: its empty-board rays
// without the last square of each ray (a piece there blocks nothing).
Bitboard RelevantMask(PieceType slider, Square s) {
    const auto& steps = slider == Rook ? RookSteps : BishopSteps;
    Bitboard mask = 0;
    for (const auto& st : steps) {
        int f = FileOf(s) + st[0], r = RankOf(s) + st[1];
        while (OnBoard(f + st[0], r + st[1])) {
            mask |= BitOf(SquareAt(f, r));
            f += st[0];
            r += st[1];
        }
    }
    return mask;
}

// Fills the magic entries of one slider type and its attack table: each
// square's block holds, for every subset of its mask (carry-rippler
// enumeration), the attacks with that subset occupied.
void BuildSliderTable(PieceType slider, const Bitboard (&numbers)[SquareCount],
                      std::array<SliderMagic, SquareCount>& magics, Bitboard* table) {
    std::uint32_t offset = 0;
    for (Square s = A1; s <= H8; ++s) {
        SliderMagic& m = magics[s];
        m.mask = RelevantMask(slider, s);
        m.magic = numbers[s];
        const int bits = PopCount(m.mask);
        m.shift = static_cast<std::uint32_t>(SquareCount - bits);
        m.offset = offset;
        Bitboard subset = 0;
        do {
            table[m.Index(subset)] = SlidingAttacks(slider, s, subset);
            subset = (subset - m.mask) & m.mask;
        } while (subset != 0);
        offset += std::uint32_t{1} << bits;
    }
}

}  // namespace

Bitboard SlidingAttacks(PieceType slider, Square s, Bitboard occupied) {
    const auto& steps = slider == Rook ? RookSteps : BishopSteps;
    Bitboard attacks = 0;
    for (const auto& st : steps) {
        int f = FileOf(s) + st[0], r = RankOf(s) + st[1];
        while (OnBoard(f, r)) {
            const Square to = SquareAt(f, r);
            attacks |= BitOf(to);
            if (Contains(occupied, to)) break;
            f += st[0];
            r += st[1];
        }
    }
    return attacks;
}

AttackTables::AttackTables() {
    for (Square s = A1; s <= H8; ++s) {
        king[s] = LeaperAttacks(s, KingSteps);
        knight[s] = LeaperAttacks(s, KnightJumps);
        pawn[White][s] = Shift<NorthEast>(BitOf(s)) | Shift<NorthWest>(BitOf(s));
        pawn[Black][s] = Shift<SouthEast>(BitOf(s)) | Shift<SouthWest>(BitOf(s));
    }
    BuildSliderTable(Rook, RookMagics, rookMagic, rookAttacks.data());
    BuildSliderTable(Bishop, BishopMagics, bishopMagic, bishopAttacks.data());

    for (Square a = A1; a <= H8; ++a) {
        for (Square b = A1; b <= H8; ++b) {
            if (a == b) continue;
            for (PieceType slider : {Bishop, Rook}) {
                if (!Contains(SlidingAttacks(slider, a, 0), b)) continue;
                line[a][b] = (SlidingAttacks(slider, a, 0) & SlidingAttacks(slider, b, 0)) |
                             BitOf(a) | BitOf(b);
                between[a][b] =
                    SlidingAttacks(slider, a, BitOf(b)) & SlidingAttacks(slider, b, BitOf(a));
            }
        }
    }
}

const AttackTables Attacks;

}  // namespace tess::strong
