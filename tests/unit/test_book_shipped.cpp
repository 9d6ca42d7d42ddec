// The shipped "book.txt": every game is legal chess, both compiled books hold
// exactly the positions of the games, and the engine stays in book for
// several moves with either colour.
//
// Legality is judged by a small chess referee of this file's own, so that
// neither a book error nor a generator error can hide behind the other.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movetext.hpp"
#include "board/position.hpp"
#include "book/compiler.hpp"
#include "book/probe.hpp"

namespace tess {
namespace {

// ---------------------------------------------------------------------------
// The referee: a plain 8x8 board, square = file + 8 * rank (a1 = 0), White
// pieces in upper case, Black in lower case, '.' for an empty square.

struct Referee {
    // Zero-filled at first, and a zero is not the '.' that marks an empty square, so
    // InitialReferee has to write all 64 squares.
    std::array<char, 64> board{};
    bool whiteToMove = true;
    // Castling rights: White short, White long, Black short, Black long.
    std::array<bool, 4> rights{true, true, true, true};
    int enPassant = -1;  // square a pawn may capture onto, or -1
};

// There is no field for a promotion piece, since Make always promotes to a queen. Castling is
// stored as the king's two-square step.
struct RefMove {
    int from;
    int to;
};

Referee InitialReferee() {
    Referee r;
    const char* back = "RNBQKBNR";
    for (int f = 0; f < 8; ++f) {
        r.board[f] = back[f];
        r.board[8 + f] = 'P';
        for (int rank = 2; rank < 6; ++rank) r.board[rank * 8 + f] = '.';
        r.board[48 + f] = 'p';
        r.board[56 + f] = static_cast<char>(std::tolower(back[f]));
    }
    return r;
}

bool IsWhitePiece(char p) { return p >= 'A' && p <= 'Z'; }
bool IsBlackPiece(char p) { return p >= 'a' && p <= 'z'; }
// '.' belongs to neither side, so a false result means "empty or the other side", not simply "the
// other side".
bool IsSide(char p, bool white) { return white ? IsWhitePiece(p) : IsBlackPiece(p); }
// File and rank are checked apart because a combined index would wrap: one step right of h1 (7) is
// 8, which is a1's neighbour a2.
bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

constexpr int KnightSteps[8][2] = {{1, 2},  {2, 1},  {-1, 2},  {-2, 1},
                                   {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
// The first four steps are straight and the last four diagonal. Rooks, bishops and queens use the
// same table for their rays.
constexpr int KingSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                 {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// True when a piece of the side byWhite attacks square.
bool Attacked(const Referee& r, int square, bool byWhite) {
    // Works backwards from the target: it looks for an attacker at each place from which one could
    // reach the square. The occupant of the square does not matter, so empty squares on a castling
    // path can be tested too.
    const int tf = square % 8;
    const int tr = square / 8;
    // Turns an upper-case letter into the attacking side's case, so the tests below serve both
    // colours.
    auto piece = [&](char white) {
        return byWhite ? white : static_cast<char>(std::tolower(white));
    };
    for (const auto& s : KnightSteps) {
        if (OnBoard(tf + s[0], tr + s[1]) && r.board[tf + s[0] + 8 * (tr + s[1])] == piece('N'))
            return true;
    }
    for (const auto& s : KingSteps) {
        if (OnBoard(tf + s[0], tr + s[1]) && r.board[tf + s[0] + 8 * (tr + s[1])] == piece('K'))
            return true;
    }
    // Pawns attack forwards, so a White attacker stands one rank lower. For e4 (28) that means d3
    // (19) and f3 (21); for Black it is d5 and f5.
    const int pawnRank = byWhite ? tr - 1 : tr + 1;
    for (int df : {-1, 1}) {
        if (OnBoard(tf + df, pawnRank) && r.board[tf + df + 8 * pawnRank] == piece('P'))
            return true;
    }
    for (int i = 0; i < 8; ++i) {
        const int df = KingSteps[i][0];
        const int dr = KingSteps[i][1];
        const bool straight = df == 0 || dr == 0;
        // The first piece met on the ray settles it: a matching slider attacks, and anything else
        // blocks what stands behind it.
        for (int f = tf + df, rank = tr + dr; OnBoard(f, rank); f += df, rank += dr) {
            const char p = r.board[f + 8 * rank];
            if (p == '.') continue;
            if (p == piece('Q') || p == piece(straight ? 'R' : 'B')) return true;
            break;
        }
    }
    return false;
}

// Pseudo-legal moves of the side to move, castling included.
std::vector<RefMove> PseudoMoves(const Referee& r) {
    // These moves may leave the mover's own king attacked; IsLegal sorts those out.
    std::vector<RefMove> moves;
    const bool w = r.whiteToMove;
    for (int from = 0; from < 64; ++from) {
        const char p = r.board[from];
        if (!IsSide(p, w)) continue;
        const int f = from % 8;
        const int rank = from / 8;
        const char kind = static_cast<char>(std::toupper(p));
        auto add = [&](int file, int rk) {
            if (OnBoard(file, rk) && !IsSide(r.board[file + 8 * rk], w))
                moves.push_back({from, file + 8 * rk});
        };
        if (kind == 'P') {
            const int dir = w ? 1 : -1;
            const int one = from + 8 * dir;
            if (one >= 0 && one < 64 && r.board[one] == '.') {
                moves.push_back({from, one});
                // The double step is tried only once the square in front is known to be empty, so
                // a pawn cannot jump over a piece. From the home rank the second square is always
                // on the board.
                const bool home = rank == (w ? 1 : 6);
                if (home && r.board[one + 8 * dir] == '.') moves.push_back({from, one + 8 * dir});
            }
            for (int df : {-1, 1}) {
                if (!OnBoard(f + df, rank + dir)) continue;
                const int to = f + df + 8 * (rank + dir);
                // The en passant square is empty, so IsSide alone would miss that capture. When
                // there is none, -1 matches no square.
                if (IsSide(r.board[to], !w) || to == r.enPassant) moves.push_back({from, to});
            }
        } else if (kind == 'N' || kind == 'K') {
            for (const auto& s : (kind == 'N' ? KnightSteps : KingSteps))
                add(f + s[0], rank + s[1]);
        } else {
            for (int i = 0; i < 8; ++i) {
                const int df = KingSteps[i][0];
                const int dr = KingSteps[i][1];
                const bool straight = df == 0 || dr == 0;
                // A queen matches neither test and so keeps all eight directions.
                if ((kind == 'R' && !straight) || (kind == 'B' && straight)) continue;
                for (int ff = f + df, rr = rank + dr; OnBoard(ff, rr); ff += df, rr += dr) {
                    const char q = r.board[ff + 8 * rr];
                    // An own piece ends the ray before its square is added, while an enemy piece
                    // is added as a capture and ends the ray after it.
                    if (IsSide(q, w)) break;
                    moves.push_back({from, ff + 8 * rr});
                    if (q != '.') break;
                }
            }
        }
    }
    const int king = w ? 4 : 60;
    const char k = w ? 'K' : 'k';
    const char rook = w ? 'R' : 'r';
    // A king in check may not castle, so this is settled before either side is looked at. Below,
    // the square the king crosses and the one it lands on must also be free of attack.
    if (r.board[king] == k && !Attacked(r, king, !w)) {
        const auto& b = r.board;
        if (r.rights[w ? 0 : 2] && b[king + 3] == rook && b[king + 1] == '.' &&
            b[king + 2] == '.' && !Attacked(r, king + 1, !w) && !Attacked(r, king + 2, !w)) {
            moves.push_back({king, king + 2});
        }
        // On the long side three squares must be empty but only two unattacked: the king never
        // touches the b-file square, so an attack there does not matter.
        if (r.rights[w ? 1 : 3] && b[king - 4] == rook && b[king - 1] == '.' &&
            b[king - 2] == '.' && b[king - 3] == '.' && !Attacked(r, king - 1, !w) &&
            !Attacked(r, king - 2, !w)) {
            moves.push_back({king, king - 2});
        }
    }
    return moves;
}

// Works on a copy and does not check the move, so IsLegal can try a move without disturbing the
// real position.
Referee Make(const Referee& r, RefMove m) {
    Referee n = r;
    const char p = r.board[m.from];
    const char kind = static_cast<char>(std::toupper(p));
    // The captured pawn is not on the target square but one rank behind it. A White pawn going
    // from e5 to d6 (43) removes the pawn on d5 (35).
    if (kind == 'P' && m.to == r.enPassant) n.board[m.to + (r.whiteToMove ? -8 : 8)] = '.';
    n.board[m.to] = p;
    n.board[m.from] = '.';
    // An ordinary king step changes the index by 1, 7, 8 or 9, so a difference of 2 can only be
    // castling. The swap takes the rook from h1 (7) to f1 (5) and leaves the empty square in the
    // corner.
    if (kind == 'K' && m.to - m.from == 2) std::swap(n.board[m.from + 1], n.board[m.from + 3]);
    // On the long side the rook goes from a1 (0) to d1 (3).
    if (kind == 'K' && m.from - m.to == 2) std::swap(n.board[m.from - 1], n.board[m.from - 4]);
    if (kind == 'P' && (m.to / 8 == 0 || m.to / 8 == 7)) n.board[m.to] = r.whiteToMove ? 'Q' : 'q';
    // The midpoint of a double step is the square passed over: e2 (12) to e4 (28) gives e3 (20).
    // Any other move resets it to -1, so the right lasts for one reply.
    n.enPassant =
        kind == 'P' && (m.to - m.from == 16 || m.from - m.to == 16) ? (m.from + m.to) / 2 : -1;
    // King and rook home squares, in the same order as Referee::rights.
    const int corners[4][2] = {{4, 7}, {4, 0}, {60, 63}, {60, 56}};
    for (int i = 0; i < 4; ++i) {
        for (int s : corners[i]) {
            // The target is tested as well as the origin, so capturing a rook on its home square
            // ends that right too. A right once lost is never given back.
            if (m.from == s || m.to == s) n.rights[i] = false;
        }
    }
    n.whiteToMove = !r.whiteToMove;
    return n;
}

// A move is legal if it is among the pseudo-legal ones and the mover's king is not attacked
// afterwards. The king is searched for on the new board because it may be the piece that moved.
// Without a king the answer is false.
bool IsLegal(const Referee& r, RefMove m) {
    for (RefMove p : PseudoMoves(r)) {
        if (p.from != m.from || p.to != m.to) continue;
        const Referee n = Make(r, m);
        for (int s = 0; s < 64; ++s) {
            if (n.board[s] == (r.whiteToMove ? 'K' : 'k')) return !Attacked(n, s, !r.whiteToMove);
        }
    }
    return false;
}

// Plays the book's text of one move on the referee. Empty on success, else
// why the move cannot stand in the book.
std::string PlayText(Referee& r, const std::string& text) {
    // The referee changes only when the move is accepted; after any fault r is as it was.
    const int king = r.whiteToMove ? 4 : 60;
    RefMove m{};
    if (text == "O-O" || text == "O-O-O") {
        m = {king, text == "O-O" ? king + 2 : king - 2};
    } else {
        // The length is tested first, so the four character reads are in range. A promotion suffix
        // makes five characters and is refused.
        if (text.size() != 4 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8' ||
            text[2] < 'a' || text[2] > 'h' || text[3] < '1' || text[3] > '8') {
            return "not a move: " + text;
        }
        // Each square is file + 8 * rank: "e2e4" gives 4 + 8 * 1 = 12 and 4 + 8 * 3 = 28.
        m = {text[0] - 'a' + 8 * (text[1] - '1'), text[2] - 'a' + 8 * (text[3] - '1')};
        // IsLegal would accept e1g1 as castling, so the spelling has to be refused before it is
        // asked.
        if (std::toupper(r.board[m.from]) == 'K' && (m.to - m.from == 2 || m.from - m.to == 2)) {
            return "castling must be written O-O or O-O-O: " + text;
        }
        if (std::toupper(r.board[m.from]) == 'P' && m.to == r.enPassant) {
            return "en passant cannot be replayed by the book: " + text;
        }
    }
    if (!IsLegal(r, m)) return "illegal move: " + text;
    r = Make(r, m);
    return "";
}

std::string PositionId(const Referee& r) {
    // Castling rights and the en passant square are left out, so positions that differ only in
    // those share one entry in the reply map.
    return std::string(r.board.begin(), r.board.end()) + (r.whiteToMove ? 'w' : 'b');
}

// ---------------------------------------------------------------------------
// The engine's view of a referee position.

int EngineCode(char p, int colour) {
    // Colour 1 is White. Piece codes are relative to the engine, so the same White knight is
    // OwnKnight for colour 1 and OppKnight for colour 2. Callers must filter out '.', which would
    // otherwise end up as a king.
    const bool own = IsWhitePiece(p) == (colour == 1);
    switch (std::toupper(p)) {
    case 'P': return own ? OwnPawn : OppPawn;
    case 'N': return own ? OwnKnight : OppKnight;
    case 'B': return own ? OwnBishop : OppBishop;
    case 'R': return own ? OwnRook : OppRook;
    case 'Q': return own ? OwnQueen : OppQueen;
    default: return own ? OwnKing : OppKing;
    }
}

int CellOf(int square, int colour) {
    // Rows are ten cells apart with the first square at 21, so a1 is 21 and h8 is 21 + 7 + 70 =
    // 98. For Black the board is turned round by 119 - cell: h8 becomes 21 and a1 becomes 98.
    const int cell = 21 + square % 8 + 10 * (square / 8);
    return colour == 1 ? cell : 119 - cell;
}

// Puts the referee's position on Board, seen from the engine of colour.
void LoadBoard(Position& pos, const Referee& r, int colour) {
    // SetUpBoard receives nothing but pos, so the colour has to be stored first. The loop then
    // replaces all 64 squares, including the empty ones, so no piece of the starting position
    // remains.
    pos.EngineColor = colour;
    SetUpBoard(pos);
    for (int s = 0; s < 64; ++s)
        pos.Board[CellOf(s, colour)] = r.board[s] == '.' ? Empty : EngineCode(r.board[s], colour);
}

long BoardKey(Position& pos) {
    ComputeHashKeys(pos);
    // The narrowing to a signed 32-bit value decides how the key prints: 4294967295 becomes -1.
    // The text compared with the compiled books depends on it.
    return static_cast<std::int32_t>(KeyLow(pos.HashKey));
}

// The book text of an engine move.
std::string EngineMoveText(Move m, int colour) {
    // Castling is marked by a special value in from, which is not a cell, so it must be caught
    // before the cell arithmetic.
    if (m.from == CastleWhiteShort || m.from == CastleBlackShort) return "O-O";
    if (m.from == CastleWhiteLong || m.from == CastleBlackLong) return "O-O-O";
    std::string text;
    for (int cell : {m.from, m.to}) {
        // 119 - cell undoes itself, so the same formula turns Black's view back. Black's cell 84
        // becomes 35, whose digits give 'a' + 4 and '1' + 1, that is "e2".
        const int c = colour == 1 ? cell : 119 - cell;
        text += static_cast<char>('a' + c % 10 - 1);
        text += static_cast<char>('1' + c / 10 - 2);
    }
    return text;
}

// ---------------------------------------------------------------------------

struct BookLine {
    int number;  // line number in book.txt, from 1
    std::string white;
    std::string black;
    bool newGame;
};

std::filesystem::path SourceBook() {
    // The three parent_path calls climb from this source file through "unit" and "tests" to the
    // folder that holds them.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "book.txt";
}

std::vector<BookLine> ReadShippedBook() {
    std::ifstream in(SourceBook());
    std::vector<BookLine> lines;
    std::string text;
    // The first game has no '!' line before it, so it must count as new from the start.
    bool newGame = true;
    // The counter sits in the loop header, so separator lines are counted too and number matches
    // the line in the file.
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text[0] == '!') {
            newGame = true;
            continue;
        }
        std::istringstream words(text);
        BookLine line{number, "", "", newGame};
        std::string extra;
        // A missing word leaves its string empty and a third word lands in extra, so one check
        // catches both short and long lines.
        words >> line.white >> line.black >> extra;
        // An empty line fails on the first condition, so text[0] is not read for it. This is an
        // EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(!line.black.empty() && extra.empty() && text[0] != ' ')
            << "book.txt line " << number << " is not one move pair: \"" << text << "\"";
        lines.push_back(line);
        newGame = false;
    }
    return lines;
}

class ShippedBookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tess-shipped-book-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::copy_file(SourceBook(), dir_ / "book.txt");
        // The compiled books are later opened by bare name, so the working directory must be this
        // folder before CompileBook runs, and the source must already be copied.
        std::filesystem::current_path(dir_);
        lines_ = ReadShippedBook();
        ASSERT_FALSE(lines_.empty());
        // One run per colour produces both "book.w" and "book.b". Afterwards pos is left as
        // Black's, so tests load their own position before using it.
        for (int colour : {1, 2}) {
            pos.EngineColor = colour;
            SetUpBoard(pos);
            CompileBook(BookFiles{}, pos.EngineColor);
        }
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    // Replays the book on the referee; calls visit(line, position before
    // White's move, position after it) for every line.
    template <typename Visit>
    void Replay(Visit visit) {
        Referee position = InitialReferee();
        for (const BookLine& line : lines_) {
            if (line.newGame) position = InitialReferee();
            const Referee before = position;
            // Black's move is tried only if White's was accepted, so the message names the first
            // fault of the pair.
            std::string fault = PlayText(position, line.white);
            const Referee afterWhite = position;
            if (fault.empty()) fault = PlayText(position, line.black);
            // A failed ASSERT leaves only this function, which is why the callers wrap Replay in
            // ASSERT_NO_FATAL_FAILURE.
            ASSERT_EQ(fault, "") << "book.txt line " << line.number << ": " << line.white << " "
                                 << line.black;
            visit(line, before, afterWhite);
        }
    }

    // Plays one game from the start in which the engine of colour takes its
    // moves from the book and the user answers with moves of the book games
    // (each recorded reply counting once). Returns the engine's book moves.
    int PlayInBook(int colour, std::mt19937& random,
                   const std::map<std::string, std::vector<std::string>>& replies) {
        // BookState carries over between the probes of one game, so each game has to start with a
        // new one.
        book = BookState{};
        Referee position = InitialReferee();
        // Plays one user move on position, or returns false when no book game contains that
        // position.
        auto userReplies = [&]() {
            const auto found = replies.find(PositionId(position));
            if (found == replies.end()) return false;
            const auto& moves = found->second;
            // The call inside the check is what plays the move. Repeated entries keep their
            // weight: a move recorded three times out of four is chosen about three times in four.
            EXPECT_EQ(PlayText(position, moves[random() % moves.size()]), "");
            return true;
        };
        // When the engine is Black the user moves first; with no first move there is no game and
        // no book move.
        if (colour == 2 && !userReplies()) return 0;
        int bookMoves = 0;
        for (;;) {
            // The engine's board is rebuilt from the referee each turn, so an error in one turn
            // cannot carry over into the next.
            LoadBoard(pos, position, colour);
            const auto seed = static_cast<unsigned>(random() % BookSeedModulus);
            if (book.ProbeSeeded(pos, seed, bookMove) == 0) break;
            const std::string text = EngineMoveText(bookMove, colour);
            const std::string fault = PlayText(position, text);
            EXPECT_EQ(fault, "") << "engine book move after " << bookMoves << " moves";
            // A refused move leaves the position unchanged, so going on would only probe the same
            // position again.
            if (!fault.empty()) break;
            ++bookMoves;
            if (!userReplies()) break;
        }
        return bookMoves;
    }

    Position pos;
    BookState book;
    // The move handed back by the last probe.
    Move bookMove{};
    std::vector<BookLine> lines_;
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

TEST_F(ShippedBookTest, EveryGameIsLegalAndBothCompiledBooksMatchIt) {
    // These collect the expected file contents: a key line and a move line for each move pair, in
    // book order and with repeats kept.
    std::string white;
    std::string black;
    int games = 0;
    ASSERT_NO_FATAL_FAILURE(
        Replay([&](const BookLine& line, const Referee& before, const Referee& afterWhite) {
            games += line.newGame;
            // White's record belongs to the position before the pair and is keyed from White's
            // view; Black's belongs to the position after White's move and is keyed from Black's
            // view.
            LoadBoard(pos, before, 1);
            white += std::to_string(BoardKey(pos)) + "\n" + line.white + "\n";
            LoadBoard(pos, afterWhite, 2);
            black += std::to_string(BoardKey(pos)) + "\n" + line.black + "\n";
        }));
    std::ifstream w("book.w");
    std::ifstream b("book.b");
    std::stringstream compiledWhite;
    std::stringstream compiledBlack;
    compiledWhite << w.rdbuf();
    compiledBlack << b.rdbuf();
    // Comparing inside EXPECT_TRUE keeps a failure short, where EXPECT_EQ would print both books
    // in full.
    EXPECT_TRUE(compiledWhite.str() == white) << "book.w differs from the replayed games";
    EXPECT_TRUE(compiledBlack.str() == black) << "book.b differs from the replayed games";
    std::printf("[ book     ] %zu move-pair lines, %d games, %zu records per colour\n",
                lines_.size(), games, lines_.size());
}

TEST_F(ShippedBookTest, EngineStaysInBookForBothColours) {
    // Every move of the book games, by position, as the user's choices.
    std::map<std::string, std::vector<std::string>> replies;
    ASSERT_NO_FATAL_FAILURE(
        Replay([&](const BookLine& line, const Referee& before, const Referee& afterWhite) {
            // Both sides' moves go into one map without clashing, because the id ends with the
            // side to move.
            replies[PositionId(before)].push_back(line.white);
            replies[PositionId(afterWhite)].push_back(line.black);
        }));

    // As Black the engine answers the main first moves from the book.
    for (const char* first : {"e2e4", "d2d4", "c2c4", "g1f3"}) {
        book = BookState{};
        Referee position = InitialReferee();
        ASSERT_EQ(PlayText(position, first), "");
        LoadBoard(pos, position, 2);
        // Each first move starts from a new BookState and the fixed seed 0, so the answers do not
        // depend on the order of the list.
        ASSERT_EQ(book.ProbeSeeded(pos, 0, bookMove), 1) << first;
        EXPECT_EQ(PlayText(position, EngineMoveText(bookMove, 2)), "") << first;
    }

    constexpr int Games = 300;
    // The generator's sequence is fixed by the C++ standard, so every run plays the same games.
    // Black's games continue the sequence where White's stopped.
    std::mt19937 random(2024);
    for (int colour : {1, 2}) {
        // Starts high so that std::min takes over the count of the first game.
        int fewest = 1000;
        long total = 0;
        for (int game = 0; game < Games; ++game) {
            const int bookMoves = PlayInBook(colour, random, replies);
            fewest = std::min(fewest, bookMoves);
            total += bookMoves;
        }
        // The limit applies to the worst game, so a single early exit from the book fails the test
        // however good the average is.
        EXPECT_GE(fewest, 4) << "colour " << colour;
        const double average = static_cast<double>(total) / Games;
        // The ply figure pairs each book move with one user move: an average of 5 gives 10 plies
        // as White and 11 as Black, where the user's first move comes on top.
        std::printf(
            "[ book     ] engine as %s: %.2f book moves on average (fewest %d), "
            "the game %.2f plies old at its first search\n",
            colour == 1 ? "White" : "Black", average, fewest,
            colour == 1 ? 2 * average : 2 * average + 1);
    }
}

}  // namespace
}  // namespace tess
