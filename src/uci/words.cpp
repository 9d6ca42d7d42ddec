// The words of a UCI command line.
#include "uci/words.hpp"

#include <cctype>

namespace tess::uci {

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of the line leave start at its end; the test keeps that empty word
        // out.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string Lower(std::string text) {
    // The cast matters for bytes above 127: std::tolower is undefined for a negative char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ReadNumber(const std::string& text, std::int64_t& value) {
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    // Refuses "" and a lone "-".
    if (i == text.size()) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        // From 10^12 on, digits are still checked but dropped, so v stays below 10^13 and cannot
        // overflow.
        if (v < 1'000'000'000'000LL) v = v * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

}  // namespace tess::uci
