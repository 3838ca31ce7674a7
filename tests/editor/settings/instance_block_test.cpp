// Tests of the shared block: making and identifying it, refusing a foreign one, and the find
// history shared by two running copies.
#include "editor/settings/instance_block.h"

#include "editor/find/find_history.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/window_link.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace quillet;

// A block of this test's own, so no running editor or other test shares it.
class SharedBlockTest : public ::testing::Test {
protected:
    ~SharedBlockTest() override { ::unlink(name.c_str()); }

    const std::string name = platform::linkFolderName() + "/QUILLET.SHM.test-" +
                             std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    editor_testing::TestEditor te;
};

TEST_F(SharedBlockTest, TheFirstCopyMakesItAndTheNextOneSharesIt) {
    platform::SharedMemory first, second;
    ASSERT_EQ(attachSharedBlock(te.ed, first, name), 1);
    EXPECT_EQ(std::string(first.data()), kSharedBlockId);
    EXPECT_EQ(first.size(), 4096u);
    for (std::size_t i = std::strlen(kSharedBlockId); i < first.size(); ++i)
        ASSERT_EQ(first.data()[i], 0) << i;

    ASSERT_EQ(attachSharedBlock(te.ed, second, name), 1);
    first.data()[4000] = 'x';
    EXPECT_EQ(second.data()[4000], 'x');
    EXPECT_TRUE(te.ui.events.empty());
}

TEST_F(SharedBlockTest, ABlockWithAnotherIdentityClosesTheNewCopy) {
    platform::SharedMemory first, second;
    ASSERT_EQ(attachSharedBlock(te.ed, first, name), 1);
    std::memcpy(first.data(), "Quillet shared memory 02", 24);
    EXPECT_EQ(attachSharedBlock(te.ed, second, name), 0);
    EXPECT_FALSE(second.mapped());
    ASSERT_EQ(te.ui.events.size(), 2u);
    EXPECT_EQ(te.ui.events[0].rfind("box @Invalid Sharemem ID | rc = 6 ", 0), 0u);
    EXPECT_EQ(te.ui.events[1], "close");
}

// A block that no running copy holds and that carries no identity (a copy was killed while it
// made the block, or it was spoilt) is made afresh, without a word.
TEST_F(SharedBlockTest, ADamagedBlockOfOnesOwnIsMadeAfresh) {
    {
        platform::SharedMemory first;
        ASSERT_EQ(attachSharedBlock(te.ed, first, name), 1);
        std::memcpy(first.data(), "garbage", 8);
    }
    platform::SharedMemory block;
    ASSERT_EQ(attachSharedBlock(te.ed, block, name), 1);
    EXPECT_EQ(std::string(block.data()), kSharedBlockId);
    EXPECT_TRUE(te.ui.events.empty());
}

// A folder for the block that another user made, or that others may enter, is not used: the
// copy keeps a block of its own and says why.
TEST_F(SharedBlockTest, AFolderNotTheUsersAloneGivesAPrivateBlock) {
    const std::string folder = platform::folderOf(name);
    ASSERT_EQ(platform::privateFolder(folder), 0u);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    platform::SharedMemory first, second;
    ASSERT_EQ(attachSharedBlock(te.ed, first, name), 1);
    ASSERT_EQ(attachSharedBlock(te.ed, second, name), 1);
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(std::string(first.data()), kSharedBlockId);
    first.data()[4000] = 'x';
    EXPECT_EQ(second.data()[4000], 0) << "each copy has its own";
    struct stat st;
    EXPECT_NE(::lstat(name.c_str(), &st), 0);
    ASSERT_EQ(te.ui.events.size(), 2u);
    EXPECT_EQ(te.ui.events[0].rfind(std::string("box ") + kPrivateSharedBlockCaption + " | ", 0),
              0u);
}

TEST_F(SharedBlockTest, AnIdentityWithoutItsNulDoesNotMatch) {
    char block[64] = {};
    std::memcpy(block, kSharedBlockId, std::strlen(kSharedBlockId));
    EXPECT_TRUE(sharedBlockIdentified(block));
    std::memset(block, 'Q', 32);
    EXPECT_FALSE(sharedBlockIdentified(block));
}

TEST_F(SharedBlockTest, TwoRunningCopiesShareTheFindHistory) {
    platform::SharedMemory block;
    ASSERT_EQ(attachSharedBlock(te.ed, block, name), 1);
    SharedFindHistory history;
    history.attach(block.data());
    history.add(makeFindRecord("first", "", false, false));

    // The second copy: a process of its own that attaches, checks, and adds a search.
    pid_t child = ::fork();
    if (child == 0) {
        platform::SharedMemory its;
        SharedFindHistory theirs;
        if (attachSharedBlock(te.ed, its, name) != 1) ::_exit(2);
        theirs.attach(its.data());
        if (!theirs.contains(makeFindRecord("first", "", false, false))) ::_exit(3);
        theirs.add(makeFindRecord("needle", "pin", true, true));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_TRUE(history.contains(makeFindRecord("needle", "pin", true, true)));
    std::vector<FindHistoryMenuItem> items =
        findHistoryMenuItems(LocalFindHistory(), history, true);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "1: needle");
    EXPECT_EQ(items[1].text, "2: first");
}

} // namespace
