// Faults in the real system calls while a profile is written: a full disk, an I/O error, a
// failing flush, or the process killed at any point leave the previous profile or the new one,
// whole.
#include "platform/profile.h"

#include "fault_injection.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

using fault_injection::Fault;
using fault_injection::Plan;
using fault_injection::Point;
using platform::Profile;
using testing_support::readFile;

class ProfileFaultTest : public ::testing::Test {
protected:
    ProfileFaultTest() {
        Profile profile(path);
        EXPECT_EQ(profile.writeString("Quillet", "Script Path ", "/home/me/MAIN.SCR"), 0u);
        EXPECT_EQ(profile.writeData("Quillet", "Flags", std::string("\x46\xAA\0\0", 4)), 0u);
        EXPECT_EQ(profile.writeData("Quillet", "Big", std::string(20000, 'o')), 0u);
        before = readFile(path);
    }

    // Writes a new, larger "Big" value in a child with `plan` armed; exits with the result.
    fault_injection::ChildEnd writeBig(Plan plan) {
        plan.folder = dir.path();
        return fault_injection::runChild(plan, [&] {
            Profile profile(path);
            return int(profile.writeData("Quillet", "Big", bigger));
        });
    }

    // The profile is the old one byte for byte, or the new one with every other key kept.
    void expectOldOrNew(bool mayBeNew) {
        std::string now = readFile(path);
        if (now == before) return;
        ASSERT_TRUE(mayBeNew) << "the profile changed";
        Profile profile(path);
        EXPECT_EQ(profile.queryData("Quillet", "Big"), bigger);
        EXPECT_EQ(profile.queryString("Quillet", "Script Path "), "/home/me/MAIN.SCR");
        EXPECT_EQ(profile.queryData("Quillet", "Flags"), std::string("\x46\xAA\0\0", 4));
    }

    testing_support::TempDir dir;
    std::string path = dir.file("quillet.ini");
    std::string before;
    const std::string bigger = std::string(60000, 'n');
};

TEST_F(ProfileFaultTest, AFailedWriteKeepsThePreviousProfile) {
    struct Case {
        Fault fault;
        Point point;
        std::uint64_t after;
    } cases[] = {
        {Fault::DiskFull, Point::Write, 0},    {Fault::DiskFull, Point::Write, 100},
        {Fault::DiskFull, Point::Write, 70000}, {Fault::IoError, Point::Write, 50000},
        {Fault::FlushError, Point::Flush, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fault " << int(c.fault) << " after " << c.after);
        fault_injection::ChildEnd end = writeBig({c.fault, c.point, {}, c.after});
        EXPECT_EQ(end.signal, 0);
        EXPECT_NE(end.exitCode, 0);
        if (c.fault == Fault::DiskFull) {
            EXPECT_EQ(end.exitCode, platform::rc::DiskFull);
        }
        EXPECT_EQ(readFile(path), before);
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, 1u); // no temporary file stays
    }
}

TEST_F(ProfileFaultTest, KilledAnywhereLeavesTheOldProfileOrTheNewOne) {
    struct Case {
        Point point;
        std::uint64_t after;
    } cases[] = {{Point::Write, 0},     {Point::Write, 4096},      {Point::Write, 40000},
                 {Point::Flush, 0},     {Point::BeforeRename, 0}, {Point::AfterRename, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "killed at point " << int(c.point) << " after "
                                        << c.after);
        fault_injection::ChildEnd end = writeBig({Fault::Kill, c.point, {}, c.after});
        EXPECT_EQ(end.signal, SIGKILL);
        expectOldOrNew(c.point == Point::AfterRename);
        EXPECT_EQ(readFile(path) != before, c.point == Point::AfterRename);
        // What a kill leaves besides is only the hidden temporary file; the next write works.
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path() != path) {
                EXPECT_EQ(e.path().filename().string().rfind(".quillet.ini.~", 0), 0u);
                std::filesystem::remove(e.path());
            }
        Profile profile(path);
        EXPECT_EQ(profile.writeData("Quillet", "Big", std::string(20000, 'o')), 0u);
        EXPECT_EQ(readFile(path), before);
    }
}

} // namespace
