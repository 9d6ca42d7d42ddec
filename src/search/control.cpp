// The steady clock.
#include "search/control.hpp"

#include <chrono>

namespace tess {

namespace {

// The instant the program started; the clock counts from here.
const std::chrono::steady_clock::time_point ProgramStart = std::chrono::steady_clock::now();

}  // namespace

std::int32_t TimePolicy::Milliseconds() { return SteadyMilliseconds(); }

std::int32_t SteadyMilliseconds() {
    const auto since = std::chrono::steady_clock::now() - ProgramStart;
    return static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace tess
