// The copy a write in place keeps aside: found after the writer was killed, put back, and never
// offered while its writer works or when its record was cut short.
#include "platform/aside_copy.h"

#include "platform/files.h"
#include "platform/safe_write.h"

#include "fault_injection.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::AsideCopy;
using testing_support::readFile;
using testing_support::TempDir;
namespace rc = platform::rc;

platform::FileIdentity identityOf(const std::string& path) {
    platform::File file;
    platform::FileIdentity identity;
    EXPECT_EQ(file.open(path, platform::openForReading()), 0u);
    EXPECT_EQ(platform::identifyFile(path, file.fd(), identity), 0u);
    return identity;
}

std::vector<std::string> asideNames() {
    std::string folder;
    EXPECT_EQ(platform::asideFolder(folder), 0u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    return names;
}

class AsideCopyTest : public ::testing::Test {
protected:
    ~AsideCopyTest() override {
        for (const AsideCopy& copy : platform::findAsideCopies(identityOf(doc)))
            platform::discardAsideCopy(copy);
    }

    TempDir dir;
    const std::string oldText = std::string(100000, 'o') + "\n";
    const std::string newText = std::string(150000, 'n') + "\n";
    std::string doc = dir.write("doc.txt", oldText);
};

TEST_F(AsideCopyTest, TheFolderIsTheUsersAlone) {
    std::string folder;
    ASSERT_EQ(platform::asideFolder(folder), 0u);
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(platform::asideFolder(folder), rc::AccessDenied);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
}

// A file with a second name is written in place. Killed part-way, both names hold a mix; the
// copy of the old text stays, is found for that file, and puts the old text back under both.
TEST_F(AsideCopyTest, AWriterKilledMidWayLeavesACopyThatPutsTheFileBack) {
    const std::string second = dir.file("second-name.txt");
    ASSERT_EQ(::link(doc.c_str(), second.c_str()), 0);
    const fault_injection::Plan plan{fault_injection::Fault::Kill, fault_injection::Point::Write,
                                     dir.path(), newText.size() / 2};
    const fault_injection::ChildEnd end =
        fault_injection::runChild(plan, [&] { return int(platform::replaceFile(doc, newText)); });
    ASSERT_EQ(end.signal, SIGKILL);
    ASSERT_NE(readFile(doc), oldText) << "the kill came after the file was touched";

    const platform::FileIdentity identity = identityOf(doc);
    std::vector<AsideCopy> copies = platform::findAsideCopies(identity);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(copies[0].data), oldText);
    EXPECT_EQ(copies[0].path, identity.real);
    EXPECT_EQ(copies[0].size, oldText.size());
    EXPECT_TRUE(platform::findAsideCopies(identityOf(dir.write("other.txt", "x"))).empty())
        << "a copy belongs to its own file only";

    ASSERT_EQ(platform::restoreAsideCopy(copies[0]), 0u);
    EXPECT_EQ(readFile(doc), oldText);
    EXPECT_EQ(readFile(second), oldText);
    EXPECT_TRUE(platform::findAsideCopies(identity).empty());
    EXPECT_TRUE(asideNames().empty());
}

// A copy whose writer still works is not offered; one whose record was cut short (its writer
// died before the file was touched) is removed; one whose file was replaced is not put back.
TEST_F(AsideCopyTest, OnlyACopyWhoseWriterIsGoneIsOfferedAndOnlyForItsFile) {
    const platform::FileIdentity identity = identityOf(doc);
    {
        platform::File file;
        ASSERT_EQ(file.open(doc, platform::openForReading()), 0u);
        platform::AsideWriter writer;
        ASSERT_EQ(writer.make(file.fd(), identity.real), 0u);
        EXPECT_TRUE(platform::findAsideCopies(identity).empty()) << "its writer is working";
        writer.keep();
    }
    std::vector<AsideCopy> copies = platform::findAsideCopies(identity);
    ASSERT_EQ(copies.size(), 1u);

    // The file replaced by another one: the copy is not written into it, and stays.
    ASSERT_EQ(::rename(dir.write("new.txt", "another file\n").c_str(), doc.c_str()), 0);
    EXPECT_EQ(platform::restoreAsideCopy(copies[0]), rc::AccessDenied);
    EXPECT_EQ(readFile(doc), "another file\n");
    EXPECT_EQ(asideNames().size(), 2u);

    // Its record cut short: nothing offered, both files gone.
    const std::string record = readFile(copies[0].record);
    std::ofstream(copies[0].record, std::ios::binary | std::ios::trunc)
        << record.substr(0, record.size() - 3);
    EXPECT_TRUE(platform::findAsideCopies(identityOf(doc)).empty());
    EXPECT_TRUE(asideNames().empty());
}

} // namespace
