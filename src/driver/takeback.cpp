// Taking back a move pair: the board is rebuilt from a stored signature.
#include "driver/takeback.hpp"

#include <cstdio>

#include "board/board.hpp"
#include "driver/game.hpp"
#include "driver/input.hpp"
#include "driver/notation.hpp"
#include "search/think.hpp"

namespace tess {

namespace {

constexpr int FirstPlayingCell = 21;
constexpr int LastPlayingCell = 98;
// A signature letter is the piece code plus this.
constexpr int SignatureLetterBase = 64;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Places the pieces of a signature ("%21I1J...") on an emptied board: each
// distance (one or two digits) moves the current cell on, each letter puts
// its piece there.
void PlaceSignature(const char* signature) {
    int cell = 0;
    for (const char* p = signature + 1; *p != '\0'; ++p) {
        if (IsDigit(*p)) {
            int distance = *p - '0';
            if (IsDigit(p[1])) distance = distance * 10 + (*++p - '0');
            cell += distance;
        } else if (cell >= FirstPlayingCell && cell <= LastPlayingCell) {
            Board[cell] = *p - SignatureLetterBase;
        }
    }
}

}  // namespace

void TakeBack() {
    --SignatureCount;
    if (SignatureCount < 1) {
        ++SignatureCount;
        std::printf("couldn't undo a move - at start of game\n");
        return;
    }
    TimeBank = 0;
    for (int cell = FirstPlayingCell; cell <= LastPlayingCell; ++cell) {
        if (Board[cell] != OffBoard) Board[cell] = Empty;
    }
    PlaceSignature(SignatureHistory[SignatureCount].data());
    --EngineMoveCount;
    // With the engine as White the user's move of the current pair was taken
    // back too; the record must show it as not yet made.
    if (EngineColor == 1 && EngineMoveCount >= 1) UserMoveHistory[EngineMoveCount][0] = '\0';
    BuildOppMoveList();
}

}  // namespace tess
