// Tessaline: a chess engine for the text console.
#include "driver/game.hpp"

int main(int argc, char** argv) { return tess::RunGame(argc, argv); }
