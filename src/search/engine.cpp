// The reset of what the engine keeps program-wide.
#include "search/engine.hpp"

#include "book/location.hpp"

namespace tess {

void ResetEngineState() { ResetBookFiles(); }

}  // namespace tess
