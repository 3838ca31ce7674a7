// Path classes, resolving and changing folders in their Linux form.
#include "platform/paths.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every path starting with / gives 1. A relative path ending in a slash gives 0, as do "", ".",
// ".." and ".x". A slash inside, "./a" or "..a" gives 2. Other plain names give 3.
TEST(Paths, Classify) {
    const std::pair<const char*, int> cases[] = {
        {"", 0},        {".", 0},         {"..", 0},      {".x", 0},       {"/", 1},
        {"/a/b/", 1},   {"/a", 1},        {"a/", 0},      {"../a/", 0},    {"./a", 2},
        {"..a", 2},     {"a/b", 2},       {"a:b", 3},     {"name.c", 3},
    };
    for (auto [name, cls] : cases) EXPECT_EQ(platform::classifyPath(name), cls) << name;
}

// A leading / in the name drops the base. Three .. steps from /a/b stop at the root and give /x. A
// name ending in a slash yields an empty string. A trailing slash on the base changes nothing.
TEST(Paths, Resolve) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/a/b", "../x", "/a/x"},    {"/a/b", "./x", "/a/b/x"},  {"/a/b", "/x", "/x"},
        {"/a/b", "x", "/a/b/x"},     {"/a/b", "x/", ""},         {"/a/b", "../../../x", "/x"},
        {"/a/b", "./../y/z", "/a/y/z"}, {"/", "x", "/x"},        {"/a/b/", "x", "/a/b/x"},
    };
    for (auto [base, name, out] : cases) {
        SCOPED_TRACE(std::string(base) + " + " + name);
        EXPECT_EQ(platform::resolvePath(base, name), out);
    }
}

// A single step follows the same rules: .. from /a stops at /, and c/ gives an empty string.
TEST(Paths, ChangeAndQuote) {
    EXPECT_EQ(platform::changePath("/a/b", ".."), "/a");
    EXPECT_EQ(platform::changePath("/a", ".."), "/");
    EXPECT_EQ(platform::changePath("/a/b", "."), "/a/b");
    EXPECT_EQ(platform::changePath("/a/b", "/"), "/");
    EXPECT_EQ(platform::changePath("/a/b", "c"), "/a/b/c");
    EXPECT_EQ(platform::changePath("/a/b", "c/"), "");
    // The embedded quote closes the quoting, is written as \', and reopens it, while $(file) stays
    // literal inside the single quotes.
    EXPECT_EQ(platform::shellQuote("it's a $(file)"), "'it'\\''s a $(file)'");
}

TEST(Paths, JoinAndFolderOf) {
    // Repeated slashes where folder and name meet collapse to one, an empty folder acts as the
    // root, and . is kept as written.
    const std::tuple<const char*, const char*, const char*> joins[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a//", "/b", "/a/b"},
        {"/", "b", "/b"},    {"", "b", "/b"},      {".", "b", "./b"},
    };
    for (auto [folder, name, out] : joins) {
        SCOPED_TRACE(std::string(folder) + " + " + name);
        EXPECT_EQ(platform::joinPath(folder, name), out);
    }
    // A bare name gives ".", and the root stays "/".
    const std::pair<const char*, const char*> folders[] = {
        {"/a/b/c.txt", "/a/b"}, {"/c.txt", "/"}, {"c.txt", "."}, {"a/c.txt", "a"}, {"/", "/"},
    };
    for (auto [path, folder] : folders) {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform::folderOf(path), folder);
    }
}

// Sets or clears an environment variable for one scope.
class ScopedVariable {
public:
    // The old value is copied at once, since setenv may invalidate what getenv returned. A null
    // value unsets the variable.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // An empty old_ means the variable was not set before, so it is removed rather than set to an
    // empty string.
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object. The tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// TMP wins when it is set and non-empty. An empty value counts as unset, and /tmp is the last
// resort.
TEST(Paths, TempFolderPrefersTmpThenTmpdir) {
    const struct {
        const char* tmp;
        const char* tmpdir;
        const char* folder;
    } cases[] = {
        {"/t1", "/t2", "/t1"},
        {nullptr, "/t2", "/t2"},
        {"", "/t2", "/t2"},
        {nullptr, nullptr, "/tmp"},
        {"", "", "/tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tmp ? c.tmp : "unset") << " "
                                        << (c.tmpdir ? c.tmpdir : "unset"));
        // Both variables are restored at the end of each iteration, in reverse order, so each case
        // starts from the test's own environment.
        ScopedVariable tmp("TMP", c.tmp);
        ScopedVariable tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(platform::tempFolder(), c.folder);
    }
}

TEST(Paths, ResolveLinksFollowsAChainToItsEnd) {
    testing_support::TempDir dir;
    std::string real = dir.write("real.txt", "x");
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("../real.txt", dir.file("sub/up").c_str()), 0);
    ASSERT_EQ(::symlink("sub/up", dir.file("chain").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("not-yet.txt").c_str(), dir.file("dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop-b", dir.file("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", dir.file("loop-b").c_str()), 0);

    // chain leads through sub/up to ../real.txt, and the expected result keeps sub/.. as it is, so
    // each target is joined to its link's folder. A dangling link gives its target, and a missing
    // path comes back unchanged.
    const std::tuple<std::string, std::string> cases[] = {
        {real, real},
        {dir.file("chain"), dir.file("sub/../real.txt")},
        {dir.file("dangling"), dir.file("not-yet.txt")},
        {dir.file("missing"), dir.file("missing")},
    };
    for (const auto& [path, target] : cases) {
        SCOPED_TRACE(path);
        std::string out;
        EXPECT_EQ(platform::resolveLinks(path, out), platform::rc::NoError);
        EXPECT_EQ(out, target);
    }
    std::string out;
    // Two links pointing at each other never end, and that is reported as PathNotFound.
    EXPECT_EQ(platform::resolveLinks(dir.file("loop-a"), out), platform::rc::PathNotFound);
}

TEST(Paths, CurrentFolderFollowsChdir) {
    testing_support::TempDir dir;
    std::string before = platform::currentFolder();
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    char real[4096];
    ASSERT_TRUE(::realpath(dir.path().c_str(), real));
    // The result is compared with realpath, so currentFolder must give the resolved form of the
    // folder.
    EXPECT_EQ(platform::currentFolder(), real);
    ASSERT_EQ(::chdir(before.c_str()), 0);
    EXPECT_EQ(platform::currentFolder(), before);
}

} // namespace
