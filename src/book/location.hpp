// Where the book files live.
//
// On POSIX systems a working directory that holds any of "book.txt", "book.w" or "book.b" is
// the book's home, as it always was: the source and both compiled books are
// read and written there. Otherwise the engine takes the book installed
// beside its program (PREFIX/share/tessaline/book.txt for PREFIX/bin/
// tessaline) and keeps the books compiled from it in the user's cache
// folder, $XDG_CACHE_HOME/tessaline or ~/.cache/tessaline. The compiled
// names there carry a fingerprint of the installed book's text, so a changed
// book is compiled afresh and never read through a stale compiled book.
//
// On Windows the book beside the program ("book.txt" in the program's folder)
// comes first, with its compiled books in the user's local application data
// folder (%LOCALAPPDATA%\Tessaline); without one, the working folder's books
// are used as above.
#pragma once

#include <cstddef>
#include <string>

namespace tess {

// Room for a path, its terminator included; longer paths are not used.
constexpr int BookPathRoom = 4096;

// The book source and the compiled books of each colour.
struct BookFiles {
    std::string source = "book.txt";
    std::string white = "book.w";
    std::string black = "book.b";
    // True when the compiled books are kept in the cache folder; they are
    // then written under a temporary name and renamed into place when
    // complete.
    bool cached = false;

    // The compiled book of the engine's colour (1 White, else Black); empty
    // when there is none to be had.
    const std::string& Compiled(int engineColor) const { return engineColor == 1 ? white : black; }
};

// The book files for this run (see above).
BookFiles LocateBookFiles();

// The files of installedBook (whose fingerprint is given) compiled into
// folder; when folder is "" no compiled book can be had, and the files
// name none.
BookFiles CachedBookFiles(const std::string& installedBook, unsigned long long fingerprint,
                          const std::string& folder);

#ifdef _WIN32
// The program's folder + "\book.txt" when that is a file, else "".
std::string InstalledBookPath();

// localAppData + "\Tessaline", made when missing, or "" when no safe one can
// be had: localAppData must be an absolute path to a folder, and the cache
// folder a real folder (not a link) owned by this user or the
// administrators, in which no one else may write.
std::string BookCacheFolder(const char* localAppData);
#else
// LocateBookFiles with the installed book given (nullptr: none) and the
// cache folder's environment given as values (nullptr: unset).
BookFiles LocateBookFilesFrom(const char* installedBook, const char* xdgCacheHome,
                              const char* home);

// The installed book of this program, found from the program's own file
// (PREFIX/bin/.. + share/tessaline/book.txt), or "" when there is none.
std::string InstalledBookPath();

// The folder for compiled books of an installed book, made when missing
// (mode 0700), or "" when no safe one can be had. $XDG_CACHE_HOME counts
// only when it is an absolute path, and so does $HOME; the folder must be a
// real directory owned by this user that no one else may write.
std::string BookCacheFolder(const char* xdgCacheHome, const char* home);
#endif

// FNV-1a, 64 bits: hash continued over count bytes.
constexpr unsigned long long Fnv1aBasis = 14695981039346656037ull;
unsigned long long Fnv1a(const void* bytes, std::size_t count,
                         unsigned long long hash = Fnv1aBasis);

// A 64-bit fingerprint (FNV-1a) of a file's bytes; false when it cannot be
// read.
bool FingerprintFile(const char* path, unsigned long long& fingerprint);

}  // namespace tess
