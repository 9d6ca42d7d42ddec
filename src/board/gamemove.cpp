// A game followed move by move in real squares.
#include "board/gamemove.hpp"

#include <cstdlib>
#include <memory>

#include "board/attack.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"

namespace tess {

namespace {

constexpr int Files = 8;
// An engine pawn moves up the board by this step; its second rank is row 3
// of the cells (31-38), its last row 9 (91-98).
constexpr int Up = 10;
constexpr int PawnStartRow = 3;
constexpr int TurnedCellSum = 119;

// King and rook squares by right (KQkq).
constexpr GameCastling Rights[4] = {
    {1, true, 4, 6, 7, 5},
    {1, false, 4, 2, 0, 3},
    {2, true, 60, 62, 63, 61},
    {2, false, 60, 58, 56, 59},
};

int Row(int cell) { return cell / 10; }
int Column(int cell) { return cell % 10; }

// The code of the same kind for the other side.
int OtherSideCode(int code) {
    switch (code) {
    case OwnRook: return OppRook;
    case OwnKnight: return OppKnight;
    case OwnBishop: return OppBishop;
    case OwnQueen: return OppQueen;
    case OwnKing: return OppKing;
    case OwnPawn: return OppPawn;
    case OppRook: return OwnRook;
    case OppKnight: return OwnKnight;
    case OppBishop: return OwnBishop;
    case OppQueen: return OwnQueen;
    case OppKing: return OwnKing;
    case OppPawn: return OwnPawn;
    default: return code;
    }
}

int PromotionCode(char letter) {
    switch (letter) {
    case 'r': return OwnRook;
    case 'b': return OwnBishop;
    case 'n': return OwnKnight;
    default: return OwnQueen;
    }
}

// A move of the side to move by its shape, in engine cells.
struct Shape {
    int from = 0, to = 0;
    int promotion = 0;  // Own code, or 0
    int castling = 0;   // the engine's castling code, or 0
    bool enPassant = false;
};

// The castling right whose king move is from -> to for the side to move, or
// NoSquare.
int RightOfKingMove(const Position& pos, int fromSquare, int toSquare) {
    for (int r = 0; r < 4; ++r)
        if (Rights[r].color == pos.EngineColor && Rights[r].kingFrom == fromSquare &&
            Rights[r].kingTo == toSquare)
            return r;
    return NoSquare;
}

// Plays a shape on the board, updates the game's facts and turns the board.
void MakeShape(Position& pos, const Shape& m) {
    const int piece = pos.Board[m.from];
    const bool capture = pos.Board[m.to] != Empty;
    const int fromSquare = SquareOfCell(m.from, pos.EngineColor);
    const int toSquare = SquareOfCell(m.to, pos.EngineColor);
    if (m.castling != 0) {
        MakeEngineCastle(pos, m.castling);
    } else {
        if (m.enPassant) pos.Board[m.to - Up] = Empty;  // the pawn taken in passing
        pos.Board[m.to] = m.promotion != 0 ? m.promotion : piece;
        pos.Board[m.from] = Empty;
    }
    for (int r = 0; r < 4; ++r) {
        if (fromSquare == Rights[r].kingFrom || fromSquare == Rights[r].rookFrom ||
            toSquare == Rights[r].rookFrom)
            pos.CastlingRights[r] = false;
    }
    pos.EnPassantCell = piece == OwnPawn && m.to == m.from + 2 * Up ? m.from + Up : 0;
    pos.HalfmoveClock = (piece == OwnPawn || capture) ? 0 : pos.HalfmoveClock + 1;
    if (pos.EngineColor == 2) ++pos.FullmoveNumber;
    TurnBoard(pos);
}

// After MakeShape: true when the side that moved (now the opponent) has no
// king, or the new engine could capture it.
bool MoverKingTaken(Position& pos) {
    if (pos.Board[pos.OppKingSquare] != OppKing) return true;
    return OwnCanCapture(pos, pos.OppKingSquare) != 0;
}

// Reads text as a shape of the side to move; false when it has none (bad
// squares, no piece of the mover, a promotion letter where none belongs).
bool ReadShape(const Position& pos, const std::string& text, Shape& m) {
    if (text.size() != 4 && text.size() != 5) return false;
    auto square = [&](std::size_t at) {
        const char f = text[at], r = text[at + 1];
        if (f < 'a' || f > 'h' || r < '1' || r > '8') return NoSquare;
        return (r - '1') * Files + (f - 'a');
    };
    const int fromSquare = square(0), toSquare = square(2);
    if (fromSquare == NoSquare || toSquare == NoSquare || fromSquare == toSquare) return false;
    char letter = 0;
    if (text.size() == 5) {
        letter = static_cast<char>(text[4] | 0x20);
        if (letter != 'q' && letter != 'r' && letter != 'b' && letter != 'n') return false;
    }
    m.from = CellOfSquare(fromSquare, pos.EngineColor);
    m.to = CellOfSquare(toSquare, pos.EngineColor);
    const int piece = pos.Board[m.from];
    if (!IsOwn(piece) || piece == OffBoard) return false;
    const bool promoting = piece == OwnPawn && m.to > OwnPromotionAbove;
    if (!promoting && letter != 0) return false;
    if (promoting) m.promotion = PromotionCode(letter);
    m.enPassant = piece == OwnPawn && m.to == pos.EnPassantCell && pos.EnPassantCell != 0 &&
                  pos.Board[m.to] == Empty && std::abs(Column(m.to) - Column(m.from)) == 1 &&
                  m.to == m.from + Up + (Column(m.to) - Column(m.from));
    if (piece == OwnKing && std::abs(Column(m.to) - Column(m.from)) == 2) {
        const int right = RightOfKingMove(pos, fromSquare, toSquare);
        if (right == NoSquare) return false;
        m.castling = EngineCastling(pos.EngineColor, Rights[right].kingSide);
    }
    return true;
}

// True when the engine's generator lists (from, to) in pos. ms is scratch.
bool Generated(const Position& pos, MoveStack& ms, int from, int to) {
    Position p = pos;
    ms.Ply = 1;
    BuildPieceLists(p);
    GenOwnMoves(p, ms);
    for (int i = PlySlots; i <= ms.OwnMoveIndex; ++i)
        if (ms.MoveFrom[i] == from && ms.MoveTo[i] == to) return true;
    return false;
}

// True when text is a legal move in pos; m gets its shape. ms is scratch.
bool IsLegalShape(const Position& pos, const std::string& text, Shape& m, MoveStack& ms) {
    if (!ReadShape(pos, text, m)) return false;
    if (m.castling != 0) {
        const int right = RightOfKingMove(pos, SquareOfCell(m.from, pos.EngineColor),
                                          SquareOfCell(m.to, pos.EngineColor));
        if (!pos.CastlingRights[right] || pos.EngineMayCastle != 1) return false;
        Position p = pos;
        ms.Ply = 1;
        BuildPieceLists(p);
        return CanEngineCastle(p, ms, m.castling) == 1;
    }
    // En passant and double steps by their shape: the engine's generators
    // leave out en passant, and refuse the engine's double step beside an
    // enemy pawn, which the game's moves may make.
    const bool doubleStep = pos.Board[m.from] == OwnPawn && Row(m.from) == PawnStartRow &&
                            m.to == m.from + 2 * Up && pos.Board[m.from + Up] == Empty &&
                            pos.Board[m.to] == Empty;
    if (!m.enPassant && !doubleStep && !Generated(pos, ms, m.from, m.to)) return false;
    Position after = pos;
    MakeShape(after, m);
    return !MoverKingTaken(after);
}

// Plays text when it is a legal move in pos; ms is scratch.
bool PlayLegal(Position& pos, const std::string& text, MoveStack& ms) {
    Shape m;
    if (!IsLegalShape(pos, text, m, ms)) return false;
    MakeShape(pos, m);
    return true;
}

}  // namespace

int CellOfSquare(int square, int engineColor) {
    const int cell = 10 * (square / Files + 2) + square % Files + 1;
    return engineColor == 1 ? cell : TurnedCellSum - cell;
}

int SquareOfCell(int cell, int engineColor) {
    if (engineColor != 1) cell = TurnedCellSum - cell;
    const int rank = cell / 10 - 2, file = cell % 10 - 1;
    if (rank < 0 || rank >= Files || file < 0 || file >= Files) return NoSquare;
    return rank * Files + file;
}

std::string SquareText(int square) {
    return std::string{static_cast<char>('a' + square % Files),
                       static_cast<char>('1' + square / Files)};
}

GameCastling GameCastlingOf(int right) { return Rights[right & 3]; }

void TurnBoard(Position& pos) {
    const std::array<int, BoardCells> before = pos.Board;
    for (int cell = FirstPlayingCell; cell <= LastPlayingCell; ++cell) {
        if (before[cell] == OffBoard) continue;
        pos.Board[TurnedCellSum - cell] = OtherSideCode(before[cell]);
    }
    pos.EngineColor = 3 - pos.EngineColor;
    if (pos.EnPassantCell != 0) pos.EnPassantCell = TurnedCellSum - pos.EnPassantCell;
    const bool white = pos.EngineColor == 1;
    pos.EngineMayCastle = pos.CastlingRights[white ? WhiteKingSide : BlackKingSide] ||
                          pos.CastlingRights[white ? WhiteQueenSide : BlackQueenSide];
    pos.OppPromotionPiece = OppQueen;
    BuildPieceLists(pos);
    ComputeHashKeys(pos);
}

bool IsLegalMoveText(const Position& pos, const std::string& text, Move* move) {
    Shape m;
    if (!IsLegalShape(pos, text, m, *std::make_unique<MoveStack>())) return false;
    if (move != nullptr)
        *move = m.castling != 0 ? Move{m.castling, m.castling} : Move{m.from, m.to};
    return true;
}

std::vector<Move> LegalMoves(const Position& pos) {
    std::vector<Move> moves;
    Position p = pos;
    auto ms = std::make_unique<MoveStack>();
    ms->Ply = 1;
    BuildPieceLists(p);
    GenOwnMoves(p, *ms);
    auto listed = [&](int from, int to) {
        for (int i = PlySlots; i <= ms->OwnMoveIndex; ++i)
            if (ms->MoveFrom[i] == from && ms->MoveTo[i] == to) return true;
        return false;
    };
    auto keepIfLegal = [&](const Shape& m) {
        Position after = pos;
        MakeShape(after, m);
        if (!MoverKingTaken(after)) moves.push_back(Move{m.from, m.to});
    };
    for (int i = PlySlots; i <= ms->OwnMoveIndex; ++i) {
        Shape m;
        m.from = ms->MoveFrom[i];
        m.to = ms->MoveTo[i];
        if (pos.Board[m.from] == OwnPawn && m.to > OwnPromotionAbove) m.promotion = OwnQueen;
        keepIfLegal(m);
    }
    for (int i = 0; i < p.OwnListEnd; ++i) {
        const int from = p.OwnPieceList[i];
        if (pos.Board[from] != OwnPawn) continue;
        Shape m;
        m.from = from;
        if (Row(from) == PawnStartRow && pos.Board[from + Up] == Empty &&
            pos.Board[from + 2 * Up] == Empty && !listed(from, from + 2 * Up)) {
            m.to = from + 2 * Up;
            keepIfLegal(m);
        }
        for (const int side : {-1, 1}) {
            const int to = from + Up + side;
            if (pos.EnPassantCell == 0 || to != pos.EnPassantCell || pos.Board[to] != Empty)
                continue;
            m.to = to;
            m.enPassant = true;
            keepIfLegal(m);
            m.enPassant = false;
        }
    }
    for (int r = 0; r < 4; ++r) {
        if (Rights[r].color != pos.EngineColor || !pos.CastlingRights[r]) continue;
        const int code = EngineCastling(pos.EngineColor, Rights[r].kingSide);
        Position q = pos;
        BuildPieceLists(q);
        if (pos.EngineMayCastle == 1 && CanEngineCastle(q, *ms, code) == 1)
            moves.push_back(Move{code, code});
    }
    return moves;
}

bool PlayMoveText(Position& pos, const std::string& text) {
    return PlayLegal(pos, text, *std::make_unique<MoveStack>());
}

namespace {

// Real from and to squares of a move engine-relative to engineColor.
bool RealSquares(Move move, int engineColor, int& from, int& to) {
    if (move.from == move.to && move.from != 0) {
        if (!IsEngineCastling(move.from) && !IsOppCastling(move.from)) return false;
        const Castling c = CastlingOf(move.from);
        from = SquareOfCell(c.kingFrom, c.engineColor);
        to = SquareOfCell(c.kingTo, c.engineColor);
    } else {
        from = SquareOfCell(move.from, engineColor);
        to = SquareOfCell(move.to, engineColor);
    }
    return from != NoSquare && to != NoSquare && from != to;
}

// The text of the move from -> to (real squares) of the side to move of
// pos, "" when no piece of that side stands on from.
std::string TextIn(const Position& pos, int from, int to) {
    const int fromCell = CellOfSquare(from, pos.EngineColor);
    const int piece = pos.Board[fromCell];
    if (!IsOwn(piece) || piece == OffBoard) return "";
    std::string text = SquareText(from) + SquareText(to);
    if (piece == OwnPawn && CellOfSquare(to, pos.EngineColor) > OwnPromotionAbove) text += 'q';
    return text;
}

}  // namespace

std::string MoveTextOf(const Position& pos, Move move) {
    int from = 0, to = 0;
    if (!RealSquares(move, pos.EngineColor, from, to)) return "";
    return TextIn(pos, from, to);
}

std::string LineTextOf(const Position& root, const Move* moves, int count) {
    Position p = root;
    std::string line;
    const auto ms = std::make_unique<MoveStack>();
    for (int k = 0; k < count; ++k) {
        int from = 0, to = 0;
        if (!RealSquares(moves[k], root.EngineColor, from, to)) break;
        const std::string text = TextIn(p, from, to);
        if (text.empty() || !PlayLegal(p, text, *ms)) break;
        if (!line.empty()) line += ' ';
        line += text;
    }
    return line;
}

std::string ReplyTextOf(const Position& root, Move best, Move reply) {
    if (best.from == 0 || reply.from == 0) return "";
    const Move line[2] = {best, reply};
    const std::string both = LineTextOf(root, line, 2);
    const std::size_t space = both.find(' ');
    return space == std::string::npos ? "" : both.substr(space + 1);
}

}  // namespace tess
