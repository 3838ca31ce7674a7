// File system allocation data and copying files with their attributes and last-write time.
#include "platform/fs_info.h"

#include "platform/ea.h"
#include "platform/file_info.h"
#include "platform/scoped_fd.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace rc = platform::rc;
using testing_support::readFile;
using testing_support::TempDir;

// Both calls must succeed. A path whose folders do not exist yet still gets the figures of the
// temporary folder's file system, which the last two checks compare.
TEST(FsAllocation, OfAFolderAndOfAPathNotYetMade) {
    TempDir dir;
    platform::FsAllocation here, below;
    ASSERT_EQ(platform::queryFsAllocation(dir.path(), here), 0u);
    EXPECT_GT(here.bytesPerSector, 0u);
    // The test holds the result to one sector per allocation unit.
    EXPECT_EQ(here.sectorsPerUnit, 1u);
    EXPECT_GT(here.totalUnits, 0u);
    EXPECT_LE(here.availableUnits, here.totalUnits);
    ASSERT_EQ(platform::queryFsAllocation(dir.file("not/yet/made"), below), 0u);
    EXPECT_EQ(below.bytesPerSector, here.bytesPerSector);
    EXPECT_EQ(below.totalUnits, here.totalUnits);
}

// Copies onto a new file from the source's start, whatever its position, with or without verify.
TEST(CopyOpenFile, DataAttributesPermissionsAndTime) {
    TempDir dir;
    // The data is 200000 bytes of 'z' followed by "end", 200003 in all, so a copy that stops short
    // fails the comparison.
    std::string source = dir.write("src.c", std::string(200000, 'z') + "end");
    ::chmod(source.c_str(), 0640);
    // The copy must carry this exact value, down to its last digits, for fileStamp to read back
    // below.
    ASSERT_EQ(platform::setLastWrite(source, 1600000000000000123), 0u);
    bool eas = platform::userEasSupported(dir.path());
    if (eas) {
        // The attribute is set with the user. prefix but read back below as KV.JUMPMK, so readEa
        // takes the name without that prefix.
        ASSERT_EQ(::setxattr(source.c_str(), "user.KV.JUMPMK", "m", 1, 0), 0);
    }
    for (bool verify : {false, true}) {
        SCOPED_TRACE(verify);
        std::string target = dir.file(verify ? "verified.c" : "copied.c");
        platform::ScopedFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
        // The target is created with 0600, yet the check below wants 0640, so copyOpenFile must
        // give the target the source's permissions.
        platform::ScopedFd out(::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        ASSERT_GE(in.fd, 0);
        ASSERT_GE(out.fd, 0);
        ASSERT_EQ(::lseek(in.fd, 1000, SEEK_SET), 1000);
        ASSERT_EQ(platform::copyOpenFile(in.fd, out.fd, verify), 0u);
        EXPECT_EQ(readFile(target), readFile(source));
        EXPECT_EQ(platform::fileStamp(target), 1600000000000000123);
        struct stat st;
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        if (eas) {
            std::string value;
            EXPECT_EQ(platform::readEa(target, "KV.JUMPMK", value), 0u);
            EXPECT_EQ(value, "m");
        }
    }
}

} // namespace
