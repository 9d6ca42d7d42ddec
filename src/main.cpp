// Tessaline: a chess engine for the text console, and a UCI engine.
//
// The first line of input chooses the front end: "uci" hands the process to
// the UCI front end; any other line is the console game's first line, and
// its start-up runs as it always has.
#include <csignal>
#include <string>

#include <unistd.h>

#include <cerrno>

#include "driver/game.hpp"
#include "driver/linereader.hpp"
#include "uci/session.hpp"

namespace {

// Bytes of the first line kept to hand to the console: its reader keeps 63
// characters and must see whether there were more (a "\r" after the 63rd is
// not a line end there).
constexpr std::size_t KeptFirstLineBytes = tess::LineChars + 1;

// Reads the first line one byte at a time, so that nothing after its line
// feed is taken from the descriptor. raw gets the line as read (at most
// KeptFirstLineBytes bytes, then the "\n" if there was one); false when the
// input ended before any byte.
bool ReadFirstLine(std::string& raw, bool& sawLineFeed) {
    raw.clear();
    sawLineFeed = false;
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return any;
        any = true;
        if (c == '\n') {
            sawLineFeed = true;
            return true;
        }
        if (raw.size() < KeptFirstLineBytes) raw += c;
    }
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

    std::string raw;
    bool sawLineFeed = false;
    if (ReadFirstLine(raw, sawLineFeed)) {
        std::string line = raw;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "uci") return tess::uci::RunUci();
        if (sawLineFeed) raw += '\n';
        tess::PreloadInput(raw.data(), static_cast<int>(raw.size()));
    }
    return tess::RunGame(argc, argv);
}
