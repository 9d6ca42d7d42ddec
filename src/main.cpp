// Tessaline: a chess engine for the text console, a UCI engine and an
// xboard (CECP version 2) engine.
//
// The first line of input chooses the front end: "uci" hands the process to
// the UCI front end; any other line is the console game's first line, and
// its start-up runs as it always has, until a "protover" line asks for
// version 2 or later: the xboard front end then takes the process over.
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <memory>

#include "board/bytereader.hpp"
#include "driver/game.hpp"
#include "uci/session.hpp"
#include "xboard/session.hpp"

namespace {

// True when the first line held in the reader is "uci" (a "\r" before its
// line feed, or the end of input after it, allowed); the line is then taken.
bool TakeUciLine(tess::ByteReader& in) {
    const int buffered = in.FillLine();
    const char* bytes = in.Data();
    const void* feed = std::memchr(bytes, '\n', buffered);
    const int length = feed ? static_cast<int>(static_cast<const char*>(feed) - bytes) : buffered;
    int text = length;
    if (text > 0 && bytes[text - 1] == '\r') --text;
    if (text != 3 || std::memcmp(bytes, "uci", 3) != 0) return false;
    in.Consume(feed ? length + 1 : length);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The command line comes first: an argument beginning with "-" ends the
    // program before anything is read.
    if (argc > 1 && argv[1][0] == '-') return 0;
    // A front end that drives the engine through a pipe may interrupt it
    // before every move; the engine learns of the move by polling its input,
    // so the interrupt is ignored. At a terminal Ctrl-C keeps its effect.
    if (!isatty(STDIN_FILENO)) std::signal(SIGINT, SIG_IGN);

    // The first line stays in the reader unless it is "uci"; the UCI front
    // end then goes on reading from the same bytes.
    auto in = std::make_unique<tess::ByteReader>(0);
    if (TakeUciLine(*in)) return tess::uci::RunUci(*in);
    auto game = std::make_unique<tess::ConsoleGame>(in.get());
    game->SetProtocolHandoff(&tess::xboard::RunXboard);
    return game->Run(argc, argv);
}
