// Where the book files live (Windows): the book beside the program with its
// compiled books in the user's local application data folder, else the
// working folder.
//
// The cache folder must be as private as on POSIX systems, where it is a
// directory of this user that no one else may write. Here that is read off its
// security descriptor: owned by this user (or by the administrators, who own
// what an elevated program makes), and no access entry that lets anyone but
// this user, the system or the administrators add, remove or change what is
// in it. A junction or link in its place is refused.
#include "book/location.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tess {

namespace {

constexpr const char* BookBesideProgram = "\\book.txt";
constexpr const char* CacheSubfolder = "\\Tessaline";

// Rights on a folder that let their holder put a file in it, take one away
// or hand the folder to someone else.
constexpr ACCESS_MASK WritingRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                      DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                      GENERIC_ALL;

bool IsRegularFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool IsRealFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// "C:\..." or a UNC path "\\server\...".
bool IsAbsolutePath(const char* path) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (letter(path[0]) && path[1] == ':' && separator(path[2])) return true;
    return separator(path[0]) && separator(path[1]);
}

// The security identifiers trusted with the cache folder: this process's
// user, the local system and the administrators' group.
class TrustedSids {
  public:
    TrustedSids() {
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            DWORD size = 0;
            GetTokenInformation(token, TokenUser, nullptr, 0, &size);
            if (size > 0) {
                userBytes_.resize(size);
                if (!GetTokenInformation(token, TokenUser, userBytes_.data(), size, &size))
                    userBytes_.clear();
            }
            CloseHandle(token);
        }
        DWORD size = sizeof system_;
        systemOk_ = CreateWellKnownSid(WinLocalSystemSid, nullptr, system_, &size) != 0;
        size = sizeof admins_;
        adminsOk_ = CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins_, &size) != 0;
    }

    bool Known() const { return !userBytes_.empty() && systemOk_ && adminsOk_; }
    bool IsUser(PSID sid) const {
        return EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(userBytes_.data())->User.Sid);
    }
    bool IsAdmins(PSID sid) const { return EqualSid(sid, const_cast<BYTE*>(admins_)) != 0; }
    bool IsTrusted(PSID sid) const {
        return IsUser(sid) || IsAdmins(sid) || EqualSid(sid, const_cast<BYTE*>(system_)) != 0;
    }

  private:
    std::vector<BYTE> userBytes_;
    BYTE system_[SECURITY_MAX_SID_SIZE];
    BYTE admins_[SECURITY_MAX_SID_SIZE];
    bool systemOk_ = false;
    bool adminsOk_ = false;
};

bool OnlyTrustedMayWrite(const char* path) {
    const TrustedSids trusted;
    if (!trusted.Known()) return false;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path, SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    // No access list at all lets everyone in.
    bool safe =
        owner != nullptr && dacl != nullptr && (trusted.IsUser(owner) || trusted.IsAdmins(owner));
    for (DWORD i = 0; safe && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) {
            safe = false;
            break;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Entries only handed down to what is made inside do not apply here.
        if ((header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
        if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            safe = false;  // a kind of entry this check does not read
            break;
        }
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & WritingRights) != 0 &&
            !trusted.IsTrusted(reinterpret_cast<PSID>(&allowed->SidStart)))
            safe = false;
    }
    LocalFree(descriptor);
    return safe;
}

}  // namespace

std::string InstalledBookPath() {
    char program[BookPathRoom];
    const DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
    if (n == 0 || n >= sizeof program) return "";
    char* slash = std::strrchr(program, '\\');
    if (slash == nullptr) return "";
    *slash = '\0';
    std::string path = std::string(program) + BookBesideProgram;
    if (path.size() >= static_cast<std::size_t>(BookPathRoom)) return "";
    return IsRegularFile(path.c_str()) ? path : "";
}

std::string BookCacheFolder(const char* localAppData) {
    if (localAppData == nullptr || !IsAbsolutePath(localAppData)) return "";
    if (!IsRealFolder(localAppData)) return "";
    const std::string folder = std::string(localAppData) + CacheSubfolder;
    if (folder.size() >= static_cast<std::size_t>(BookPathRoom)) return "";
    // Made with the access list its parent hands down, which in the user's
    // profile lets in only the user, the system and the administrators.
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return "";
    if (!IsRealFolder(folder.c_str()) || !OnlyTrustedMayWrite(folder.c_str())) return "";
    return folder;
}

BookFiles LocateBookFiles() {
    const std::string installed = InstalledBookPath();
    unsigned long long fingerprint = 0;
    if (installed.empty() || !FingerprintFile(installed.c_str(), fingerprint)) return BookFiles{};
    return CachedBookFiles(installed, fingerprint, BookCacheFolder(std::getenv("LOCALAPPDATA")));
}

}  // namespace tess
