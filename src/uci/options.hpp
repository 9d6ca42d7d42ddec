// The UCI front end's side of the engine's options: the identity and the
// option lines, "setoption", and where the book files of the options live.
#pragma once

#include <string>

#include "book/location.hpp"
#include "engine/options.hpp"

namespace tess::uci {

struct Session;

// "id" lines, the options with their defaults, "uciok".
void SendIdentity(const OptionTable& options);

// Reads a "setoption" line and sets the option it names. An unknown name or
// a value of the wrong form is refused on an "info string" line and changes
// nothing; a spin's value out of its range is taken as its nearest bound.
void SetOption(Session& s, const std::string& line);

// The book files of the options: the console game's own (the working
// directory's, else the installed book with its cached compiled books), or
// a named source whose compiled books go to the working directory under a
// hashed name.
BookFiles BookFilesFor(const OptionTable& options);
// The book files of the options with both colours' books compiled; afresh
// removes the compiled books of a named source first.
BookFiles CompileBooks(const OptionTable& options, bool afresh);

}  // namespace tess::uci
