// What the engine keeps program-wide, back to a freshly started program.
//
// Everything a search changes lives in its Worker, and everything a game
// changes in its front end's objects; the attack, key and evaluation tables
// are built once and constant. What is left program-wide is where the book's
// files live.
#pragma once

namespace tess {

// The book's file locations back to the working directory's names.
void ResetEngineState();

}  // namespace tess
