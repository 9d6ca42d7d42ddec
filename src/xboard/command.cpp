// The words of an xboard command line.
#include "xboard/command.hpp"

namespace tess::xboard {

namespace {

// Splits an xboard line into its first word and the rest, and picks out a move written with or
// without "usermove" before it. Nothing is kept between calls, and a line without the part asked
// for gives an empty string rather than an error. Letter case matters throughout.
constexpr const char* Blanks = " \t";

}  // namespace

std::string CommandWord(const std::string& line) {
    const std::size_t first = line.find_first_not_of(Blanks);
    if (first == std::string::npos) return "";
    const std::size_t end = line.find_first_of(Blanks, first);
    return line.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

std::string Argument(const std::string& line) {
    std::size_t at = line.find_first_not_of(Blanks);
    if (at == std::string::npos) return "";
    at = line.find_first_of(Blanks, at);
    if (at == std::string::npos) return "";
    at = line.find_first_not_of(Blanks, at);
    if (at == std::string::npos) return "";
    const std::size_t last = line.find_last_not_of(Blanks);
    return line.substr(at, last - at + 1);
}

bool IsMoveShape(const std::string& text) {
    if (text.size() != 4 && text.size() != 5) return false;
    const auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    const auto rank = [](char c) { return c >= '1' && c <= '8'; };
    if (!file(text[0]) || !rank(text[1]) || !file(text[2]) || !rank(text[3])) return false;
    // A fifth letter must name the promoted piece in lower case, so "e7e8q" passes and "e7e8Q"
    // does not. Only the shape is tested: "a1a1" passes too.
    return text.size() == 4 || std::string("qrbnk").find(text[4]) != std::string::npos;
}

std::string MoveOfLine(const std::string& line) {
    const std::string word = CommandWord(line);
    if (word == "usermove") return Argument(line);
    return IsMoveShape(word) ? word : "";
}

}  // namespace tess::xboard
