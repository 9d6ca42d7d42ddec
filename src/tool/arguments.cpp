// What every command of the tool shares about its command line: how a
// refusal is printed and how numbers are read.
#include <cstdio>
#include <stdexcept>

#include "tool/tool.hpp"

namespace tess::tool {

// Prints refusals and turns argument text into range-checked numbers. The readers signal a bad
// argument by returning false and store into the caller's value only as their last step, so a
// default already there survives a refusal. The int reader goes through the 64-bit one, whose
// range check makes the narrowing cast exact.
int Fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", message.c_str());
    return ErrorExit;
}

bool ParseWhole(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value) {
    // Eighteen digits reach at most 999999999999999999, below the 64-bit limit of about 9.2e18, so
    // the loop needs no overflow check.
    if (text.empty() || text.size() > 18) return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    value = v;
    return true;
}

bool ParseWhole(const std::string& text, int low, int high, int& value) {
    std::int64_t v = 0;
    if (!ParseWhole(text, std::int64_t{low}, std::int64_t{high}, v)) return false;
    value = static_cast<int>(v);
    return true;
}

bool ParseReal(const std::string& text, double low, double high, double& value) {
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        // stod stops at the first character it can't use: "1.5x" gives used 3 against size 4 and
        // is refused. The range test is written as a negated "inside" so that NaN, which fails
        // every comparison, is refused too.
        if (used != text.size() || !(v >= low && v <= high)) return false;
        value = v;
        return true;
    } catch (const std::logic_error&) {
        return false;
    }
}

}  // namespace tess::tool
