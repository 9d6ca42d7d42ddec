// Taking back a move pair from the stored position signatures.
#pragma once

namespace tess {

void TakeBack();

}  // namespace tess
