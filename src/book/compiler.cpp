// Compiling the text book into the compiled book of the engine's colour.
#include "book/compiler.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/keys.hpp"
#include "board/movetext.hpp"
#include "book/location.hpp"

namespace tess {

namespace {

// A compiled book in the cache folder is written under this suffix (made
// unique) and renamed into place once complete, so that another engine
// starting at the same time never reads half a book.
constexpr char PartialSuffix[] = ".partXXXXXX";

constexpr int HighestOppCastle = OppCastleWhiteLong;

// Characters that may end a move in a book line.
bool EndsMove(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }
bool IsPromotionLetter(char c) { return std::strchr("qrbnQRBN", c) != nullptr && c != '\0'; }


// Castling forms the parser reads; the queen-side ones first, so that
// "O-O-O" is never taken for "O-O" followed by junk.
constexpr const char* CastlingForms[] = {"O-O-O", "o-o-o", "OOO", "ooo", "O-O", "o-o", "OO", "oo"};

// Length of the castling form at the start of text, or 0.
int CastlingFormLength(const char* text) {
    for (const char* form : CastlingForms) {
        const std::size_t length = std::strlen(form);
        if (std::strncmp(text, form, length) == 0) return static_cast<int>(length);
    }
    return 0;
}

// Writes one record for the move-pair line, or nothing when the line does
// not hold exactly two moves; only then does the replay position change.
void CompileMovePair(Position& pos, const char* line, std::FILE* out) {
    const int whiteLength = MoveTokenLength(line);
    if (whiteLength == 0 || line[whiteLength] != ' ') return;
    const char* black = line + whiteLength;
    while (*black == ' ') ++black;
    const int blackLength = MoveTokenLength(black);
    if (blackLength == 0) return;
    for (const char* rest = black + blackLength; *rest != '\0'; ++rest) {
        if (!EndsMove(*rest)) return;  // a third word: not a move pair
    }

    Move white{};
    Move reply{};
    if (!ParseBookMove(pos, line, white) || !ParseBookMove(pos, black, reply)) return;

    const bool engineWhite = pos.EngineColor == 1;
    // Each move is parsed again right before it is played, so that the
    // promotion letter of that move (and not of the other) is in force.
    if (engineWhite) {
        ComputeHashKeys(pos);
        std::fprintf(out, "%ld\n",
                     static_cast<long>(static_cast<std::int32_t>(KeyLow(pos.HashKey))));
        ParseBookMove(pos, line, white);
        if (white.from <= HighestOppCastle) {
            white.from += EngineCastlingLift;
            white.to += EngineCastlingLift;
        }
        ApplyUserMove(pos, white.from, white.to);
        ParseBookMove(pos, black, reply);
        ApplyUserMove(pos, reply.from, reply.to);
        std::fprintf(out, "%.*s\n", whiteLength, line);
    } else {
        ParseBookMove(pos, line, white);
        ApplyUserMove(pos, white.from, white.to);
        ComputeHashKeys(pos);
        std::fprintf(out, "%ld\n",
                     static_cast<long>(static_cast<std::int32_t>(KeyLow(pos.HashKey))));
        ParseBookMove(pos, black, reply);
        if (reply.from <= HighestOppCastle) {
            reply.from += EngineCastlingLift;
            reply.to += EngineCastlingLift;
        }
        ApplyUserMove(pos, reply.from, reply.to);
        std::fprintf(out, "%s\n", black);
    }
}

}  // namespace

bool ReadBookLine(std::FILE* file, char (&line)[BookLineBuffer]) {
    int length = 0;
    int c = std::getc(file);
    if (c == EOF) {
        line[0] = '\0';
        return false;
    }
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
        if (length < BookLineLimit) line[length++] = static_cast<char>(c);
    }
    line[length] = '\0';
    return true;
}

int MoveTokenLength(const char* text) {
    int length = CastlingFormLength(text);
    if (length == 0) {
        if (!IsFile(text[0]) || !IsRank(text[1]) || !IsFile(text[2]) || !IsRank(text[3])) return 0;
        if (text[0] == text[2] && text[1] == text[3]) return 0;  // no square moves to itself
        length = 4;
        if (IsPromotionLetter(text[length])) ++length;
    }
    if (text[length] == '+' || text[length] == '#') ++length;
    return EndsMove(text[length]) ? length : 0;
}

bool ParseBookMove(Position& pos, const char* text, Move& move) {
    move = Move{};
    if (MoveTokenLength(text) == 0) return false;
    int from = 0;
    int to = 0;
    ReadMoveText(pos, text, from, to);
    const bool castling = from == to && from >= 1 && from <= HighestOppCastle;
    if (!castling && !(IsPlayingCell(from) && IsPlayingCell(to) && from != to)) return false;
    move = Move{from, to};
    return true;
}

void CompileBook(const BookFiles& files, int engineColor) {
    const std::string& target = files.Compiled(engineColor);
    if (target.empty()) return;
    if (std::FILE* existing = std::fopen(target.c_str(), "r")) {
        std::fclose(existing);
        return;
    }
    std::FILE* source = std::fopen(files.source.c_str(), "r");
    if (source == nullptr) return;
    std::string partial;
    std::FILE* out = nullptr;
    if (files.cached) {
        partial = target + PartialSuffix;
        const int fd = mkstemp(partial.data());
        if (fd >= 0) {
            out = fdopen(fd, "w");
            if (out == nullptr) {
                close(fd);
                std::remove(partial.c_str());
            }
        }
    } else {
        out = std::fopen(target.c_str(), "w");
    }
    if (out == nullptr) {
        std::fclose(source);
        return;
    }

    // The games are replayed on a position of the book's own.
    Position pos;
    pos.EngineColor = engineColor;
    SetUpBoard(pos);
    // On the stack, so that two engines may compile their books at once.
    char line[BookLineBuffer];
    while (ReadBookLine(source, line)) {
        if (line[0] == '!') {
            SetUpBoard(pos);
        } else {
            CompileMovePair(pos, line, out);
        }
    }
    std::fclose(source);
    const bool written = std::ferror(out) == 0;
    if (std::fclose(out) == 0 && written && files.cached) {
        if (std::rename(partial.c_str(), target.c_str()) != 0) std::remove(partial.c_str());
    } else if (files.cached) {
        std::remove(partial.c_str());
    }
}

}  // namespace tess
