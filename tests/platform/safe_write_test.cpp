// Replacing files without ever destroying the previous contents, with failures injected.
#include "platform/safe_write.h"

#include "platform/aside_copy.h"
#include "platform/ea.h"
#include "platform/paths.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using platform::File;
using platform::ReplaceOptions;
using platform::ReplaceReport;
using platform::ReturnCode;
using platform::Share;
namespace rc = platform::rc;
using testing_support::readFile;
using testing_support::TempDir;

// Writes `part` and then fails the way a full disk does.
platform::ContentWriter failingAfter(std::string part, ReturnCode code = rc::DiskFull) {
    return [part, code](File& out) {
        ReturnCode written = out.write(part.data(), part.size());
        return written != 0 ? written : code;
    };
}

struct stat statOf(const std::string& path) {
    struct stat st = {};
    ::stat(path.c_str(), &st);
    return st;
}

// Every name in the folder (temporary files included).
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SafeWrite : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.write("doc.txt", "old contents\n");
};

TEST_F(SafeWrite, ReplacesThroughANewFileKeepingPermissionsAndAttributes) {
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    bool eas = platform::userEasSupported(dir.path());
    if (eas) {
        ASSERT_EQ(::setxattr(path.c_str(), "user.KV.JUMPMK", "marks", 5, 0), 0);
    }
    ino_t before = statOf(path).st_ino;

    ReplaceReport report;
    ASSERT_EQ(platform::replaceFile(path, "new contents\n", {}, nullptr, &report), 0u);
    EXPECT_EQ(readFile(path), "new contents\n");
    EXPECT_FALSE(report.inPlace);
    EXPECT_NE(statOf(path).st_ino, before) << "written to a new file and renamed";
    EXPECT_EQ(statOf(path).st_mode & 07777, 0640u);
    if (eas) {
        std::string value;
        EXPECT_EQ(platform::readEa(path, "KV.JUMPMK", value), 0u);
        EXPECT_EQ(value, "marks");
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"doc.txt"});
}

TEST_F(SafeWrite, FailedWriteLeavesTheOriginalAndNoTemporaryFile) {
    const ReturnCode codes[] = {rc::DiskFull, rc::WriteFault, rc::AccessDenied};
    for (ReturnCode code : codes) {
        SCOPED_TRACE(code);
        EXPECT_EQ(platform::replaceFile(path, failingAfter("half wri", code)), code);
        EXPECT_EQ(readFile(path), "old contents\n");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"doc.txt"});
    }
}

// A replacement killed between writing its temporary file and the rename leaves that file
// behind; the next replacement of the same file removes it, and nothing else.
TEST_F(SafeWrite, RemovesTheTemporaryFilesOfInterruptedReplacements) {
    const std::vector<std::string> stale = {".doc.txt.~k3x9q0ab", ".doc.txt.~00000000"};
    std::vector<std::string> kept = {
        ".doc.txt.~k3x9q0a",    // a letter short
        ".doc.txt.~k3x9q0abc",  // a letter too many
        ".doc.txt.~K3X9Q0AB",   // letters a name is not made of
        ".doc.txt.~k3x9q0a$",   // likewise
        "doc.txt.~k3x9q0ab",    // no leading dot
        ".doc.txt~k3x9q0ab",    // no dot before the tilde
        ".other.txt.~k3x9q0ab", // another file's
        ".doc.txt.~dddddddd",   // a folder
        ".doc.txt.~llllllll",   // a link to the file
    };
    for (const std::string& name : stale)
        dir.write(name, std::string(4096, 'x'));
    for (std::size_t i = 0; i + 2 < kept.size(); ++i)
        dir.write(kept[i], "not a leftover");
    ASSERT_EQ(::mkdir(dir.file(kept[kept.size() - 2]).c_str(), 0700), 0);
    ASSERT_EQ(::symlink("doc.txt", dir.file(kept.back()).c_str()), 0);

    ASSERT_EQ(platform::replaceFile(path, "new contents\n"), 0u);
    EXPECT_EQ(readFile(path), "new contents\n");
    kept.push_back("doc.txt");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(namesIn(dir.path()), kept);
    EXPECT_EQ(readFile(dir.file("doc.txt.~k3x9q0ab")), "not a leftover");
}

// A second replacement while the first one is still writing leaves the first one's temporary
// file alone: both succeed, the later rename wins.
TEST_F(SafeWrite, AReplacementInProgressKeepsItsTemporaryFile) {
    ReturnCode inner = rc::InvalidHandle;
    auto writer = [&](File& out) {
        inner = platform::replaceFile(path, "inner");
        return out.write("outer", 5);
    };
    EXPECT_EQ(platform::replaceFile(path, writer), 0u);
    EXPECT_EQ(inner, 0u);
    EXPECT_EQ(readFile(path), "outer");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"doc.txt"});
}

TEST_F(SafeWrite, FollowsSymbolicLinksToTheRealFile) {
    std::string link = dir.file("link.txt");
    ASSERT_EQ(::symlink("doc.txt", link.c_str()), 0);
    ASSERT_EQ(platform::replaceFile(link, "through the link"), 0u);
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(readFile(path), "through the link");

    // A dangling link names the file to create.
    std::string dangling = dir.file("dangling");
    ASSERT_EQ(::symlink("made.txt", dangling.c_str()), 0);
    ASSERT_EQ(platform::replaceFile(dangling, "made"), 0u);
    EXPECT_EQ(readFile(dir.file("made.txt")), "made");
}

TEST_F(SafeWrite, HardLinkedFileIsWrittenInPlace) {
    std::string other = dir.file("other-name.txt");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    ino_t before = statOf(path).st_ino;
    ReplaceReport report;
    ASSERT_EQ(platform::replaceFile(path, "short", {}, nullptr, &report), 0u);
    EXPECT_TRUE(report.inPlace);
    EXPECT_EQ(statOf(path).st_ino, before);
    EXPECT_EQ(readFile(other), "short") << "both names see the new contents";
    EXPECT_EQ(readFile(path), "short");
}

TEST_F(SafeWrite, FailedWriteInPlaceRestoresTheOldContents) {
    std::string other = dir.file("other-name.txt");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    auto asideCopies = [] {
        std::string folder;
        EXPECT_EQ(platform::asideFolder(folder), 0u);
        return namesIn(folder);
    };
    ReplaceReport report;
    // More than the old contents, so the failed write has grown the file before it is restored.
    EXPECT_EQ(
        platform::replaceFile(path, failingAfter(std::string(100, 'x')), {}, nullptr, &report),
        rc::DiskFull);
    EXPECT_TRUE(report.inPlace);
    EXPECT_TRUE(report.keptCopy.empty());
    EXPECT_EQ(readFile(path), "old contents\n");
    EXPECT_TRUE(asideCopies().empty()) << "the aside copy is removed once restored";
}

TEST_F(SafeWrite, KeepsTheShareLockAcrossTheReplacement) {
    File held;
    ASSERT_EQ(held.open(path, platform::openForUpdate()), 0u);
    ReplaceOptions options;
    options.keepShare = Share::DenyWrite;
    File reopened;
    ASSERT_EQ(platform::replaceFile(path, "saved", options, &reopened), 0u);
    ASSERT_TRUE(reopened.isOpen());
    EXPECT_EQ(reopened.path(), path);
    EXPECT_EQ(reopened.share(), Share::DenyWrite);
    held = std::move(reopened);

    File other;
    EXPECT_EQ(other.open(path, platform::openForUpdate()), rc::SharingViolation);
    char buf[8] = {};
    std::size_t got = 0;
    EXPECT_EQ(held.read(buf, sizeof buf, &got), 0u);
    EXPECT_EQ(std::string(buf, got), "saved");
    held.close();
    EXPECT_EQ(other.open(path, platform::openForUpdate()), 0u);
}

TEST_F(SafeWrite, NewFilesAndRefusals) {
    std::string fresh = dir.file("fresh.txt");
    ReplaceOptions options;
    options.createPermissions = 0600;
    ASSERT_EQ(platform::replaceFile(fresh, "new", options), 0u);
    EXPECT_EQ(readFile(fresh), "new");
    EXPECT_EQ(statOf(fresh).st_mode & 0077, 0u);

    EXPECT_EQ(platform::replaceFile(dir.file("none/x.txt"), "x"), rc::PathNotFound);
    EXPECT_EQ(platform::replaceFile(dir.path(), "x"), rc::AccessDenied);
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(platform::replaceFile(fifo, "x"), rc::AccessDenied);
}

// A file the caller loaded is written only where it was: what was put at its place since (a link
// to another file, another file, a link in place of its folder) is refused, or with
// overwriteReplaced replaced as a whole; the file a planted link points to is never written.
TEST_F(SafeWrite, AKnownFileIsWrittenOnlyWhereItWas) {
    struct Case {
        const char* what;
        std::function<void(const std::string& doc, const std::string& secret)> plant;
        bool overwrite;
        ReturnCode code;
        bool placeIsFile; // after the write, a regular file with the new text is at the place
    };
    auto plantLink = [](const std::string& doc, const std::string& secret) {
        ::unlink(doc.c_str());
        ASSERT_EQ(::symlink(secret.c_str(), doc.c_str()), 0);
    };
    const std::vector<Case> cases = {
        {"link to another file", plantLink, false, rc::AccessDenied, false},
        {"link replaced as a whole", plantLink, true, 0, true},
        {"another file renamed over it",
         [](auto& doc, auto&) {
             std::ofstream(doc + ".new") << "someone else's\n";
             ASSERT_EQ(::rename((doc + ".new").c_str(), doc.c_str()), 0);
         },
         false, rc::AccessDenied, false},
        {"a second hard link of another file",
         [](auto& doc, auto& secret) {
             ::unlink(doc.c_str());
             ASSERT_EQ(::link(secret.c_str(), doc.c_str()), 0);
         },
         false, rc::AccessDenied, false},
        {"folder replaced by a link",
         [](auto& doc, auto& secret) {
             const std::string folder = platform::folderOf(doc);
             std::filesystem::rename(folder, folder + ".moved");
             ASSERT_EQ(::symlink(platform::folderOf(secret).c_str(), folder.c_str()), 0);
         },
         true, rc::AccessDenied, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir place;
        std::filesystem::create_directory(place.file("work"));
        std::filesystem::create_directory(place.file("private"));
        const std::string doc = place.write("work/doc.txt", "loaded\n");
        const std::string secret = place.write("private/doc.txt", "secret\n");
        platform::FileIdentity loaded;
        {
            File held;
            ASSERT_EQ(held.open(doc, platform::openForReading()), 0u);
            ASSERT_EQ(platform::identifyFile(doc, held.fd(), loaded), 0u);
        }
        EXPECT_EQ(platform::checkName(doc, loaded), platform::NameCheck::Same);
        c.plant(doc, secret);
        EXPECT_EQ(platform::checkName(doc, loaded), platform::NameCheck::Replaced);

        ReplaceOptions options;
        options.expected = &loaded;
        options.overwriteReplaced = c.overwrite;
        ReplaceReport report;
        EXPECT_EQ(platform::replaceFile(doc, "new\n", options, nullptr, &report), c.code);
        EXPECT_EQ(readFile(secret), "secret\n");
        struct stat st;
        if (c.placeIsFile) {
            ASSERT_EQ(::lstat(loaded.real.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(readFile(loaded.real), "new\n");
            EXPECT_EQ(report.written.inode, std::uint64_t(st.st_ino));
            EXPECT_EQ(platform::checkName(doc, report.written), platform::NameCheck::Same);
        }
    }
}

// A file removed since it was found is written afresh at its place; a write that keeps the file
// hands back its new identity, which the next write expects.
TEST_F(SafeWrite, AKnownFileThatWasRemovedIsWrittenAfresh) {
    platform::FileIdentity loaded;
    {
        File held;
        ASSERT_EQ(held.open(path, platform::openForReading()), 0u);
        ASSERT_EQ(platform::identifyFile(path, held.fd(), loaded), 0u);
    }
    ReplaceOptions options;
    options.expected = &loaded;
    ReplaceReport report;
    ASSERT_EQ(platform::replaceFile(path, "first", options, nullptr, &report), 0u);
    EXPECT_NE(report.written.inode, loaded.inode) << "a new file took the name";
    EXPECT_EQ(platform::replaceFile(path, "again", options), rc::AccessDenied)
        << "the identity taken before that write no longer holds";
    loaded = report.written;
    ::unlink(path.c_str());
    EXPECT_EQ(platform::checkName(path, loaded), platform::NameCheck::Missing);
    ASSERT_EQ(platform::replaceFile(path, "afresh", options, nullptr, &report), 0u);
    EXPECT_EQ(readFile(path), "afresh");
}

// The kernel's own files are no text to save over, even where they can be written.
TEST_F(SafeWrite, KernelFilesAreRefused) {
    const std::string comm = "/proc/self/comm";
    const std::string before = readFile(comm);
    EXPECT_EQ(platform::replaceFile(comm, "renamed\n"), rc::AccessDenied);
    EXPECT_EQ(readFile(comm), before);
    EXPECT_EQ(platform::replaceFile("/proc/self/status", "x"), rc::AccessDenied);
}

// Permission checks do not hold for root, so these run only for an ordinary user.
TEST_F(SafeWrite, ReadOnlyFileAndReadOnlyFolderAsOrdinaryUser) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(platform::replaceFile(path, "x"), rc::AccessDenied);
    EXPECT_EQ(readFile(path), "old contents\n");

    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    ReplaceReport report;
    EXPECT_EQ(platform::replaceFile(path, "in place", {}, nullptr, &report), 0u);
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_TRUE(report.inPlace);
    EXPECT_EQ(readFile(path), "in place");
}

} // namespace
