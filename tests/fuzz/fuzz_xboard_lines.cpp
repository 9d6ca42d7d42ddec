// Fuzz target: whole xboard (version 2) sessions read from the input:
// games, set-up positions, analysis, take-backs and every other command.
// Every search ends at the latest where the input ends (the end of input
// ends the session).
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "board/bytereader.hpp"
#include "xboard/session.hpp"

// Inputs with a "memory" command are passed over: a random size there asks
// for gigabytes of table, which is the command's range and not a fault, but
// more than the fuzzer's memory limit.
bool NamesMemory(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size).find("memory") !=
           std::string::npos;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Prepare();
    if (NamesMemory(data, size)) return 0;
    fuzz::WriteFile("xboard-input.txt", data, size);
    const int fd = open("xboard-input.txt", O_RDONLY);
    if (fd < 0) std::abort();
    tess::ByteReader input(fd);
    tess::xboard::RunXboard(input, std::vector<std::string>{"xboard"});
    close(fd);
    return 0;
}
