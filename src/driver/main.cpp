// Tessaline: a chess engine for the text console.
#include <csignal>

#include <unistd.h>

#include "driver/game.hpp"

int main(int argc, char** argv) {
    // A front end that drives the engine through a pipe may interrupt it
    // before every move; the engine learns of the move by polling its input,
    // so the interrupt is ignored. At a terminal Ctrl-C keeps its effect.
    if (!isatty(STDIN_FILENO)) std::signal(SIGINT, SIG_IGN);
    return tess::RunGame(argc, argv);
}
