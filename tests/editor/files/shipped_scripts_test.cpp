// The shipped script library: copied into a script directory that holds none of its files,
// never over a file of the user's.
#include "editor/files/shipped_scripts.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace quillet;

// Fixture that creates a "shipped" library folder and an empty "scripts" folder in a fresh temp
// directory. The library holds two .SCR files and one text file that is not a script.
class ShippedScriptsTest : public ::testing::Test {
protected:
    // The folders are created before `write` runs, because `write` only puts a file under a name
    // in the temp directory.
    ShippedScriptsTest() {
        std::filesystem::create_directory(from);
        std::filesystem::create_directory(to);
        write(from, "MAIN.SCR", "setkey(a, \"A.SCR\");\n");
        write(from, "FIND.SCR", "buffer(errlist);\n");
        write(from, "notes.txt", "not a script\n");
    }
    // Turns a folder path back into its last component, so `dir.write` gets a name relative to the
    // temp directory. For example, `to` with "OTHER.SCR" becomes "scripts/OTHER.SCR". This only
    // works for folders that sit directly inside the temp directory.
    void write(const std::string& folder, const std::string& name, const std::string& text) {
        dir.write(std::filesystem::path(folder).filename().string() + "/" + name, text);
    }

    // Declared before `from` and `to` because their initialisers call `dir.file`. Moving it below
    // them would use `dir` before it is constructed.
    testing_support::TempDir dir;
    std::string from = dir.file("shipped");
    std::string to = dir.file("scripts");
};

TEST_F(ShippedScriptsTest, AScriptDirectoryWithoutTheLibraryGetsEveryScript) {
    // Names come back sorted, and notes.txt is left out because only .SCR files count.
    EXPECT_EQ(shippedScriptNames(from), (std::vector<std::string>{"FIND.SCR", "MAIN.SCR"}));
    write(to, "OTHER.SCR", "mine\n"); // the user's own scripts do not count
    // The user's OTHER.SCR does not block the install, and the count includes only the two library
    // files.
    EXPECT_EQ(installShippedScripts(from, to), 2);
    EXPECT_EQ(testing_support::readFile(to + "/MAIN.SCR"), "setkey(a, \"A.SCR\");\n");
    EXPECT_EQ(testing_support::readFile(to + "/FIND.SCR"), "buffer(errlist);\n");
    EXPECT_EQ(testing_support::readFile(to + "/OTHER.SCR"), "mine\n");
    // Files in the library that are not scripts are never copied.
    EXPECT_FALSE(std::filesystem::exists(to + "/notes.txt"));
    // The next start finds the library there and copies nothing.
    EXPECT_EQ(installShippedScripts(from, to), 0);
}

// If any one library name already exists in the target, even as a folder, the whole install copies
// nothing.
TEST_F(ShippedScriptsTest, OneFileOfTheLibraryKeepsEveryFileAsItIs) {
    struct Case {
        const char* name;
        bool folder;
    };
    for (const Case& c : {Case{"MAIN.SCR", false}, Case{"FIND.SCR", true}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty scripts folder, so the other case leaves nothing behind.
        std::filesystem::remove_all(to);
        std::filesystem::create_directory(to);
        if (c.folder)
            std::filesystem::create_directory(to + "/" + c.name);
        else
            write(to, c.name, "the user's own\n");
        EXPECT_EQ(installShippedScripts(from, to), 0);
        // A folder named FIND.SCR is not listed as a script. In the file case, the only name
        // listed is the user's MAIN.SCR.
        EXPECT_EQ(shippedScriptNames(to).size(), c.folder ? 0u : 1u);
        if (!c.folder) {
            EXPECT_EQ(testing_support::readFile(to + "/" + c.name), "the user's own\n");
        }
    }
}

// An empty library path, a missing library and a missing target each return 0.
TEST_F(ShippedScriptsTest, NothingIsCopiedWithoutALibraryOrAScriptDirectory) {
    EXPECT_EQ(installShippedScripts("", to), 0);
    EXPECT_EQ(installShippedScripts(dir.file("none"), to), 0);
    EXPECT_EQ(installShippedScripts(from, dir.file("no such folder")), 0);
    // Nothing was created in the target, so listing it gives an empty vector.
    EXPECT_EQ(shippedScriptNames(to), std::vector<std::string>{});
}

} // namespace

namespace {

using namespace quillet;

// Reuses the script fixture, so the library folder already holds scripts when the dictionary is
// added.
class ShippedDictionaryTest : public ShippedScriptsTest {};

TEST_F(ShippedDictionaryTest, CopiedWhenTheScriptDirectoryHasNoneAndNeverOverTheUsers) {
    // The image holds zero bytes, so the copy must be byte for byte and must not stop at the first
    // zero.
    const std::string image{'\0', '\x02', 'a', 'b', '\0', '\0'};
    write(from, kShippedDictionaryName, image);
    write(to, "MAIN.SCR", "the user's library\n"); // scripts there do not keep the dictionary out
    // Returns true only when it copied. The user's MAIN.SCR does not stop the dictionary from
    // being installed.
    EXPECT_TRUE(installShippedDictionary(from, to));
    EXPECT_EQ(testing_support::readFile(to + "/english.dic"), image);
    write(to, kShippedDictionaryName, "my own words");
    // A file of that name already in the target is kept, and the call returns false.
    EXPECT_FALSE(installShippedDictionary(from, to));
    EXPECT_EQ(testing_support::readFile(to + "/english.dic"), "my own words");
    // A dangling link of that name is the user's too.
    std::filesystem::remove(to + "/english.dic");
    std::filesystem::create_symlink(dir.file("gone"), to + "/english.dic");
    EXPECT_FALSE(installShippedDictionary(from, to));
    // The install did not follow the dangling link and create the file it points to.
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));
}

// The library folder has scripts but no dictionary, and an empty library path also returns false.
TEST_F(ShippedDictionaryTest, NothingIsCopiedWithoutAShippedDictionary) {
    EXPECT_FALSE(installShippedDictionary(from, to));
    EXPECT_FALSE(installShippedDictionary("", to));
    EXPECT_FALSE(std::filesystem::exists(to + "/english.dic"));
}

} // namespace
