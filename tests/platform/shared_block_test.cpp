// The named shared block and gettable objects: creation, checks on opening, and field texts.
#include "platform/shared_block.h"

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::SharedMemory;
namespace rc = platform::rc;

constexpr char kIdentity[] = "Quillet shared memory 01";

// A block name of this test run, removed again when the test ends.
class NamedBlock : public ::testing::Test {
protected:
    void TearDown() override { ::shm_unlink(name.c_str()); }
    std::string name = "/westholm-test-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

TEST(SharedBlockNames, CarryTheUser) {
    std::string uid = std::to_string(::geteuid());
    EXPECT_EQ(platform::namedBlockName(), "/QUILLET.SHM." + uid);
    EXPECT_EQ(platform::gettableName(42), "/westholm." + uid + ".42");
}

TEST_F(NamedBlock, CreatedOnceThenShared) {
    SharedMemory first;
    bool created = false;
    int initialised = 0;
    auto init = [&](char* data) {
        ++initialised;
        std::memcpy(data, kIdentity, sizeof kIdentity);
    };
    ASSERT_EQ(platform::openNamedBlock(first, created, name, platform::kNamedBlockSize, init), 0u);
    EXPECT_TRUE(created);
    EXPECT_EQ(first.size(), 4096u);
    EXPECT_EQ(initialised, 1);

    struct stat st;
    ASSERT_EQ(::stat(("/dev/shm" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SharedMemory second;
    ASSERT_EQ(platform::openNamedBlock(second, created, name, platform::kNamedBlockSize, init), 0u);
    EXPECT_FALSE(created);
    EXPECT_EQ(initialised, 1);
    EXPECT_STREQ(second.data(), kIdentity);
    second.data()[100] = 'x';
    EXPECT_EQ(first.data()[100], 'x') << "both map the same memory";
    EXPECT_EQ(first.data()[4095], 0);
}

TEST_F(NamedBlock, OpenersNeverSeeAHalfMadeBlock) {
    const int kChildren = 6;
    std::vector<pid_t> children;
    for (int i = 0; i < kChildren; ++i) {
        pid_t pid = ::fork();
        if (pid == 0) {
            SharedMemory block;
            bool created = false;
            auto slowInit = [](char* data) {
                ::usleep(20000);
                std::memcpy(data, kIdentity, sizeof kIdentity);
            };
            if (platform::openNamedBlock(block, created, name, 4096, slowInit) != 0) ::_exit(2);
            ::_exit(std::strcmp(block.data(), kIdentity) == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

TEST_F(NamedBlock, RefusesBlocksOthersCouldReachOrTooSmall) {
    int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 100), 0);
    SharedMemory block;
    bool created = true;
    EXPECT_EQ(platform::openNamedBlock(block, created, name), rc::BadLength);
    EXPECT_FALSE(created);
    ASSERT_EQ(::fchmod(fd, 0666), 0);
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    EXPECT_EQ(platform::openNamedBlock(block, created, name), rc::AccessDenied);
    EXPECT_FALSE(block.mapped());
    ::close(fd);
}

TEST(Gettable, OwnerCreatesReceiverMapsOwnerRemoves) {
    SharedMemory owner;
    std::uint32_t id = 0;
    ASSERT_EQ(platform::createGettable(4096, owner, id), 0u);
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(platform::storeTerminated(owner.data(), owner.size(), "/home/me/main.c"));

    struct stat st;
    ASSERT_EQ(::stat(("/dev/shm" + platform::gettableName(id)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SharedMemory receiver;
    EXPECT_EQ(platform::openGettable(id, 100, receiver), rc::BadLength);
    ASSERT_EQ(platform::openGettable(id, 4096, receiver), 0u);
    EXPECT_EQ(platform::terminatedText(receiver.data(), receiver.size()), "/home/me/main.c");
    receiver.release();

    SharedMemory other;
    std::uint32_t otherId = 0;
    ASSERT_EQ(platform::createGettable(4096, other, otherId), 0u);
    EXPECT_NE(otherId, id);

    owner.release();
    EXPECT_EQ(platform::openGettable(id, 4096, receiver), rc::FileNotFound);
    EXPECT_EQ(platform::openGettable(0, 4096, receiver), rc::InvalidParameter);
}

TEST(FieldTexts, TerminatedWithinTheField) {
    char field[8];
    std::memcpy(field, "abcdefgh", 8);
    EXPECT_FALSE(platform::terminatedText(field, sizeof field).has_value());
    field[3] = '\0';
    EXPECT_EQ(platform::terminatedText(field, sizeof field), "abc");
    EXPECT_FALSE(platform::terminatedText(field, 3).has_value()) << "the NUL lies outside";

    EXPECT_TRUE(platform::storeTerminated(field, sizeof field, "1234567"));
    EXPECT_EQ(platform::terminatedText(field, sizeof field), "1234567");
    EXPECT_FALSE(platform::storeTerminated(field, sizeof field, "12345678"));
    EXPECT_EQ(platform::terminatedText(field, sizeof field), "1234567") << "left untouched";
    EXPECT_TRUE(platform::storeTerminated(field, sizeof field, "ab"));
    EXPECT_EQ(std::string(field, 8), std::string("ab\0\0\0\0\0\0", 8));
}

} // namespace
