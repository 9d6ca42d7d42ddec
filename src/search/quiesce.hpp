// Capture-only search, exchange test on one square, and table-probe nodes.
#pragma once

namespace tess {

int QuiesceOwn(int alpha, int beta, int material);
int QuiesceOpp(int alpha, int beta, int material);
int ExchangeOwn(int alpha, int beta, int balance, int square);
int ExchangeOpp(int alpha, int beta, int balance, int square);
int ProbeOwnNode(int alpha, int beta);
int ProbeOppNode(int alpha, int beta);

}  // namespace tess
