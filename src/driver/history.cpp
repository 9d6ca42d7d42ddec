// The history of game positions as text signatures.
#include "driver/history.hpp"

#include <cstring>

#include "board/board.hpp"
#include "board/movetext.hpp"
#include "search/state.hpp"

namespace tess {

void AppendSignature() {
    ++SignatureCount;
    PositionSignature(Pos, SignatureHistory[SignatureCount].data());
    if (SignatureCount > MaxSignatures) {
        // Drop the oldest signature.
        for (int i = 1; i <= MaxSignatures; ++i) SignatureHistory[i] = SignatureHistory[i + 1];
        SignatureCount = MaxSignatures;
    }
}

int IsRepetition() {
    char current[SignatureSize];
    PositionSignature(Pos, current);
    // The newest entry is the position before the engine's move; no single
    // engine move can bring it back, so it is not compared.
    for (int i = SignatureCount - 1; i >= SignatureCount - RepetitionWindow && i >= 1; --i) {
        if (std::strcmp(current, SignatureHistory[i].data()) == 0) return 1;
    }
    return 0;
}

}  // namespace tess
