// Where the book files live (POSIX): the working directory, or the installed
// book with its compiled books in the user's cache folder.
#include "book/location.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tess {

namespace {

constexpr const char* WorkingBookNames[] = {"book.txt", "book.w", "book.b"};
// From the program's folder to the installed book.
constexpr const char* InstalledBookFromBin = "/../share/tessaline/book.txt";
constexpr const char* CacheBelowHome = "/.cache";
constexpr const char* CacheSubfolder = "/tessaline";
// The cache folder is made private to its user; one found there already is
// used when no one else may write in it.
constexpr mode_t CacheFolderMode = 0700;
constexpr mode_t WritableByOthers = 0022;

bool IsRegularFile(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Makes the folder when missing; true when path is then a directory of this
// user in which no one else may write (a link to one does not count).
bool PrivateFolder(const char* path) {
    if (mkdir(path, CacheFolderMode) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path, &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & WritableByOthers) == 0;
}

// A folder the cache may live under: it exists (it is made when missing,
// private) and is a real directory.
bool UsableBase(const char* path) {
    struct stat st;
    if (stat(path, &st) == 0) return S_ISDIR(st.st_mode);
    return mkdir(path, CacheFolderMode) == 0;
}

}  // namespace

std::string InstalledBookPath() {
    char program[BookPathRoom];
    const ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof program - 1)) return "";
    program[n] = '\0';
    char* slash = std::strrchr(program, '/');
    if (slash == nullptr) return "";
    *slash = '\0';
    std::string path = std::string(program) + InstalledBookFromBin;
    if (path.size() >= static_cast<std::size_t>(BookPathRoom)) return "";
    return IsRegularFile(path.c_str()) ? path : "";
}

std::string BookCacheFolder(const char* xdgCacheHome, const char* home) {
    std::string base;
    if (xdgCacheHome != nullptr && xdgCacheHome[0] == '/') {
        base = xdgCacheHome;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + CacheBelowHome;
    } else {
        return "";
    }
    const std::string folder = base + CacheSubfolder;
    if (folder.size() >= static_cast<std::size_t>(BookPathRoom)) return "";
    if (!UsableBase(base.c_str())) return "";
    return PrivateFolder(folder.c_str()) ? folder : "";
}

BookFiles LocateBookFilesFrom(const char* installedBook, const char* xdgCacheHome,
                              const char* home) {
    BookFiles files;
    // A working directory with any book file keeps its books.
    for (const char* name : WorkingBookNames) {
        struct stat st;
        if (lstat(name, &st) == 0) return files;
    }
    if (installedBook == nullptr) return files;
    unsigned long long fingerprint = 0;
    if (!FingerprintFile(installedBook, fingerprint)) return files;
    return CachedBookFiles(installedBook, fingerprint, BookCacheFolder(xdgCacheHome, home));
}

BookFiles LocateBookFiles() {
    const std::string installed = InstalledBookPath();
    return LocateBookFilesFrom(installed.empty() ? nullptr : installed.c_str(),
                               std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

}  // namespace tess
