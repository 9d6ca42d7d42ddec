// The words of an xboard command line.
#pragma once

#include <string>

namespace tess::xboard {

// The first word of line, and what follows it (blanks around it removed).
std::string CommandWord(const std::string& line);
std::string Argument(const std::string& line);
// True when text has the shape of a move in coordinates: "e2e4", "e7e8q".
bool IsMoveShape(const std::string& text);
// The move a line gives: "usermove e2e4" or a bare "e2e4"; "" for a line
// that is no move.
std::string MoveOfLine(const std::string& line);

}  // namespace tess::xboard
