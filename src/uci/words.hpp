// The words of a UCI command line, and the numbers in them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tess::uci {

// The words of line, split at blanks and tabs.
std::vector<std::string> Words(const std::string& line);
std::string Lower(std::string text);
// A whole decimal number (an optional minus sign), clamped to the range of
// the field; false for anything else.
bool ReadNumber(const std::string& text, std::int64_t& value);

}  // namespace tess::uci
