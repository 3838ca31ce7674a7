// The shipped data folder is found from a program's folder in an installed tree.
#include "platform/shared_data.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(SharedData, FoundFromTheProgramsAndTheWindowProgramsFolder) {
    TempDir root;
    fs::create_directories(root.file("usr/bin"));
    fs::create_directories(root.file("usr/libexec/westholm"));
    fs::create_directories(root.file("usr/share/westholm"));
    const std::string shared = fs::canonical(root.file("usr/share/westholm"));
    for (const char* program : {"usr/bin", "usr/libexec/westholm"}) {
        SCOPED_TRACE(program);
        std::string found = platform::sharedDataFolderFrom(root.file(program));
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(fs::canonical(found), shared);
    }
}

TEST(SharedData, NoneWhereNoFolderIsThere) {
    TempDir root;
    fs::create_directories(root.file("usr/bin"));
    EXPECT_EQ(platform::sharedDataFolderFrom(root.file("usr/bin")), "");
    // A file of that name is no data folder.
    fs::create_directories(root.file("usr/share"));
    root.write("usr/share/westholm", "not a folder");
    EXPECT_EQ(platform::sharedDataFolderFrom(root.file("usr/bin")), "");
    EXPECT_EQ(platform::sharedDataFolderFrom(""), "");
}

} // namespace
