// Where the book files live: what every platform shares (the fingerprint
// and the names of compiled books in a cache folder). The platform's own file
// finds the installed book and the cache folder: location_posix.cpp,
// location_windows.cpp.
#include "book/location.hpp"

#include <cstdio>

namespace tess {

namespace {

// FNV-1a, 64 bits.
constexpr unsigned long long FingerprintPrime = 1099511628211ull;
// Compiled books of an earlier layout must not be mistaken for current ones:
// the layout's number is folded into the fingerprint first.
constexpr unsigned char CompiledLayout = 1;

}  // namespace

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

BookFiles CachedBookFiles(const std::string& installedBook, unsigned long long fingerprint,
                          const std::string& folder) {
    BookFiles files;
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

}  // namespace tess
