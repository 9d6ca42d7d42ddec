#include "strong/move.hpp"

namespace tess::strong {

std::string SquareText(Square s) {
    return {static_cast<char>('a' + FileOf(s)), static_cast<char>('1' + RankOf(s))};
}

std::string MoveText(Move m, bool chess960) {
    if (!m) return "0000";
    const bool kingsMove = m.IsCastling() && !chess960 && m.Destination() != m.From();
    std::string text = SquareText(m.From()) + SquareText(kingsMove ? m.Destination() : m.To());
    // Indexed by PieceType.
    constexpr char PromotionLetters[] = "pnbrqk";
    if (m.IsPromotion()) text += PromotionLetters[m.PromotionType()];
    return text;
}

std::string CastlingText(Move m) { return m.Flag() == ShortCastleFlag ? "O-O" : "O-O-O"; }

}  // namespace tess::strong
