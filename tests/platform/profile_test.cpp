// Tests of profiles: exact round trips, the size rules, sharing a file, damage and atomic writes.
#include "platform/profile.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace {

using platform::Profile;
using testing_support::readFile;
using testing_support::TempDir;
namespace rc = platform::rc;

using namespace std::string_literals;

// One Profile writes everything and another, made after the writer's scope ends, reads it, so
// every value and name must survive the file's text form.
TEST(Profile, ValuesAndNamesRoundTripExactly) {
    struct Case {
        const char* label;
        std::string app;
        std::string key;
        std::string value;
    };
    // The s suffix keeps embedded NULs, so "A:\0"s holds three bytes where a plain literal would
    // give two. The UTF-8 literal is split before "e" because a hex escape would take the e as one
    // more digit.
    const Case cases[] = {
        {"string", "Program Maintenance ANVIL", "Backup Path", "A:\0"s},
        {"binary with NULs", "App", "Screen Size", "\x20\x03\0\0\x58\x02\0\0"s},
        {"empty", "App", "Empty", ""},
        {"one byte", "App", "Kick", "\x03"s},
        {"NUL inside a string", "App", "Two", "a\0b\0"s},
        {"invalid UTF-8", "App", "Latin", "caf\xE9\0"s},
        {"UTF-8 text", "App", "Word",
         "Gr\xC3\xBC\xC3\x9F"
         "e\0"s},
        {"quotes, backslashes, controls", "App", "Odd", "say \"hi\"\\\t\r\n\x7F\0"s},
        {"edge blanks", "App", "Blank", "  padded  \0"s},
        {"key with = and blanks", "App", " a = b ", "x\0"s},
        {"key like a comment", "App", "#not", "y\0"s},
        {"key like a section", "App", "[k]", "z\0"s},
        {"section with ] and blanks", " [x] ", "k", "v\0"s},
        {"high bytes in names", "\xFF\xFE", "\x80", "\x01"s},
    };
    TempDir dir;
    std::string path = dir.file("p.ini");
    {
        Profile writer(path);
        for (const Case& c : cases)
            ASSERT_EQ(writer.writeData(c.app, c.key, c.value), rc::NoError) << c.label;
    }
    Profile reader(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(reader.queryData(c.app, c.key), c.value);
    }
}

TEST(Profile, ExactSizeAndStringRules) {
    TempDir dir;
    Profile p(dir.file("p.ini"));
    // Two 32-bit ints, 8 bytes, are stored as raw binary data.
    std::int32_t size[2] = {800, 600};
    ASSERT_EQ(p.writeData("A", "Screen Size", std::string_view(reinterpret_cast<char*>(size), 8)),
              rc::NoError);
    ASSERT_EQ(p.writeString("A", "Path", "/media/usb"), rc::NoError);
    ASSERT_EQ(p.writeString("A", "Number", " -42x"), rc::NoError);

    std::int32_t read[2] = {};
    // queryExact succeeds only when the stored size equals the buffer size: 8 matches, 4 does not,
    // and a missing key fails the same way.
    EXPECT_TRUE(p.queryExact("A", "Screen Size", read, 8));
    EXPECT_EQ(read[0], 800);
    EXPECT_EQ(read[1], 600);
    char small[4] = {};
    EXPECT_FALSE(p.queryExact("A", "Screen Size", small, 4)) << "a size that differs is ignored";
    EXPECT_FALSE(p.queryExact("A", "Missing", read, 8));

    // "/media/usb" has 10 characters and is stored as 11 with its closing NUL, which queryString
    // leaves out.
    EXPECT_EQ(p.querySize("A", "Path"), std::size_t{11}) << "strings keep their closing NUL";
    EXPECT_EQ(p.queryString("A", "Path"), "/media/usb");
    EXPECT_EQ(p.queryString("A", "Missing", "A:"), "A:");
    EXPECT_EQ(p.queryString("B", "Path", "none"), "none");
    // The leading blank and trailing x around -42 are tolerated. A present value with no digits
    // gives 0, and only a missing key gives the default.
    EXPECT_EQ(p.queryInt("A", "Number", 7), -42);
    EXPECT_EQ(p.queryInt("A", "Path", 7), 0) << "no digits";
    EXPECT_EQ(p.queryInt("A", "Missing", 7), 7);
}

TEST(Profile, FileIsReadableText) {
    TempDir dir;
    Profile p(dir.file("p.ini"));
    ASSERT_EQ(p.writeString("Program Maintenance ANVIL", "Backup Path", "A:"), rc::NoError);
    ASSERT_EQ(p.writeData("Program Maintenance ANVIL", "Kick", "\x03"), rc::NoError);
    // Strings are written quoted and without their NUL, binary data as hex: with two digits a
    // byte, and each key sits under its bracketed application name.
    std::string text = readFile(p.path());
    EXPECT_NE(text.find("[Program Maintenance ANVIL]\nBackup Path = \"A:\"\nKick = hex:03\n"),
              std::string::npos)
        << text;
}

TEST(Profile, CreatesFolderAndPrivateFile) {
    TempDir dir;
    Profile p(dir.file("deep/er/user.ini"));
    // create makes the missing folders deep/er and an empty file with mode 0600.
    ASSERT_EQ(p.create(), rc::NoError);
    struct stat st;
    ASSERT_EQ(::stat(p.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(p.applications().empty());
    EXPECT_EQ(p.create(), rc::NoError) << "an existing profile is left alone";
}

TEST(Profile, UserProfileFollowsXdgConfigHome) {
    // The test environment must set XDG_CONFIG_HOME, and the profile path is that folder plus
    // westholm/user.ini.
    std::string expected = std::string(std::getenv("XDG_CONFIG_HOME")) + "/westholm/user.ini";
    EXPECT_EQ(Profile::userProfilePath(), expected);

    // Without a usable XDG_CONFIG_HOME (unset, empty or relative) the profile is under ~/.config.
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    const std::string home = std::getenv("HOME");
    // An empty or relative value is not used, and both fall back to $HOME/.config, as does
    // removing the variable.
    for (const char* value : {"", "relative/config"}) {
        SCOPED_TRACE(value);
        ::setenv("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ(Profile::userProfilePath(), home + "/.config/westholm/user.ini");
    }
    ::unsetenv("XDG_CONFIG_HOME");
    // The original value is put back afterwards for later tests.
    EXPECT_EQ(Profile::userProfilePath(), home + "/.config/westholm/user.ini");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

TEST(Profile, AWriteKeepsTheProfilesPermissions) {
    TempDir dir;
    Profile p(dir.file("p.ini"));
    ASSERT_EQ(p.writeString("A", "k", "1"), rc::NoError);
    ASSERT_EQ(::chmod(p.path().c_str(), 0640), 0);
    // This second write must keep the 0640 set just before it.
    ASSERT_EQ(p.writeString("A", "k", "2"), rc::NoError);
    struct stat st;
    ASSERT_EQ(::stat(p.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(p.queryString("A", "k"), "2");
}

TEST(Profile, TwoWritersKeepEachOthersValues) {
    TempDir dir;
    Profile first(dir.file("user.ini"));
    Profile second(dir.file("user.ini"));
    ASSERT_EQ(first.writeString("Quillet", "Script", "main.scr"), rc::NoError);
    EXPECT_EQ(second.queryString("Quillet", "Script"), "main.scr") << "sees the other's write";
    ASSERT_EQ(second.writeString("Program Maintenance ANVIL", "Backup Path", "/b"), rc::NoError);
    // Each write has to start from what the file holds at that moment. Otherwise first's write of
    // Other would drop the Backup Path that second wrote in between.
    ASSERT_EQ(first.writeString("Quillet", "Other", "x"), rc::NoError);
    Profile reader(dir.file("user.ini"));
    EXPECT_EQ(reader.queryString("Quillet", "Script"), "main.scr");
    EXPECT_EQ(reader.queryString("Quillet", "Other"), "x");
    EXPECT_EQ(reader.queryString("Program Maintenance ANVIL", "Backup Path"), "/b");
}

TEST(Profile, DamagedFileIsReadAsFarAsItMakesSense) {
    TempDir dir;
    // Bad lines are dropped one by one: the key before any section, the line with no =, the bad
    // hex, the unknown escape and the keys under the unclosed header. The second [Good] adds to
    // the first, unquoted text reads as a string, and blanks and a CR after hex are allowed. The
    // suffix covers the whole joined literal, so the NULs stay in the file.
    std::string damaged = "key before any section = \"lost\"\n"
                          "[Good]\n"
                          "A = \"one\"\n"
                          "no equals sign here\n"
                          "B = hex:0\n"              // odd digit count
                          "C = hex:zz\n"             // not hex
                          "D = \"bad \\q escape\"\n" // unknown escape
                          "\x01\xFF\x1A garbage\0\0 = \n"s
                          "[Unclosed\n"
                          "E = \"skipped: no section\"\n"
                          "[Good]\n"
                          "F = plain text\n"
                          "G = hex:01 02\r\n"
                          "H = \"cut off";
    Profile p(dir.write("p.ini", damaged));
    EXPECT_EQ(p.applications(), std::vector<std::string>{"Good"});
    EXPECT_EQ(p.queryString("Good", "A"), "one");
    EXPECT_EQ(p.queryString("Good", "F"), "plain text");
    EXPECT_EQ(p.queryData("Good", "G"), "\x01\x02"s);
    for (const char* unreadable : {"B", "C", "D", "E", "H"}) {
        SCOPED_TRACE(unreadable);
        // Each of these keys lacks a readable value, so queryData's result tests false.
        EXPECT_FALSE(p.queryData("Good", unreadable));
    }
    // Writing keeps what could be read and leaves a clean file.
    ASSERT_EQ(p.writeString("Good", "I", "new"), rc::NoError);
    Profile again(p.path());
    // Only the keys that could be read survive the rewrite, plus the new I.
    EXPECT_EQ(again.keys("Good"), (std::vector<std::string>{"A", "F", "G", "I"}));
}

TEST(Profile, ReplacesAtomicallyAndKeepsLinks) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    std::string real = dir.file("real/user.ini");
    // Writing through link.ini must replace the file the link points to while leaving link.ini a
    // link.
    std::filesystem::create_symlink(real, dir.file("link.ini"));
    Profile p(dir.file("link.ini"));
    ASSERT_EQ(p.writeString("A", "k", "v"), rc::NoError);
    ASSERT_EQ(p.writeString("A", "k", "w"), rc::NoError);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_NE(readFile(real).find("k = \"w\""), std::string::npos);
    // Counting the entries in real shows that no temporary file remains there after the two
    // writes.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("real"))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST(Profile, RemovesKeysAndApplications) {
    TempDir dir;
    Profile p(dir.file("p.ini"));
    ASSERT_EQ(p.writeString("A", "k1", "1"), rc::NoError);
    ASSERT_EQ(p.writeString("A", "k2", "2"), rc::NoError);
    ASSERT_EQ(p.writeString("B", "k", "3"), rc::NoError);
    ASSERT_EQ(p.removeKey("A", "k1"), rc::NoError);
    EXPECT_EQ(p.keys("A"), std::vector<std::string>{"k2"});
    ASSERT_EQ(p.removeKey("A", "k2"), rc::NoError);
    // Removing A's last key removes A itself.
    EXPECT_EQ(p.applications(), std::vector<std::string>{"B"}) << "an empty application goes";
    ASSERT_EQ(p.removeApplication("B"), rc::NoError);
    EXPECT_TRUE(p.applications().empty());
}

} // namespace
