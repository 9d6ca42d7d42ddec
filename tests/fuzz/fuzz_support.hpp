// Shared set-up of the fuzz targets: a private working directory (the engine
// writes its files there), silent standard output (the fuzzer reports on
// standard error), and program ends turned
// into an exception so that one input's "quit" does not end the fuzzer.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "driver/game.hpp"
#include "eval/tables.hpp"
#include "search/state.hpp"

namespace fuzz {

// The console game every input of a target plays in.
inline tess::ConsoleGame& Game() {
    static tess::ConsoleGame game;
    return game;
}

// Once per process: tables, a temporary working directory, quiet output.
inline void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    char dir[] = "/tmp/tess-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    Game().ResetConsoleState();
    tess::SetUpBoard(Game().GamePosition);
}

// Writes bytes to a file of the working directory (replacing it).
inline void WriteFile(const char* name, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Makes the bytes the input of the game's line reader.
inline void FeedInput(tess::ConsoleGame& game, const std::uint8_t* data, std::size_t size) {
    WriteFile("input.txt", data, size);
    const int old = game.LineReaderFd();
    const int fd = open("input.txt", O_RDONLY);
    if (fd < 0) std::abort();
    game.ResetLineReader(fd);
    if (old > STDERR_FILENO) close(old);
}

}  // namespace fuzz
