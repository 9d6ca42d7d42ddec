// Tessaline in a Web Worker: the UCI front end for the whole life of the
// worker. The page speaks UCI from its first message on ("uci" is answered
// like any other command), so nothing here reads a first line to choose a
// front end, as the native program's entry does.
#include <cstdlib>

#include "board/bytereader.hpp"
#include "uci/session.hpp"

int main() {
    static tess::ByteReader input;
    tess::uci::RunSession(input);
    // main has been suspended while waiting for messages, so its return would
    // no longer reach the runtime: "quit" ends the worker explicitly.
    std::exit(0);
}
