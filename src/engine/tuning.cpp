// The strong search's tunables in SPSA's input form.
#include "engine/tuning.hpp"

#include <cstdio>

namespace tess {

std::string SpsaInput() {
    std::string text;
    char line[160];
    for (const TuningParameter& p : TuningParameters()) {
        std::snprintf(line, sizeof line, "%s, int, %d, %d, %d, %d, %g\n", p.name, *p.value, p.min,
                      p.max, p.step, strong::TunableRateEnd);
        text += line;
    }
    return text;
}

}  // namespace tess
