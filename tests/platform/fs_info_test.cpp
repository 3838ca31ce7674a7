// File system allocation data and copying files with their attributes and last-write time.
#include "platform/fs_info.h"

#include "platform/ea.h"
#include "platform/file_info.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace rc = platform::rc;
using testing_support::readFile;
using testing_support::TempDir;

TEST(FsAllocation, OfAFolderAndOfAPathNotYetMade) {
    TempDir dir;
    platform::FsAllocation here, below;
    ASSERT_EQ(platform::queryFsAllocation(dir.path(), here), 0u);
    EXPECT_GT(here.bytesPerSector, 0u);
    EXPECT_EQ(here.sectorsPerUnit, 1u);
    EXPECT_GT(here.totalUnits, 0u);
    EXPECT_LE(here.availableUnits, here.totalUnits);
    ASSERT_EQ(platform::queryFsAllocation(dir.file("not/yet/made"), below), 0u);
    EXPECT_EQ(below.bytesPerSector, here.bytesPerSector);
    EXPECT_EQ(below.totalUnits, here.totalUnits);
}

TEST(CopyFile, DataAttributesPermissionsAndTime) {
    TempDir dir;
    std::string source = dir.write("src.c", std::string(200000, 'z') + "end");
    ::chmod(source.c_str(), 0640);
    ASSERT_EQ(platform::setLastWrite(source, 1600000000000000123), 0u);
    bool eas = platform::userEasSupported(dir.path());
    if (eas) {
        ASSERT_EQ(::setxattr(source.c_str(), "user.KV.JUMPMK", "m", 1, 0), 0);
    }
    std::string target = dir.write("dst.c", "an older copy");

    for (bool verify : {false, true}) {
        SCOPED_TRACE(verify);
        ASSERT_EQ(platform::copyFile(source, target, verify), 0u);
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

TEST(CopyFile, Refusals) {
    TempDir dir;
    std::string source = dir.write("a", "x");
    EXPECT_EQ(platform::copyFile(dir.file("missing"), dir.file("b"), false), rc::FileNotFound);
    EXPECT_EQ(platform::copyFile(source, source, false), rc::AccessDenied);
    EXPECT_EQ(readFile(source), "x");
    EXPECT_EQ(platform::copyFile(source, dir.file("no/b"), false), rc::PathNotFound);
    EXPECT_EQ(platform::copyFile(source, dir.path(), false), rc::AccessDenied);
    EXPECT_EQ(platform::copyFile(dir.path(), dir.file("b"), false), rc::AccessDenied);
}

TEST(CopyFile, ReplacesALinkInsteadOfWritingThroughIt) {
    TempDir dir;
    std::string source = dir.write("a", "new");
    std::string elsewhere = dir.write("elsewhere", "untouched");
    std::string target = dir.file("link");
    ASSERT_EQ(::symlink("elsewhere", target.c_str()), 0);
    ASSERT_EQ(platform::copyFile(source, target, false), 0u);
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(readFile(elsewhere), "untouched");
}

} // namespace
