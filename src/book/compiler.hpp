// Compiling "book.txt" into the per-colour books "book.w" and "book.b".
#pragma once

namespace tess {

// Builds the compiled book of EngineColor when it is missing; leaves the
// initial position on the board.
void CompileBook();

}  // namespace tess
