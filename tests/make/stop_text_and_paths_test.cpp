// STOP line formatting, path parts and file stamps, as tables of cases.
#include "make/make_paths.h"
#include "make/stop_text.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace {

// The message is cut to 32 bytes and the context to 79. In the context, a tab becomes a blank, LF
// becomes 0x19 and CR becomes 0xAF, and the context ends at the EOF mark 0x1A. A null context
// prints as an empty one.
TEST(StopText, CutsTheMessageAndKeepsTheContextOnOneLine) {
    const struct {
        const char* name;
        std::string message;
        std::string context;
        std::string line;
    } cases[] = {
        {"plain", "variable not found", "$x; more", "\nSTOP - variable not found-> $x; more\n"},
        {"empty context", "skip whitespace at eof", "", "\nSTOP - skip whitespace at eof-> \n"},
        {"message cut at 32", std::string(40, 'm'), "c",
         "\nSTOP - " + std::string(32, 'm') + "-> c\n"},
        {"context cut at 79", "m", std::string(100, 'c'),
         "\nSTOP - m-> " + std::string(79, 'c') + "\n"},
        {"line breaks replaced", "m", "a\tb\nc\rd",
         "\nSTOP - m-> a b\x19"
         "c\xAF"
         "d\n"},
        {"ends at the EOF mark", "m",
         "ab\x1A"
         "cd",
         "\nSTOP - m-> ab\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(anvil::stopText(c.message, c.context.c_str()), c.line);
    }
    EXPECT_EQ(anvil::stopText("m", nullptr), "\nSTOP - m-> \n");
}

// Part 0 is the whole token, 1 the name, 2 the folder and 3 the extension; a token ends at a
// blank, tab, ';', ')' or ','. The extension is taken from the last component only, so
// "src.d/name" has none, and "/a.c" has the folder "/".
TEST(PathPart, PartsOfATokenEndAtItsDelimiter) {
    const struct {
        const char* token;
        int part;
        const char* result;
    } cases[] = {
        {"/p/src/a.c rest", 0, "/p/src/a.c"},
        {"/p/src/a.c;", 1, "a.c"},
        {"/p/src/a.c)", 2, "/p/src"},
        {"/p/src/a.c,", 3, ".c"},
        {"/p/src/a.c", 4, ""},
        {"a.c", 1, "a.c"},
        {"a.c", 2, ""},
        {"/a.c", 2, "/"},
        {"src.d/name", 3, ""},
        {"archive.tar.gz", 3, ".gz"},
        {"x:y.c", 3, ".c"},
        {"\tx", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.token) + " part " + std::to_string(c.part));
        EXPECT_EQ(anvil::pathPart(c.token, c.part), c.result);
    }
}

TEST(FileStamp, NanosecondsOfTheLastWriteAndNothingForMissingFilesOrFolders) {
    testing_support::TempDir dir;
    std::string path = dir.write("a.c", "x");
    // The stamp is seconds times 10^9 plus nanoseconds: 1700000000 × 10^9 + 123456789 =
    // 1700000000123456789, which fits in 64 unsigned bits.
    make_testing::setTime(path, 1700000000, 123456789);
    EXPECT_EQ(anvil::fileStamp(path), 1700000000123456789ull);
    EXPECT_EQ(anvil::fileStamp(dir.file("missing")), std::nullopt);
    EXPECT_EQ(anvil::fileStamp(dir.path()), std::nullopt);
    EXPECT_EQ(anvil::fileStamp(""), std::nullopt);
}

// Only the case of ASCII letters is ignored, and strings of different lengths never compare equal,
// as "x.c" against "x.cc" shows.
TEST(EqualsIgnoringCase, ComparesAsciiLettersBlindly) {
    EXPECT_TRUE(anvil::equalsIgnoringCase("/P/Src/X.c", "/p/src/x.C"));
    EXPECT_FALSE(anvil::equalsIgnoringCase("/p/x.c", "/p/x.cc"));
    EXPECT_FALSE(anvil::equalsIgnoringCase("a", "b"));
}

} // namespace
