// Where the book files live.
//
// A working directory that holds any of "book.txt", "book.w" or "book.b" is
// the book's home, as it always was: the source and both compiled books are
// read and written there. Otherwise the engine takes the book installed
// beside its program (PREFIX/share/tessaline/book.txt for PREFIX/bin/
// tessaline) and keeps the books compiled from it in the user's cache
// folder, $XDG_CACHE_HOME/tessaline or ~/.cache/tessaline. The compiled
// names there carry a fingerprint of the installed book's text, so a changed
// book is compiled afresh and never read through a stale compiled book.
#pragma once

#include <array>
#include <cstddef>

namespace tess {

// Room for a path, its terminator included; longer paths are not used.
constexpr int BookPathRoom = 4096;

inline namespace book_files {
// The book source and the compiled books of each colour.
inline std::array<char, BookPathRoom> BookSourcePath{"book.txt"};
inline std::array<char, BookPathRoom> WhiteBookPath{"book.w"};
inline std::array<char, BookPathRoom> BlackBookPath{"book.b"};
// True when the compiled books are kept in the cache folder; they are then
// written under a temporary name and renamed into place when complete.
inline bool CompiledBooksCached = false;
}  // namespace book_files

// The working directory's names, as at program start.
void ResetBookFiles();

// Chooses the book files for this run (see above). Called once at start-up,
// before the book is compiled.
void LocateBookFiles();

// LocateBookFiles with the installed book given (nullptr: none) and the
// cache folder's environment given as values (nullptr: unset).
void LocateBookFilesFrom(const char* installedBook, const char* xdgCacheHome, const char* home);

// The installed book of this program, found from the program's own file
// (PREFIX/bin/.. + share/tessaline/book.txt), or nullptr when there is none.
const char* InstalledBookPath();

// The folder for compiled books of an installed book, made when missing
// (mode 0700), or nullptr when no safe one can be had. $XDG_CACHE_HOME
// counts only when it is an absolute path, and so does $HOME; the folder
// must be a real directory owned by this user that no one else may write.
const char* BookCacheFolder(const char* xdgCacheHome, const char* home);

// FNV-1a, 64 bits: hash continued over count bytes.
constexpr unsigned long long Fnv1aBasis = 14695981039346656037ull;
unsigned long long Fnv1a(const void* bytes, std::size_t count,
                         unsigned long long hash = Fnv1aBasis);

// A 64-bit fingerprint (FNV-1a) of a file's bytes; false when it cannot be
// read.
bool FingerprintFile(const char* path, unsigned long long& fingerprint);

}  // namespace tess
