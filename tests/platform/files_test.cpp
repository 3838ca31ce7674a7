// Open actions, share modes between open files and between processes, and file operations.
#include "platform/files.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::Access;
using platform::File;
using platform::IfExists;
using platform::IfMissing;
using platform::OpenAction;
using platform::OpenMode;
using platform::ReturnCode;
using platform::Share;
namespace rc = platform::rc;
using testing_support::readFile;
using testing_support::TempDir;

// Only access and share are set; ifExists, ifMissing and regularOnly keep OpenMode's defaults.
OpenMode modeOf(Access access, Share share) {
    OpenMode mode;
    mode.access = access;
    mode.share = share;
    return mode;
}

TEST(Files, OpenActions) {
    struct Case {
        const char* what;
        bool exists;
        IfExists ifExists;
        IfMissing ifMissing;
        ReturnCode code;
        OpenAction action;
        const char* contentsAfter; // nullptr: the file does not exist afterwards
    };
    // Replace and Create both leave an empty file. Fail on both sides is InvalidParameter and
    // leaves the old contents.
    const Case cases[] = {
        {"open existing", true, IfExists::Open, IfMissing::Fail, 0, OpenAction::Existed, "old"},
        {"replace existing", true, IfExists::Replace, IfMissing::Fail, 0, OpenAction::Replaced, ""},
        {"fail if exists", true, IfExists::Fail, IfMissing::Create, rc::FileExists,
         OpenAction::None, "old"},
        {"open missing", false, IfExists::Open, IfMissing::Fail, rc::FileNotFound, OpenAction::None,
         nullptr},
        {"create missing", false, IfExists::Open, IfMissing::Create, 0, OpenAction::Created, ""},
        {"create new", false, IfExists::Fail, IfMissing::Create, 0, OpenAction::Created, ""},
        {"replace or create", false, IfExists::Replace, IfMissing::Create, 0, OpenAction::Created,
         ""},
        {"both fail", true, IfExists::Fail, IfMissing::Fail, rc::InvalidParameter, OpenAction::None,
         "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.file("f.txt");
        if (c.exists) dir.write("f.txt", "old");
        OpenMode mode = modeOf(Access::ReadWrite, Share::DenyWrite);
        mode.ifExists = c.ifExists;
        mode.ifMissing = c.ifMissing;
        File f;
        // action starts as Replaced, so a failing open is seen to set it to None rather than leave
        // it untouched.
        OpenAction action = OpenAction::Replaced;
        EXPECT_EQ(f.open(path, mode, &action), c.code);
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(f.isOpen(), c.code == 0);
        f.close();
        if (c.contentsAfter) {
            EXPECT_EQ(readFile(path), c.contentsAfter);
        } else {
            EXPECT_FALSE(testing_support::fileExists(path));
        }
    }
}

// A missing folder is PathNotFound even when the mode would create the file; only a missing final
// name is FileNotFound.
TEST(Files, MissingFolderIsPathNotFound) {
    TempDir dir;
    File f;
    EXPECT_EQ(f.open(dir.file("none/f.txt"), platform::openForReading()), rc::PathNotFound);
    EXPECT_EQ(f.open(dir.file("none/f.txt"), platform::createNew(Share::DenyNone)),
              rc::PathNotFound);
    EXPECT_EQ(f.open(dir.file("f.txt"), platform::openForReading()), rc::FileNotFound);
}

// The share rules between two open files (each open is its own holder, as in two processes).
TEST(Files, ShareModesBetweenHolders) {
    struct Case {
        Access firstAccess;
        Share firstShare;
        Access secondAccess;
        Share secondShare;
        ReturnCode expected;
    };
    // Refused opens expect code 32. A ReadWrite holder that denies writing refuses any later
    // writer and any later opener that itself denies writing. A holder that denies nothing only
    // refuses openers that deny a write it already does. Two readers that both deny writing
    // coexist.
    const Case cases[] = {
        {Access::ReadWrite, Share::DenyWrite, Access::ReadWrite, Share::DenyWrite, 32},
        {Access::ReadWrite, Share::DenyWrite, Access::Read, Share::DenyNone, 0},
        {Access::ReadWrite, Share::DenyWrite, Access::ReadWrite, Share::DenyNone, 32},
        {Access::ReadWrite, Share::DenyWrite, Access::Write, Share::DenyNone, 32},
        {Access::ReadWrite, Share::DenyWrite, Access::Read, Share::DenyWrite, 32},
        {Access::ReadWrite, Share::DenyReadWrite, Access::ReadWrite, Share::DenyNone, 32},
        {Access::ReadWrite, Share::DenyNone, Access::ReadWrite, Share::DenyWrite, 32},
        {Access::ReadWrite, Share::DenyNone, Access::ReadWrite, Share::DenyNone, 0},
        {Access::Read, Share::DenyWrite, Access::Read, Share::DenyWrite, 0},
        {Access::Read, Share::DenyWrite, Access::ReadWrite, Share::DenyWrite, 32},
        {Access::Read, Share::DenyNone, Access::ReadWrite, Share::DenyWrite, 0},
    };
    TempDir dir;
    std::string path = dir.write("shared.txt", "text");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.firstAccess) << "/" << int(c.firstShare) << " then "
                     << int(c.secondAccess) << "/" << int(c.secondShare));
        File first, second;
        ASSERT_EQ(first.open(path, modeOf(c.firstAccess, c.firstShare)), 0u);
        EXPECT_EQ(second.open(path, modeOf(c.secondAccess, c.secondShare)), c.expected);
        first.close();
        // The refused open must succeed once the first File is closed, so the share lock ends with
        // its holder's close.
        if (c.expected != 0) {
            EXPECT_EQ(second.open(path, modeOf(c.secondAccess, c.secondShare)), 0u)
                << "the lock must go with the holder's close";
        }
    }
}

// A file another holder denies writing is never emptied by a replacing open.
TEST(Files, ReplaceRefusedWhileDeniedKeepsContents) {
    TempDir dir;
    std::string path = dir.write("held.txt", "precious");
    File holder;
    ASSERT_EQ(holder.open(path, platform::openForUpdate()), 0u);
    OpenMode replace = modeOf(Access::ReadWrite, Share::DenyNone);
    replace.ifExists = IfExists::Replace;
    File other;
    EXPECT_EQ(other.open(path, replace), rc::SharingViolation);
    EXPECT_EQ(readFile(path), "precious");
}

// Reports what the child's open returned through its exit status.
int openInChild(const std::string& path, const OpenMode& mode) {
    pid_t pid = ::fork();
    if (pid == 0) {
        File f;
        ::_exit(int(f.open(path, mode)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Share locks hold between processes in both directions, and reading is still allowed alongside a
// deny-write holder.
TEST(Files, SharingViolationBetweenProcesses) {
    TempDir dir;
    std::string path = dir.write("file.c", "int x;\n");

    // This process holds the file deny-write: another process is refused, but may read.
    {
        File holder;
        ASSERT_EQ(holder.open(path, platform::openForUpdate()), 0u);
        EXPECT_EQ(openInChild(path, platform::openForUpdate()), int(rc::SharingViolation));
        EXPECT_EQ(openInChild(path, platform::openForReading()), 0);
    }
    // The holder's destructor at the end of the block closes it, so a child can now open for
    // update.
    EXPECT_EQ(openInChild(path, platform::openForUpdate()), 0);

    // Another process holds it: this one is refused until that process is gone.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        File f;
        char byte = f.open(path, platform::openForUpdate()) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    File mine;
    EXPECT_EQ(mine.open(path, platform::openForUpdate()), rc::SharingViolation);
    EXPECT_EQ(mine.open(path, platform::openForReading()), 0u);
    mine.close();
    // Releasing the child and waiting for it to end drops its hold, so the next open for update
    // succeeds.
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(mine.open(path, platform::openForUpdate()), 0u);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

// Anything but a regular file is AccessDenied: FIFOs, folders and devices. Only regularOnly =
// false lets /dev/null open.
TEST(Files, OnlyRegularFilesAndNeverBlocks) {
    TempDir dir;
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    File f;
    // Without a writer an ordinary open of a FIFO would wait forever.
    EXPECT_EQ(f.open(fifo, platform::openForReading()), rc::AccessDenied);
    EXPECT_EQ(f.open(fifo, platform::openForUpdate()), rc::AccessDenied);
    EXPECT_EQ(f.open(fifo, modeOf(Access::Write, Share::DenyNone)), rc::AccessDenied);
    EXPECT_EQ(f.open(dir.path(), platform::openForReading()), rc::AccessDenied);
    EXPECT_EQ(f.open(dir.path(), platform::openForUpdate()), rc::AccessDenied);
    // /dev/null is refused even for reading while regularOnly keeps its default.
    EXPECT_EQ(f.open("/dev/null", platform::openForReading()), rc::AccessDenied);
    OpenMode device = platform::openForReading();
    device.regularOnly = false;
    EXPECT_EQ(f.open("/dev/null", device), 0u);
}

// Seeking -5 from the end of 11 bytes lands at 6, so the read gets "world".
TEST(Files, ReadWriteSeekAndSize) {
    TempDir dir;
    File f;
    ASSERT_EQ(f.open(dir.file("data"), platform::createNew(Share::DenyWrite)), 0u);
    ASSERT_EQ(f.write("hello world", 11), 0u);
    std::uint64_t size = 0;
    ASSERT_EQ(f.querySize(size), 0u);
    EXPECT_EQ(size, 11u);
    std::uint64_t at = 0;
    EXPECT_EQ(f.seek(-5, platform::SeekFrom::End, &at), 0u);
    EXPECT_EQ(at, 6u);
    char buf[16] = {};
    std::size_t got = 0;
    EXPECT_EQ(f.read(buf, sizeof buf, &got), 0u);
    EXPECT_EQ(std::string(buf, got), "world");
    // A seek before the start is NegativeSeek, and setSize(5) cuts the file to "hello".
    EXPECT_EQ(f.seek(-1, platform::SeekFrom::Begin), rc::NegativeSeek);
    EXPECT_EQ(f.setSize(5), 0u);
    EXPECT_EQ(f.flush(), 0u);
    EXPECT_EQ(readFile(dir.file("data")), "hello");

    platform::FileInfo info;
    ASSERT_EQ(f.queryInfo(info), 0u);
    EXPECT_EQ(info.name, "data");
    EXPECT_EQ(info.size, 5u);

    // A File that was never opened gives InvalidHandle.
    File closed;
    EXPECT_EQ(closed.write("x", 1), rc::InvalidHandle);
}

// /dev/full fails every write with DiskFull. regularOnly = false is needed to open it, and written
// must be reset from 99 to 0.
TEST(Files, FullDiskIsCode112) {
    OpenMode mode = modeOf(Access::Write, Share::DenyNone);
    mode.regularOnly = false;
    File full;
    if (full.open("/dev/full", mode) != 0) GTEST_SKIP() << "/dev/full is not available";
    std::size_t written = 99;
    EXPECT_EQ(full.write("data", 4, &written), rc::DiskFull);
    EXPECT_EQ(written, 0u);
}

// relock changes the share mode of an already open File: DenyWrite then refuses a second writer,
// and DenyNone lets it in again.
TEST(Files, RelockHoldsAgainOnAnotherDescriptor) {
    TempDir dir;
    std::string path = dir.write("f", "x");
    const OpenMode sharedWriter = modeOf(Access::ReadWrite, Share::DenyNone);
    File f;
    ASSERT_EQ(f.open(path, sharedWriter), 0u);
    File other;
    EXPECT_EQ(other.open(path, sharedWriter), 0u) << "two writers that deny nothing";
    other.close();
    EXPECT_EQ(f.relock(Share::DenyWrite), 0u);
    EXPECT_EQ(f.share(), Share::DenyWrite);
    EXPECT_EQ(other.open(path, sharedWriter), rc::SharingViolation);
    EXPECT_EQ(f.relock(Share::DenyNone), 0u);
    EXPECT_EQ(other.open(path, sharedWriter), 0u);
}

// An existing directory makes createDirectory return AccessDenied, and deleteFile refuses a
// directory the same way.
TEST(Files, DeleteAndCreateDirectory) {
    TempDir dir;
    std::string sub = dir.file("sub");
    EXPECT_EQ(platform::createDirectory(sub), 0u);
    EXPECT_EQ(platform::createDirectory(sub), rc::AccessDenied);
    EXPECT_EQ(platform::createDirectory(dir.file("a/b")), rc::PathNotFound);
    EXPECT_EQ(platform::deleteFile(sub), rc::AccessDenied);
    std::string f = dir.write("f", "x");
    EXPECT_EQ(platform::deleteFile(f), 0u);
    EXPECT_EQ(platform::deleteFile(f), rc::FileNotFound);
    EXPECT_EQ(platform::deleteFile(dir.file("none/f")), rc::PathNotFound);
}

// FD_CLOEXEC keeps files opened here from staying open in programs started with exec.
TEST(Files, DescriptorsAreCloseOnExec) {
    TempDir dir;
    File f;
    ASSERT_EQ(f.open(dir.write("f", "x"), platform::openForReading()), 0u);
    EXPECT_NE(::fcntl(f.fd(), F_GETFD) & FD_CLOEXEC, 0);
}

} // namespace
