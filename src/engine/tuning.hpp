// The strong search's tunables as the front ends reach them: the list of
// name, value and range with its setter (empty of effect outside the tuning
// build), and the list in the input form of a testing framework's SPSA.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "strong/tunables.hpp"

namespace tess {

using TuningParameter = strong::Tunable;

// Whether this is the tuning build (`make TUNE=1`), whose parameters are set.
constexpr bool TuningBuild = strong::TuningBuild;

// Every parameter, with its current value.
inline std::span<const TuningParameter> TuningParameters() { return strong::Tunables(); }
// Sets a parameter by name (any case), clamped to its range; false when
// there is no such parameter or this is not the tuning build.
inline bool SetTuningParameter(std::string_view name, int value) {
    return strong::SetTunable(name, value);
}

// One line a parameter, "name, int, value, min, max, c_end, r_end", as the
// SPSA of OpenBench reads them.
std::string SpsaInput();

}  // namespace tess
