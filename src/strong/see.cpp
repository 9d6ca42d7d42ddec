// Static exchange evaluation by the swap method, with x-ray attackers
// uncovered as pieces leave the line.
#include "strong/see.hpp"

namespace tess::strong {

bool SeeAtLeast(const Board& board, Move m, int threshold) {
    // Castling and en passant neither lose nor gain in the exchange's view
    // beyond their plain balance.
    if (m.IsCastling()) return threshold <= 0;
    const Square from = m.From(), to = m.To();

    int swap = (m.Flag() == EnPassantFlag ? SeeValue[Pawn]
                : m.IsCapture()           ? SeeValue[TypeOf(board.PieceOn(to))]
                                          : 0) -
               threshold;
    if (m.IsPromotion()) swap += SeeValue[m.PromotionType()] - SeeValue[Pawn];
    if (swap < 0) return false;

    const PieceType moved = m.IsPromotion() ? m.PromotionType() : TypeOf(board.PieceOn(from));
    swap = SeeValue[moved] - swap;
    if (swap <= 0) return true;

    Bitboard occupied = board.Occupied() ^ BitOf(from) ^ BitOf(to);
    if (m.Flag() == EnPassantFlag) occupied ^= BitOf(to - PawnPush(board.SideToMove()));
    Bitboard attackers = board.AttackersTo(to, occupied) & occupied;
    const Bitboard diagonal = board.Pieces(Bishop) | board.Pieces(Queen);
    const Bitboard straight = board.Pieces(Rook) | board.Pieces(Queen);
    Color side = board.SideToMove();
    bool result = true;

    for (;;) {
        side = ~side;
        attackers &= occupied;
        const Bitboard mine = attackers & board.Pieces(side);
        if (!mine) break;
        result = !result;

        // The least valuable attacker takes; sliders behind it join in.
        PieceType taker = Pawn;
        Bitboard which = 0;
        for (PieceType t : {Pawn, Knight, Bishop, Rook, Queen, King}) {
            which = mine & board.Pieces(t);
            if (which) {
                taker = t;
                break;
            }
        }
        if (taker == King) {
            // The king may take only when nothing takes it back.
            return (attackers & board.Pieces(~side) & occupied) ? !result : result;
        }
        swap = SeeValue[taker] - swap;
        if (swap < static_cast<int>(result)) break;
        occupied ^= BitOf(Lsb(which));
        if (taker == Pawn || taker == Bishop || taker == Queen)
            attackers |= BishopAttacks(to, occupied) & diagonal;
        if (taker == Rook || taker == Queen) attackers |= RookAttacks(to, occupied) & straight;
    }
    return result;
}

}  // namespace tess::strong
