// Fuzz target: whole UCI sessions (commands, positions, searches, options)
// read from the input, with every search capped at a small depth.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "fuzz_support.hpp"
#include "board/bytereader.hpp"
#include "uci/session.hpp"

namespace {

// Deep enough to run the iterations, the time and input checks and the
// reports; shallow enough for many searches per input.
constexpr int FuzzSearchDepth = 3;

// Inputs that name the table size or the thread count are passed over: a
// random value there asks for gigabytes (up to 64 GiB of table, or 256
// workers), which is the option's range and not a fault, but more than the
// fuzzer's memory limit. Option names are matched without regard to case.
bool NamesMemoryOption(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("hash") != std::string::npos || text.find("threads") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Prepare();
    if (NamesMemoryOption(data, size)) return 0;
    fuzz::WriteFile("uci-input.txt", data, size);
    const int fd = open("uci-input.txt", O_RDONLY);
    if (fd < 0) std::abort();
    tess::ByteReader input(fd);
    tess::uci::RunSession(input, FuzzSearchDepth);
    close(fd);
    return 0;
}
