// Reading the user's moves and commands.
#pragma once

#include "board/board.hpp"

namespace tess {

// True for the exact whole lines "undo", "UNDO", "remove", "REMOVE".
bool IsTakeBackCommand(const char* line);

}  // namespace tess
