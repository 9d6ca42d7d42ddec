// Full-width alpha-beta nodes: engine to move (maximising) and opponent to
// move (minimising).
#pragma once

namespace tess {

int SearchOwn(int alpha, int beta, int material);
int SearchOpp(int alpha, int beta, int material);

}  // namespace tess
