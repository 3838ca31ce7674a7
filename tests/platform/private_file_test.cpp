// Private files: fresh creation with mode 0600, stale files of ours replaced, links refused.
#include "platform/private_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::readFile;
using testing_support::TempDir;

// umask is cleared so that the 0600 seen below comes from createPrivateFile itself, and it is
// restored right after the call.
TEST(PrivateFile, CreatesPrivateCloseOnExecFile) {
    TempDir dir;
    std::string path = dir.file("ANVK1234.sh");
    mode_t old = ::umask(0);
    int fd = -1;
    ASSERT_EQ(platform::createPrivateFile(path, fd), 0u);
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    ::close(fd);
}

TEST(PrivateFile, ReplacesAStaleFileOfOurs) {
    TempDir dir;
    std::string path = dir.write("cmd.sh", "old contents");
    int fd = -1;
    ASSERT_EQ(platform::createPrivateFile(path, fd), 0u);
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    // Only "new" remains, so none of the old 12 bytes survive the replacement.
    EXPECT_EQ(readFile(path), "new");
}

TEST(PrivateFile, RefusesLinksAndFolders) {
    TempDir dir;
    std::string victim = dir.write("victim", "keep me");
    std::string link = dir.file("cmd.sh");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    std::string dangling = dir.file("dangling.sh");
    ASSERT_EQ(::symlink(dir.file("nowhere").c_str(), dangling.c_str()), 0);
    std::string folder = dir.file("folder.sh");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);

    // A link to a file, a dangling link and a folder are each refused by both calls, and fd stays
    // -1.
    for (const std::string& path : {link, dangling, folder}) {
        SCOPED_TRACE(path);
        int fd = -1;
        EXPECT_EQ(platform::createPrivateFile(path, fd), platform::rc::AccessDenied);
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(platform::removePrivateFile(path), platform::rc::AccessDenied);
    }
    // The victim keeps its text and the dangling link's target is never created, so neither call
    // went through a link.
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_FALSE(testing_support::fileExists(dir.file("nowhere")));
}

TEST(PrivateFile, RemoveTakesOnlyOurRegularFile) {
    TempDir dir;
    std::string path = dir.write("cmd.sh", "x");
    EXPECT_EQ(platform::removePrivateFile(path), 0u);
    EXPECT_FALSE(testing_support::fileExists(path));
    // A second removal finds nothing and reports it.
    EXPECT_EQ(platform::removePrivateFile(path), platform::rc::FileNotFound);
}

// Missing folders on the way are not created, and the result is FileNotFound.
TEST(PrivateFile, MissingFolderIsReported) {
    TempDir dir;
    int fd = -1;
    EXPECT_EQ(platform::createPrivateFile(dir.file("no/such/folder/cmd.sh"), fd),
              platform::rc::FileNotFound);
}

} // namespace
