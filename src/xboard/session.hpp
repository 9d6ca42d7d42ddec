// The xboard front end: the engine under a GUI that speaks version 2 of
// the Chess Engine Communication Protocol, many games in one process.
#pragma once

#include <string>
#include <vector>

#include "board/bytereader.hpp"

namespace tess::xboard {

// Answers "protover" with the features, then reads commands from in until
// "quit" or the end of input. earlier: lines the start-up read before the
// "protover" line, handled first as commands. Returns the exit status.
int RunXboard(ByteReader& in, const std::vector<std::string>& earlier);

}  // namespace tess::xboard
