// The named shared block and gettable objects: creation, checks on opening, and field texts.
#include "platform/shared_block.h"

#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/window_link.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::SharedMemory;
namespace rc = platform::rc;

// Written by each init and checked by each valid below; sizeof counts the closing NUL, so the
// block holds a terminated text that strcmp and EXPECT_STREQ stop at.
constexpr char kIdentity[] = "Quillet shared memory 01";

// A block of this test run in the private runtime folder, removed again when the test ends.
class NamedBlock : public ::testing::Test {
protected:
    // The block's folder must exist and be private before any test body runs; a nonzero code fails
    // the test here.
    void SetUp() override { ASSERT_EQ(platform::privateFolder(platform::folderOf(name)), 0u); }
    void TearDown() override { ::unlink(name.c_str()); }
    // The process id and the test's own name keep parallel runs, and the tests of one run, from
    // meeting each other's block.
    std::string name = platform::linkFolderName() + "/block-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

TEST(SharedBlockNames, CarryTheUser) {
    std::string uid = std::to_string(::geteuid());
    EXPECT_EQ(platform::namedBlockName(), platform::linkFolderName() + "/QUILLET.SHM");
    EXPECT_EQ(platform::gettableName(42), "/westholm." + uid + ".42");
}

TEST_F(NamedBlock, CreatedOnceThenShared) {
    SharedMemory first;
    bool created = false;
    int initialised = 0;
    // Counts its calls, so the test can show that init runs only for the opener that creates the
    // block.
    auto init = [&](char* data) {
        ++initialised;
        std::memcpy(data, kIdentity, sizeof kIdentity);
    };
    ASSERT_EQ(platform::openNamedBlock(first, created, name, platform::kNamedBlockSize, init), 0u);
    EXPECT_TRUE(created);
    EXPECT_EQ(first.size(), 4096u);
    EXPECT_EQ(initialised, 1);

    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    // Only the permission bits are compared: the owner may read and write, and nobody else gets
    // any access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SharedMemory second;
    // The same name opened again finds the existing file: created turns false, init is not called,
    // and the identity written by the first opener is already there.
    ASSERT_EQ(platform::openNamedBlock(second, created, name, platform::kNamedBlockSize, init), 0u);
    EXPECT_FALSE(created);
    EXPECT_EQ(initialised, 1);
    EXPECT_STREQ(second.data(), kIdentity);
    second.data()[100] = 'x';
    EXPECT_EQ(first.data()[100], 'x') << "both map the same memory";
    // Byte 4095, the last of the 4096, is still zero: nothing beyond the identity and the 'x' was
    // written.
    EXPECT_EQ(first.data()[4095], 0);

    // Once every copy has gone the block keeps what they left.
    first.release();
    second.release();
    // Releasing both mappings does not remove the file, so this open neither creates nor
    // initialises, and the 'x' is still there.
    ASSERT_EQ(platform::openNamedBlock(first, created, name, platform::kNamedBlockSize, init), 0u);
    EXPECT_FALSE(created);
    EXPECT_EQ(first.data()[100], 'x');
}

TEST_F(NamedBlock, OpenersNeverSeeAHalfMadeBlock) {
    const int kChildren = 6;
    std::vector<pid_t> children;
    for (int i = 0; i < kChildren; ++i) {
        pid_t pid = ::fork();
        if (pid == 0) {
            SharedMemory block;
            bool created = false;
            // The 20 ms pause widens the gap between the file appearing and its identity being
            // written, so that another child is likely to open it in between.
            auto slowInit = [](char* data) {
                ::usleep(20000);
                std::memcpy(data, kIdentity, sizeof kIdentity);
            };
            auto valid = [](const char* data) { return std::strcmp(data, kIdentity) == 0; };
            // Exit code 2 means the open failed and 1 means wrong contents. _exit skips the atexit
            // handlers and static destructors the child inherited from the test runner.
            if (platform::openNamedBlock(block, created, name, 4096, slowInit, valid) != 0)
                ::_exit(2);
            ::_exit(std::strcmp(block.data(), kIdentity) == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // WEXITSTATUS means something only after WIFEXITED, hence the order; the raw status is
        // printed when either fails.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// A block that nobody holds and that is cut short (its maker killed), spoilt, or not even a file
// is made afresh; one that a running copy holds is used as it is, and too small it is refused.
TEST_F(NamedBlock, ADamagedBlockNobodyHoldsIsMadeAfresh) {
    auto init = [](char* data) { std::memcpy(data, kIdentity, sizeof kIdentity); };
    auto valid = [](const char* data) { return std::strcmp(data, kIdentity) == 0; };
    struct Case {
        const char* what;
        // Leaves something unusable at the block's name just before the open.
        std::function<void()> damage;
    } cases[] = {
        {"empty", [&] { std::ofstream(name, std::ios::binary); }},
        {"cut short", [&] { std::ofstream(name, std::ios::binary) << kIdentity; }},
        {"spoilt", [&] { std::ofstream(name, std::ios::binary) << std::string(4096, 'z'); }},
        {"a folder", [&] { ASSERT_EQ(::mkdir(name.c_str(), 0700), 0); }},
        {"a dangling link", [&] { ASSERT_EQ(::symlink("nowhere", name.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(name.c_str());
        ::rmdir(name.c_str());
        c.damage();
        SharedMemory block;
        bool created = false;
        ASSERT_EQ(platform::openNamedBlock(block, created, name, 4096, init, valid), 0u);
        EXPECT_TRUE(created);
        EXPECT_STREQ(block.data(), kIdentity);
        struct stat st;
        // lstat rather than stat, so a link left in place would not pass as the file it points to;
        // a 4096-byte regular file must have replaced the damage.
        ASSERT_EQ(::lstat(name.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 4096);
    }

    SharedMemory small;
    bool created = false;
    ::unlink(name.c_str());
    // small stays mapped through the next open, so the 100-byte file is held by a running copy: it
    // is not remade, and the 4096-byte request is refused, leaving block unmapped.
    ASSERT_EQ(platform::openNamedBlock(small, created, name, 100, init), 0u);
    SharedMemory block;
    EXPECT_EQ(platform::openNamedBlock(block, created, name, 4096, init, valid), rc::BadLength);
    EXPECT_FALSE(block.mapped());
}

// The block's folder must be this user's alone: one open to others is refused (the caller then
// keeps a private block), and so is another user's.
TEST_F(NamedBlock, AFolderOthersCouldEnterIsRefused) {
    const std::string folder = platform::folderOf(name);
    // With 0755 others may enter the folder. The refusal happens before any file is made, and 0700
    // is restored afterwards.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    SharedMemory block;
    bool created = false;
    EXPECT_EQ(platform::openNamedBlock(block, created, name), rc::AccessDenied);
    EXPECT_FALSE(block.mapped());
    struct stat st;
    EXPECT_NE(::lstat(name.c_str(), &st), 0) << "nothing is made there";
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);

    if (::geteuid() != 0) GTEST_SKIP() << "a second user is only at hand when running as root";
    // chown needs root. The folder goes to a different uid and gid, then back to 0:0, which is the
    // test's own user here.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(platform::openNamedBlock(block, created, name), rc::AccessDenied);
    ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);

    SharedMemory own;
    // The fallback block needs no folder; init copies "mine" with its NUL, 5 bytes.
    ASSERT_EQ(
        platform::makePrivateBlock(own, 4096, [](char* data) { std::memcpy(data, "mine", 5); }),
        0u);
    EXPECT_STREQ(own.data(), "mine");
}

TEST(Gettable, OwnerCreatesReceiverMapsOwnerRemoves) {
    SharedMemory owner;
    std::uint32_t id = 0;
    ASSERT_EQ(platform::createGettable(4096, owner, id), 0u);
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(platform::storeTerminated(owner.data(), owner.size(), "/home/me/main.c"));

    struct stat st;
    // gettableName starts with '/', so the object is at /dev/shm/westholm.<uid>.<id>, readable and
    // writable by its owner alone.
    ASSERT_EQ(::stat(("/dev/shm" + platform::gettableName(id)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SharedMemory receiver;
    // A length of 100 against the object's 4096 is refused; the exact length maps.
    EXPECT_EQ(platform::openGettable(id, 100, receiver), rc::BadLength);
    ASSERT_EQ(platform::openGettable(id, 4096, receiver), 0u);
    EXPECT_EQ(platform::terminatedText(receiver.data(), receiver.size()), "/home/me/main.c");
    // Released so the same SharedMemory can be reused for the opens below.
    receiver.release();

    SharedMemory other;
    std::uint32_t otherId = 0;
    ASSERT_EQ(platform::createGettable(4096, other, otherId), 0u);
    EXPECT_NE(otherId, id);

    owner.release();
    // The owner's release removes the object, so its id no longer opens.
    EXPECT_EQ(platform::openGettable(id, 4096, receiver), rc::FileNotFound);
    EXPECT_EQ(platform::openGettable(0, 4096, receiver), rc::InvalidParameter);
}

// The objects an owner killed before it could remove them are swept; a living owner's stay.
TEST(Gettable, ObjectsOfAKilledOwnerAreSwept) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        SharedMemory object;
        std::uint32_t id = 0;
        if (platform::createGettable(4096, object, id) != 0) ::_exit(2);
        (void)!::write(ready[1], &id, sizeof id);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    std::uint32_t orphan = 0;
    // The parent closed its write end, so a child that dies before writing makes read return 0
    // instead of blocking. The id must arrive whole.
    ASSERT_EQ(::read(ready[0], &orphan, sizeof orphan), ssize_t(sizeof orphan));
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Made by this process, which stays alive, in contrast to the killed child's object.
    SharedMemory living;
    std::uint32_t id = 0;
    ASSERT_EQ(platform::createGettable(4096, living, id), 0u);

    // Both are moved to a folder of the test's own on the same file system, so the sweep meets
    // no other program's objects.
    char folder[] = "/dev/shm/westholm-sweep-XXXXXX";
    // mkdtemp under /dev/shm keeps the rename on one file system, since rename cannot cross file
    // systems.
    ASSERT_NE(::mkdtemp(folder), nullptr);
    auto moved = [&](std::uint32_t which) {
        const std::string to = std::string(folder) + platform::gettableName(which);
        EXPECT_EQ(::rename(("/dev/shm" + platform::gettableName(which)).c_str(), to.c_str()), 0);
        return to;
    };
    const std::string orphanPath = moved(orphan), livingPath = moved(id);
    // Both objects are fresh, so a minimum age of 60 s removes neither. With 0 only the orphan
    // goes, and the count is 1.
    EXPECT_EQ(platform::removeOrphanedGettables(folder, std::chrono::seconds(60)), 0)
        << "nothing unchanged for a minute yet";
    EXPECT_EQ(platform::removeOrphanedGettables(folder, std::chrono::seconds(0)), 1);
    EXPECT_FALSE(testing_support::fileExists(orphanPath));
    EXPECT_TRUE(testing_support::fileExists(livingPath)) << "its owner is alive";
    ::unlink(livingPath.c_str());
    ::rmdir(folder);
}

TEST(FieldTexts, TerminatedWithinTheField) {
    char field[8];
    std::memcpy(field, "abcdefgh", 8);
    // No NUL within the 8 bytes gives no text rather than a read past the field.
    EXPECT_FALSE(platform::terminatedText(field, sizeof field).has_value());
    field[3] = '\0';
    EXPECT_EQ(platform::terminatedText(field, sizeof field), "abc");
    // With a length of 3 the NUL at index 3 lies outside, so there is again no text.
    EXPECT_FALSE(platform::terminatedText(field, 3).has_value()) << "the NUL lies outside";

    EXPECT_TRUE(platform::storeTerminated(field, sizeof field, "1234567"));
    EXPECT_EQ(platform::terminatedText(field, sizeof field), "1234567");
    // Eight characters need 9 bytes with the NUL; the store is refused and the field keeps
    // "1234567".
    EXPECT_FALSE(platform::storeTerminated(field, sizeof field, "12345678"));
    EXPECT_EQ(platform::terminatedText(field, sizeof field), "1234567") << "left untouched";
    EXPECT_TRUE(platform::storeTerminated(field, sizeof field, "ab"));
    // Storing "ab" zeroes the rest of the field, wiping the earlier "1234567" tail.
    EXPECT_EQ(std::string(field, 8), std::string("ab\0\0\0\0\0\0", 8));
}

} // namespace
