// Where the book files live: the working directory's books first, else the
// installed book with its compiled books in a private cache folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movetext.hpp"
#include "board/position.hpp"
#include "book/compiler.hpp"
#include "book/location.hpp"
#include "book/probe.hpp"

namespace tess {
namespace {

namespace fs = std::filesystem;

// A fresh folder holding an empty working directory "work", an installed
// book "prefix/share/tessaline/book.txt" and a home "home".
class BookLocationTest : public ::testing::Test {
  protected:
    // Every test gets its own folder tree and runs from inside "work", so a stray write by
    // relative name shows up there. Tests that fill "home" or "xdg" start with neither cache in
    // place.
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tess-location-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "work");
        fs::create_directories(root_ / "prefix/share/tessaline");
        fs::create_directories(root_ / "home");
        installed_ = (root_ / "prefix/share/tessaline/book.txt").string();
        home_ = (root_ / "home").string();
        // All three games open with d2d4, so White's first book move is d2d4 whichever game the
        // probe draws on.
        WriteInstalled("d2d4 d7d5\n!\nd2d4 d7d5\n!\nd2d4 g8f6\n");
        // The working directory belongs to the whole process, so the old one is kept for TearDown
        // to restore.
        previous_ = fs::current_path();
        fs::current_path(root_ / "work");
        pos.EngineColor = 1;
        SetUpBoard(pos);
    }
    void TearDown() override {
        // Step out of the folder before deleting it; otherwise the next test's current_path()
        // would ask for a directory that is gone.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    void WriteInstalled(const std::string& text) const {
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before the caller goes on to locate or compile.
        std::ofstream(installed_, std::ios::binary | std::ios::trunc) << text;
    }
    // The engine's first book move for White under the located files, as
    // text, or "" when the book gives none.
    std::string FirstBookMove() {
        // A fresh state for each call keeps one probe from influencing the next. The book is
        // compiled before it is probed, and the fixed seed 1 makes the choice repeatable.
        BookState book;
        book.Files = files;
        CompileBook(files, pos.EngineColor);
        Move move{};
        if (book.ProbeSeeded(pos, 1, move) == 0) return "";
        // The result is copied into the returned string before the temporary behind c_str() dies.
        return MoveToText(pos, move.from, move.to).c_str();
    }
    static mode_t Mode(const fs::path& path) {
        // lstat reports on a link itself and not on its target, so a link cannot pass with its
        // target's mode. The mask drops the file type bits and leaves the permissions.
        struct stat st;
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0777;
    }
    Position pos;
    // Holds default names until a test assigns it; FirstBookMove compiles and probes whatever is
    // here.
    BookFiles files;
    fs::path root_;
    fs::path previous_;
    std::string installed_;
    std::string home_;
};

TEST_F(BookLocationTest, AnyBookFileInTheWorkingDirectoryKeepsTheBooksThere) {
    // One name exists at a time, since each is removed at the end of its round. An empty file is
    // enough: existence decides, not content.
    for (const char* name : {"book.txt", "book.w", "book.b"}) {
        std::ofstream(name) << "";
        files = LocateBookFilesFrom(installed_.c_str(), nullptr, home_.c_str());
        EXPECT_EQ(files.source, "book.txt") << name;
        EXPECT_EQ(files.white, "book.w") << name;
        EXPECT_EQ(files.black, "book.b") << name;
        EXPECT_FALSE(files.cached) << name;
        fs::remove(name);
    }
    EXPECT_FALSE(fs::exists(root_ / "home/.cache")) << "no cache folder is made for them";
}

TEST_F(BookLocationTest, TheInstalledBookIsCompiledIntoAPrivateCache) {
    // Neither this folder nor "tessaline" below it exists yet, so locating the book has to make
    // both.
    const fs::path cache = root_ / "xdg";
    files = LocateBookFilesFrom(installed_.c_str(), cache.c_str(), home_.c_str());
    ASSERT_TRUE(files.cached);
    EXPECT_EQ(files.source, installed_);
    EXPECT_EQ(fs::path(files.white).parent_path(), cache / "tessaline");
    EXPECT_EQ(Mode(cache / "tessaline"), 0700u);
    EXPECT_EQ(FirstBookMove(), "d2d4");
    EXPECT_TRUE(fs::exists(files.white));
    EXPECT_TRUE(fs::is_empty(root_ / "work")) << "nothing is written to the working directory";
    // Only White's book was compiled, because pos.EngineColor is 1, so the single entry is
    // files.white. A copied source or a leftover temporary would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(cache / "tessaline"), fs::directory_iterator()),
              1)
        << "no partial file is left behind";
}

TEST_F(BookLocationTest, TheCacheFolderFollowsTheRulesForItsEnvironment) {
    struct Case {
        const char* xdg;  // relative to root_ unless absolute or null
        bool homeSet;
        const char* folder;  // relative to root_, or null: no cache
    };
    // The cases share one root_ and run in order, so a folder made by an earlier case is still
    // there for a later one: the second creates "home/.cache/tessaline" and the third and fourth
    // find it existing.
    const Case cases[] = {
        {"xdg", true, "xdg/tessaline"},
        {nullptr, true, "home/.cache/tessaline"},
        {"", true, "home/.cache/tessaline"},
        {"relative/cache", true, "home/.cache/tessaline"},  // a relative one is ignored
        {nullptr, false, nullptr},
        {"relative/cache", false, nullptr},
        {"missing/parent", true, nullptr},  // only the last level is made
    };
    for (const Case& c : cases) {
        std::string xdg;
        // Null stands for an unset variable and differs from "", which is passed on as an empty
        // string.
        const char* xdgValue = nullptr;
        if (c.xdg != nullptr) {
            // Only these two names are placed under root_; "" and "relative/cache" must reach the
            // function unchanged to test how it treats them.
            const bool absolute =
                std::string(c.xdg) == "xdg" || std::string(c.xdg) == "missing/parent";
            xdg = absolute ? (root_ / c.xdg).string() : c.xdg;
            xdgValue = xdg.c_str();
        }
        const std::string folder =
            BookCacheFolder(xdgValue, c.homeSet ? home_.c_str() : nullptr);
        if (c.folder == nullptr) {
            EXPECT_EQ(folder, "") << (c.xdg ? c.xdg : "(unset)");
        } else {
            ASSERT_NE(folder, "") << (c.xdg ? c.xdg : "(unset)");
            EXPECT_EQ(fs::path(folder), root_ / c.folder);
        }
    }
    // The test runs in "work", so a relative path that was followed would have been created there.
    EXPECT_FALSE(fs::exists(root_ / "work/relative")) << "a relative path is never followed";
}

TEST_F(BookLocationTest, AnUnsafeCacheFolderIsNotUsed) {
    const fs::path xdg = root_ / "xdg";
    fs::create_directories(xdg);
    // A link planted where the folder would be.
    fs::create_directories(root_ / "elsewhere");
    // The target is a real, writable directory, so a check that followed the link would accept it.
    fs::create_directory_symlink(root_ / "elsewhere", xdg / "tessaline");
    EXPECT_EQ(BookCacheFolder(xdg.c_str(), nullptr), "");
    // With no home there is no second place to fall back on, and the book must yield nothing.
    files = LocateBookFilesFrom(installed_.c_str(), xdg.c_str(), nullptr);
    EXPECT_EQ(FirstBookMove(), "") << "no cache, no book";
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
    EXPECT_TRUE(fs::is_empty(root_ / "work"));
    // A folder anyone may write in.
    fs::remove(xdg / "tessaline");
    fs::create_directories(xdg / "tessaline");
    // The mode is set separately because the umask would strip write bits from a mode given at
    // creation.
    chmod((xdg / "tessaline").c_str(), 0777);
    EXPECT_EQ(BookCacheFolder(xdg.c_str(), nullptr), "");
}

TEST_F(BookLocationTest, AChangedInstalledBookIsNeverReadThroughAStaleCompiledBook) {
    const fs::path xdg = root_ / "xdg";
    files = LocateBookFilesFrom(installed_.c_str(), xdg.c_str(), nullptr);
    EXPECT_EQ(FirstBookMove(), "d2d4");
    // The path itself tells the versions apart: new text must give another path, and the old text
    // must give this one again.
    const std::string before = files.white;
    WriteInstalled("e2e4 e7e5\n!\ne2e4 e7e5\n!\ne2e4 c7c5\n");
    files = LocateBookFilesFrom(installed_.c_str(), xdg.c_str(), nullptr);
    EXPECT_NE(files.white, before);
    EXPECT_EQ(FirstBookMove(), "e2e4");
    // The same text again finds its compiled book.
    WriteInstalled("d2d4 d7d5\n!\nd2d4 d7d5\n!\nd2d4 g8f6\n");
    files = LocateBookFilesFrom(installed_.c_str(), xdg.c_str(), nullptr);
    EXPECT_EQ(files.white, before);
}

TEST_F(BookLocationTest, WithoutAnInstalledBookTheWorkingDirectoryNamesStay) {
    // The xdg path would be usable here, so its absence at the end shows that no cache is made
    // when there is nothing to compile.
    files = LocateBookFilesFrom(nullptr, (root_ / "xdg").c_str(), home_.c_str());
    EXPECT_EQ(files.white, "book.w");
    EXPECT_FALSE(files.cached);
    EXPECT_EQ(FirstBookMove(), "");
    EXPECT_TRUE(fs::is_empty(root_ / "work"));
    EXPECT_FALSE(fs::exists(root_ / "xdg"));
    EXPECT_EQ(InstalledBookPath(), "") << "the test program has no installed book";
}

TEST(BookFingerprint, DependsOnEveryByte) {
    char pattern[] = "/tmp/tess-fingerprint-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    unsigned long long a = 0, b = 0, c = 0;
    // "a" and "b" have equal length and differ in one digit, while "c" repeats "a" under another
    // name, so neither length nor file name can decide the result.
    std::ofstream(dir / "a") << "e2e4 e7e5\n";
    std::ofstream(dir / "b") << "e2e4 e7e6\n";
    std::ofstream(dir / "c") << "e2e4 e7e5\n";
    EXPECT_TRUE(FingerprintFile((dir / "a").c_str(), a));
    EXPECT_TRUE(FingerprintFile((dir / "b").c_str(), b));
    EXPECT_TRUE(FingerprintFile((dir / "c").c_str(), c));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    // Only the return value counts here; the comparisons that need a are already done.
    EXPECT_FALSE(FingerprintFile((dir / "missing").c_str(), a));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tess
