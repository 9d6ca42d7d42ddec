// The game record "chess.txt".
#pragma once

namespace tess {

// Writes "chess.txt" and ends the program with status 0.
[[noreturn]] void WriteGameRecord();

}  // namespace tess
