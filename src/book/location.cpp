// Where the book files live: the working directory, or the installed book
// with its compiled books in the user's cache folder.
#include "book/location.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
// FNV-1a, 64 bits.
constexpr unsigned long long FingerprintPrime = 1099511628211ull;
// Compiled books of an earlier layout must not be mistaken for current ones:
// the layout's number is folded into the fingerprint first.
constexpr unsigned char CompiledLayout = 1;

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

unsigned long long Fnv1a(const void* bytes, std::size_t count, unsigned long long hash) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; ++i) hash = (hash ^ p[i]) * FingerprintPrime;
    return hash;
}

bool FingerprintFile(const char* path, unsigned long long& fingerprint) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    fingerprint = Fnv1a(&CompiledLayout, 1);
    unsigned char chunk[BookPathRoom];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        fingerprint = Fnv1a(chunk, got, fingerprint);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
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
    const std::string folder = BookCacheFolder(xdgCacheHome, home);
    // Without a cache the installed book cannot be compiled: no book, as
    // when a compiled book cannot be written.
    if (folder.empty()) {
        files.white.clear();
        files.black.clear();
        return files;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/book-%016llx", fingerprint);
    const std::string white = folder + name + ".w";
    if (white.size() >= static_cast<std::size_t>(BookPathRoom)) return files;
    files.source = installedBook;
    files.white = white;
    files.black = folder + name + ".b";
    files.cached = true;
    return files;
}

BookFiles LocateBookFiles() {
    const std::string installed = InstalledBookPath();
    return LocateBookFilesFrom(installed.empty() ? nullptr : installed.c_str(),
                               std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

}  // namespace tess
