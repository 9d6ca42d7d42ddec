// Thinking on the user's time: the user's line read while the engine
// searches, and the ponder hit that turns that search into the engine's own.
#pragma once

#include "engine/engine.hpp"

namespace tess {

// Nonzero when a line of the user is waiting (always 0 when not pondering;
// always nonzero in easy mode, where the engine does not think ahead).
int InputWaiting(const Engine& engine);
// Called from the search while it runs on the user's time: reads the user's
// line once one is waiting. The predicted reply is a ponder hit (the search
// goes on as the engine's own); another legal move stops the search (the
// game loop plays it); a take-back command stops it and leaves TakeBackPending for the
// game loop.
void CheckUserInput(Engine& engine);

}  // namespace tess
