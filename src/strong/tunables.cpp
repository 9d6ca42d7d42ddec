// The list of the strong search's tunables as the front ends see it.
#include "strong/tunables.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace tess::strong {

namespace {

#ifndef TESSALINE_TUNE
// The constants' values, for value to point at.
#define TESSALINE_TUNABLE_COPY(name, value, low, high, step) constexpr int name##Copy = value;
TESSALINE_STRONG_TUNABLES(TESSALINE_TUNABLE_COPY)
#undef TESSALINE_TUNABLE_COPY
#define TESSALINE_TUNABLE_PLACE(name) &name##Copy
#else
#define TESSALINE_TUNABLE_PLACE(name) &name
#endif

#define TESSALINE_TUNABLE_ENTRY(name, value, low, high, step) \
    Tunable{#name, TESSALINE_TUNABLE_PLACE(name), value, low, high, step},
const Tunable List[] = {TESSALINE_STRONG_TUNABLES(TESSALINE_TUNABLE_ENTRY)};
#undef TESSALINE_TUNABLE_ENTRY
#undef TESSALINE_TUNABLE_PLACE

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const Tunable> Tunables() { return List; }

bool SetTunable(std::string_view name, int value) {
    if (!TuningBuild) return false;
    for (const Tunable& t : List) {
        if (!SameName(name, t.name)) continue;
        *const_cast<int*>(t.value) = std::clamp(value, t.min, t.max);
        return true;
    }
    return false;
}

}  // namespace tess::strong
