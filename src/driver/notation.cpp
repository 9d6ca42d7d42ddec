// Move text and the history of game positions as text signatures.
#include "driver/notation.hpp"

#include <cstdio>
#include <cstring>

#include "board/board.hpp"

namespace tess {

namespace {

// Text of each opponent castling code 1-4 (index 0 unused); the same for
// either colour, since the code already says which side castles.
constexpr const char* OppCastlingText[] = {"", "e8g8", "e8c8", "e1g1", "e1c1"};
// Text of each engine castling code 129-132, by code - 129.
constexpr const char* EngineCastlingText[] = {"e1g1", "e1c1", "e8g8", "e8c8"};
// A piece's signature letter is its code plus this.
constexpr int SignatureLetterBase = 64;
constexpr int FirstPlayingCell = 21;
constexpr int LastPlayingCell = 98;

// The move text handed out by MoveToText.
char MoveTextBuffer[8];

// Writes file and rank of a playing cell, turned for the engine as Black.
void WriteSquare(int cell, char* out) {
    const int tens = cell / 10;
    const int units = cell % 10;
    if (EngineColor == 1) {
        out[0] = static_cast<char>('a' + (units - 1));
        out[1] = static_cast<char>('1' + (tens - 2));
    } else {
        out[0] = static_cast<char>('h' - (units - 1));
        out[1] = static_cast<char>('8' - (tens - 2));
    }
}

}  // namespace

const char* MoveToText(int from, int to) {
    if (from == 0) {
        std::strcpy(MoveTextBuffer, "?");
    } else if (from >= OppCastleBlackShort && from <= OppCastleWhiteLong) {
        std::strcpy(MoveTextBuffer, OppCastlingText[from]);
    } else if (from >= CastleWhiteShort && from <= CastleBlackLong) {
        std::strcpy(MoveTextBuffer, EngineCastlingText[from - CastleWhiteShort]);
    } else {
        WriteSquare(from, MoveTextBuffer);
        WriteSquare(to, MoveTextBuffer + 2);
        MoveTextBuffer[4] = '\0';
    }
    return MoveTextBuffer;
}

void PositionSignature(char* out) {
    int length = 0;
    out[length++] = '%';
    int previous = 0;
    for (int cell = FirstPlayingCell; cell <= LastPlayingCell; ++cell) {
        const int code = Board[cell];
        if (code == Empty || code == OffBoard) continue;
        // 32 pieces need at most 74 characters; the bound only guards the
        // table against a board no game can reach.
        const int room = SignatureSize - length;
        const int written =
            std::snprintf(out + length, static_cast<std::size_t>(room), "%d%c", cell - previous,
                          static_cast<char>(code + SignatureLetterBase));
        if (written >= room) break;
        length += written;
        previous = cell;
    }
    out[length] = '\0';
}

void AppendSignature() {
    ++SignatureCount;
    PositionSignature(SignatureHistory[SignatureCount].data());
    if (SignatureCount > MaxSignatures) {
        // Drop the oldest signature.
        for (int i = 1; i <= MaxSignatures; ++i) SignatureHistory[i] = SignatureHistory[i + 1];
        SignatureCount = MaxSignatures;
    }
}

int IsRepetition() {
    char current[SignatureSize];
    PositionSignature(current);
    // The newest entry is the position before the engine's move; no single
    // engine move can bring it back, so it is not compared.
    for (int i = SignatureCount - 1; i >= SignatureCount - RepetitionWindow && i >= 1; --i) {
        if (std::strcmp(current, SignatureHistory[i].data()) == 0) return 1;
    }
    return 0;
}

}  // namespace tess
