// Tessaline: a chess engine for the text console, a UCI engine and an
// xboard (CECP version 2) engine.
//
// "tessaline bench" runs the strong search's bench and ends.
//
// The first line of input chooses the front end: "uci" hands the process to
// the UCI front end; any other line is the console game's first line, and
// its start-up runs as it always has, until a "protover" line asks for
// version 2 or later: the xboard front end then takes the process over.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "board/bytereader.hpp"
#include "driver/game.hpp"
#include "engine/bench.hpp"
#include "engine/engine.hpp"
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

// "tessaline bench": the strong search's bench, ending with the line a
// testing framework reads ("N nodes M nps").
int Bench() {
    tess::Engine engine;
    engine.SetAlgorithm(tess::SearchAlgorithmKind::Strong);
    const tess::BenchTotals totals = tess::RunBench(engine, tess::StrongBenchDepth);
    if (totals.badPosition != nullptr) return 1;
    std::printf("%lld nodes %lld nps\n", static_cast<long long>(totals.nodes),
                static_cast<long long>(totals.Nps()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The command line comes first: an argument beginning with "-" ends the
    // program before anything is read.
    if (argc > 1 && argv[1][0] == '-') return 0;
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0) return Bench();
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
