// Wildcards, attributes, last-write stamps and directory searches with attribute filters.
#include "platform/file_info.h"

#include "platform/files.h"
#include "platform/paths.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace attr = platform::attr;
namespace rc = platform::rc;
using testing_support::TempDir;

// Matching ignores case. '*' spans any run, dots included. '*.*' also matches names without a dot
// and the empty name, and 'main.*' matches plain main. '?' takes exactly one character.
TEST(Wildcards, Match) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.c", "main.c", true},
        {"*.c", "MAIN.C", true},
        {"*.C", "main.c", true},
        {"*.c", "main.cpp", false},
        {"*.c", "c", false},
        {"*.*", "Makefile", true},
        {"*.*", "a.b.c", true},
        {"*.*", "", true},
        {"*", "anything", true},
        {"main.*", "main", true},
        {"main.*", "main.c", true},
        {"main.*", "mainx", false},
        {"?", "a", true},
        {"?", "", false},
        {"?", "ab", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"ANVIL~.MDA", "anvil~.mda", true},
        {"*a*b*c", "xxaxxbxxc", true},
        {"*a*b*c", "xxaxxcxxb", false},
        {"a*", "b", false},
        {"", "", true},
        {"", "a", false},
        {"**", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(platform::wildcardMatch(c.pattern, c.name), c.match);
    }
}

// The name has no 'b', so every way of splitting the 2000 characters among the nine stars fails.
// The matcher must reach false without trying each split.
TEST(Wildcards, LongNamesStayFast) {
    // A pattern that makes naive recursive matching explode.
    std::string name(2000, 'a');
    EXPECT_FALSE(platform::wildcardMatch("*a*a*a*a*a*a*a*a*a*b", name));
}

class DirectoryFixture : public ::testing::Test {
protected:
    // One entry of each kind, most ending in .c so one pattern meets them all: two plain files
    // differing only in case, a dot-named file, a file without an extension, a directory, a FIFO,
    // and a symlink to nothing.
    void SetUp() override {
        dir.write("a.c", "alpha");
        dir.write("B.C", "beta");
        dir.write(".hid.c", "hidden");
        dir.write("noext", "none");
        ::mkdir(dir.file("sub.c").c_str(), 0755);
        ::mkfifo(dir.file("fifo.c").c_str(), 0600);
        ::symlink("missing", dir.file("dangling.c").c_str());
    }
    // Runs findAll and keeps only the names, in the order returned; each expected list below is in
    // byte order, B.C before a.c.
    std::vector<std::string> names(const std::string& pattern, std::uint32_t filter,
                                   platform::ReturnCode expected = 0) {
        std::vector<platform::FileInfo> found;
        EXPECT_EQ(platform::findAll(pattern, filter, found), expected);
        std::vector<std::string> out;
        for (const auto& f : found)
            out.push_back(f.name);
        return out;
    }
    TempDir dir;
};

TEST_F(DirectoryFixture, AttributesOfEachKind) {
    struct Case {
        const char* name;
        std::uint32_t attributes;
    };
    // A dot-named file is Hidden, and a FIFO and a dangling symlink are both System.
    const Case cases[] = {
        {"a.c", attr::Normal},    {".hid.c", attr::Hidden},     {"sub.c", attr::Directory},
        {"fifo.c", attr::System}, {"dangling.c", attr::System},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FileInfo info;
        ASSERT_EQ(platform::queryPathInfo(dir.file(c.name), info), 0u);
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.attributes, c.attributes);
    }
    platform::FileInfo info;
    ASSERT_EQ(platform::queryPathInfo(dir.file("a.c"), info), 0u);
    EXPECT_EQ(info.size, 5u);
    // allocated is counted in whole 512-byte units, and eaSize includes at least the 4-byte list
    // count.
    EXPECT_EQ(info.allocated % 512, 0u);
    EXPECT_GE(info.eaSize, 4u);
    // A missing last name is FileNotFound; a missing folder on the way is PathNotFound.
    EXPECT_EQ(platform::queryPathInfo(dir.file("none"), info), rc::FileNotFound);
    EXPECT_EQ(platform::queryPathInfo(dir.file("none/x"), info), rc::PathNotFound);
}

// Root is not held back by permission bits, so the check only means something for an ordinary
// user.
TEST_F(DirectoryFixture, ReadOnlyForAnOrdinaryUser) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    ::chmod(dir.file("a.c").c_str(), 0444);
    platform::FileInfo info;
    ASSERT_EQ(platform::queryPathInfo(dir.file("a.c"), info), 0u);
    EXPECT_EQ(info.attributes, attr::ReadOnly);
    std::vector<std::string> expected = {"B.C", "a.c"};
    // ReadOnly needs no filter bit: with filter 0 the read-only a.c is still found.
    EXPECT_EQ(names(dir.file("*.c"), 0), expected) << "read-only files are always taken";
}

TEST_F(DirectoryFixture, SearchFilters) {
    struct Case {
        const char* pattern;
        std::uint32_t filter;
        std::vector<std::string> expected;
    };
    // Each filter bit adds entries of that kind to the plain files. MustHaveDirectory keeps only
    // directories, with or without the Directory bit. The last case shows a name without wildcards
    // finds a directory once the filter allows it.
    const Case cases[] = {
        {"*.c", 0, {"B.C", "a.c"}},
        {"*.c", attr::Hidden, {".hid.c", "B.C", "a.c"}},
        {"*.c", attr::Directory, {"B.C", "a.c", "sub.c"}},
        {"*.c", attr::System, {"B.C", "a.c", "dangling.c", "fifo.c"}},
        {"*.c", attr::Directory | attr::MustHaveDirectory, {"sub.c"}},
        {"*.c", attr::MustHaveDirectory, {"sub.c"}},
        {"*.*", 0, {"B.C", "a.c", "noext"}},
        {"a.c", 0, {"a.c"}},
        {"sub.c", attr::Directory | attr::MustHaveDirectory, {"sub.c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " filter " << c.filter);
        EXPECT_EQ(names(dir.file(c.pattern), c.filter), c.expected);
    }
}

// A name without wildcards must match exactly, so A.C misses a.c even though wildcard searches
// ignore case. A pattern under a missing folder or under a plain file is PathNotFound.
TEST_F(DirectoryFixture, SearchEndsAndErrors) {
    platform::DirSearch search;
    platform::FileInfo info;
    EXPECT_EQ(search.first(dir.file("*.none"), 0, info), rc::NoMoreFiles);
    EXPECT_EQ(search.first(dir.file("A.C"), 0, info), rc::NoMoreFiles)
        << "a name without wildcards is looked up exactly";
    EXPECT_EQ(search.first(dir.file("sub.c"), 0, info), rc::NoMoreFiles)
        << "a directory needs the directory bit";
    EXPECT_EQ(search.first(dir.file("missing/*.c"), 0, info), rc::PathNotFound);
    EXPECT_EQ(search.first(dir.file("a.c/*"), 0, info), rc::PathNotFound);

    // The search steps through B.C and a.c, then keeps returning NoMoreFiles. folder() gives the
    // folder part of the pattern.
    ASSERT_EQ(search.first(dir.file("*.c"), 0, info, true), 0u);
    EXPECT_EQ(info.name, "B.C");
    EXPECT_EQ(search.folder(), dir.path());
    ASSERT_EQ(search.next(info), 0u);
    EXPECT_EQ(info.name, "a.c");
    EXPECT_EQ(search.next(info), rc::NoMoreFiles);
    EXPECT_EQ(search.next(info), rc::NoMoreFiles);

    // "/.." splits into folder "/" and name "..", which isn't returned even with the Directory
    // bit.
    EXPECT_EQ(search.first("/..", attr::Directory, info), rc::NoMoreFiles);
    EXPECT_EQ(search.folder(), "/") << "a name right under the root";
}

// With no folder in the pattern, folder() is "." and the search runs in the current folder.
TEST_F(DirectoryFixture, PatternWithoutAFolderSearchesTheCurrentOne) {
    std::string before = platform::currentFolder();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    platform::DirSearch search;
    platform::FileInfo info;
    platform::ReturnCode first = search.first("*.c", 0, info);
    std::string folder = search.folder();
    std::string name = info.name;
    // The folder is restored before any check, so a failed EXPECT can't leave later tests running
    // in the temp folder.
    ASSERT_EQ(::chdir(before.c_str()), 0);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(folder, ".");
    EXPECT_EQ(name, "B.C");
}

// The stamp keeps all nine digits of nanoseconds when set and read through a path and through an
// open File.
TEST(FileStamps, SetAndReadInNanoseconds) {
    TempDir dir;
    std::string path = dir.write("f", "x");
    const std::int64_t stamp = 1700000000123456789;
    ASSERT_EQ(platform::setLastWrite(path, stamp), 0u);
    EXPECT_EQ(platform::fileStamp(path), stamp);
    platform::FileInfo info;
    ASSERT_EQ(platform::queryPathInfo(path, info), 0u);
    EXPECT_EQ(info.lastWrite, stamp);

    platform::File f;
    ASSERT_EQ(f.open(path, platform::openForUpdate()), 0u);
    ASSERT_EQ(platform::setLastWrite(f, stamp + 1), 0u);
    ASSERT_EQ(platform::queryFileInfo(f, info), 0u);
    EXPECT_EQ(info.lastWrite, stamp + 1);
    EXPECT_EQ(info.name, "f");

    // A missing file reads as stamp 0, while setting its stamp is FileNotFound.
    EXPECT_EQ(platform::fileStamp(dir.file("missing")), 0);
    EXPECT_EQ(platform::setLastWrite(dir.file("missing"), stamp), rc::FileNotFound);
}

} // namespace
