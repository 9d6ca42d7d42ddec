// Fuzz target: whole UCI sessions (commands, positions, searches, options)
// read from the input, with every search capped at a small depth.
#include <fcntl.h>
#include <unistd.h>

#include "fuzz_support.hpp"
#include "io/bytereader.hpp"
#include "uci/session.hpp"

namespace {

// Deep enough to run the iterations, the time and input checks and the
// reports; shallow enough for many searches per input.
constexpr int FuzzSearchDepth = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Prepare();
    fuzz::WriteFile("uci-input.txt", data, size);
    const int fd = open("uci-input.txt", O_RDONLY);
    if (fd < 0) std::abort();
    tess::ByteReader input(fd);
    tess::uci::RunSession(input, FuzzSearchDepth);
    close(fd);
    return 0;
}
