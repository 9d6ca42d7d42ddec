// Compiling "book.txt" into the per-colour books "book.w" and "book.b".
//
// "book.txt" holds games as lines of one move pair each ("e2e4 e7e5", White's
// move at the very start of the line, one or more spaces, Black's move); a
// line starting with "!" begins a new game from the initial position. A
// compiled book is a sequence of two-line records: the low half of HashKey of
// a position with the engine to move, as a signed decimal number, then the
// book's move there as written in the source.
#pragma once

#include <cstdio>

#include "board/board.hpp"
#include "board/position.hpp"
#include "book/location.hpp"

namespace tess {

// Longest line a book file may hold; the rest of a longer line is discarded.
constexpr int BookLineLimit = 998;
constexpr int BookLineBuffer = BookLineLimit + 1;

// Builds the compiled book of the engine's colour from the files' source
// when it is missing.
void CompileBook(const BookFiles& files, int engineColor);

// Reads the next line of file into line (its first BookLineLimit characters,
// without the line feed; the rest of a longer line is dropped). False at the
// end of the file when no character was left.
bool ReadBookLine(std::FILE* file, char (&line)[BookLineBuffer]);

// Length of the move written at the start of text (four coordinate
// characters with an optional promotion letter, or a castling form; a "+" or
// "#" may follow), or 0 when text does not start with such a move followed
// by a blank or the end of the text.
int MoveTokenLength(const char* text);

// Parses the move written at the start of text in the engine's orientation,
// as data: 0 unless it has a move form and yields two playing squares or a
// castling code in both fields. Sets OppPromotionPiece like any parse.
bool ParseBookMove(Position& pos, const char* text, Move& move);

}  // namespace tess
