// Tests of anvil's command line: values, flags, duplicates and the statistics' run text.
#include "make/front/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using anvil::parseCommandLine;

// The command line's flags, one bit each, so a case lists only the flags it sets.
enum Flag : unsigned {
    // Each flag has its own bit, so a case's expected flags are combined with |. For example kMake
    // | kTest is 5.
    kMake = 1,
    kAll = 2,
    kTest = 4,
    kMinimized = 8,
    kExitAfter = 16,
    kBatch = 32,
};

// A command line written as one string, its words separated by single blanks.
std::vector<std::string> words(std::string_view line) {
    // Splits on single blanks only: "-I inc.mak p.mak" gives three words, an empty line gives
    // none, and two blanks in a row would give an empty word.
    std::vector<std::string> out;
    while (!line.empty()) {
        std::size_t blank = line.find(' ');
        out.emplace_back(line.substr(0, blank));
        // When there is no blank left, substr(0, npos) has already taken the rest of the line, so
        // the line is emptied to end the loop.
        line = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
    }
    return out;
}

TEST(AnvilCommandLine, ReadsFilesValuesAndFlags) {
    struct Case {
        const char* line;
        std::string make, variables, include, plugin;
        unsigned flags;
    };
    // Flags can be given in either case (-r sets make, -s minimized, -x exit after make). -Afoo
    // still sets makeAll with its trailing letters ignored. -Q, -q and -9 set nothing, and an
    // empty line parses with every field empty.
    const Case cases[] = {
        {"p.mak", "p.mak", "", "", "", 0},
        {"p.mak v.var", "p.mak", "v.var", "", "", 0},
        {"-Iinc.mak p.mak", "p.mak", "", "inc.mak", "", 0},
        {"-I inc.mak p.mak", "p.mak", "", "inc.mak", "", 0},
        {"-v /abs/v -e anvbuild /abs/p.mak", "/abs/p.mak", "/abs/v", "", "anvbuild", 0},
        {"-r -T -s -x -B p.mak", "p.mak", "", "", "",
         kMake | kTest | kMinimized | kExitAfter | kBatch},
        {"-Afoo p.mak", "p.mak", "", "", "", kAll},
        {"-Q -q -9 p.mak", "p.mak", "", "", "", 0},
        {"", "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> args = words(c.line);
        SCOPED_TRACE(testing::PrintToString(args));
        auto parsed = parseCommandLine(args);
        ASSERT_TRUE(parsed.line) << parsed.error;
        const anvil::CommandLine& l = *parsed.line;
        EXPECT_EQ(l.makeFile, c.make);
        EXPECT_EQ(l.variablesFile, c.variables);
        EXPECT_EQ(l.includeFile, c.include);
        EXPECT_EQ(l.pluginName, c.plugin);
        EXPECT_EQ(l.make, (c.flags & kMake) != 0);
        EXPECT_EQ(l.makeAll, (c.flags & kAll) != 0);
        EXPECT_EQ(l.test, (c.flags & kTest) != 0);
        EXPECT_EQ(l.minimized, (c.flags & kMinimized) != 0);
        EXPECT_EQ(l.exitAfterMake, (c.flags & kExitAfter) != 0);
        EXPECT_EQ(l.batch, (c.flags & kBatch) != 0);
    }
}

TEST(AnvilCommandLine, RefusesDuplicatesThirdFilesAndMissingValues) {
    // -t and -T count as one flag, and a second -I counts as a duplicate. -V names the variables
    // file, so it clashes with a second file name. A lone "-", both -K and -G, -K outside batch
    // mode, and -G with no value are all refused.
    const std::vector<std::vector<std::string>> bad = {
        {"-T", "-T", "p.mak"},
        {"-t", "-T", "p.mak"},
        {"-Ia", "-Ib", "p.mak"},
        {"p.mak", "v.var", "third"},
        {"p.mak", "v.var", "-Vother"},
        {"-Vother", "p.mak", "v.var"},
        {"p.mak", "-I"},
        {"-", "p.mak"},
        {"-B", "-K", "/a", "-G", "/b", "p.mak"}, // a backup and a restore at once
        {"-K", "/a", "p.mak"},                   // a backup outside batch mode
        {"-B", "p.mak", "-G"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(testing::PrintToString(args));
        auto parsed = parseCommandLine(args);
        EXPECT_FALSE(parsed.line);
        EXPECT_FALSE(parsed.error.empty());
    }
}

TEST(AnvilCommandLine, BackupAndRestoreTakeTheArchivePath) {
    // The archive path is taken whole as the next word, blank included. For -g it may be attached,
    // as in "-g/media/x".
    auto backup = parseCommandLine({"-B", "-K", "/media/a b", "p.mak"});
    ASSERT_TRUE(backup.line) << backup.error;
    EXPECT_EQ(backup.line->backupTo, "/media/a b");
    EXPECT_EQ(backup.line->restoreFrom, "");
    auto restore = parseCommandLine({"-b", "-g/media/x", "p.mak"});
    ASSERT_TRUE(restore.line) << restore.error;
    EXPECT_EQ(restore.line->restoreFrom, "/media/x");
    EXPECT_EQ(restore.line->makeFile, "p.mak");
}

TEST(AnvilCommandLine, RunOptionsForTheEngine) {
    auto options = [](std::vector<std::string> args) {
        // Only lines that parse are used here, so the line is dereferenced without a check.
        return parseCommandLine(args).line->runOptions();
    };
    // Only -R, -A and -X set autoMake. -T sets testMode but does not make on its own.
    EXPECT_FALSE(options({"p"}).autoMake);
    EXPECT_TRUE(options({"-R", "p"}).autoMake);
    EXPECT_TRUE(options({"-A", "p"}).autoMake);
    EXPECT_TRUE(options({"-A", "p"}).makeAll);
    EXPECT_TRUE(options({"-X", "p"}).autoMake) << "-X makes by itself too";
    EXPECT_TRUE(options({"-X", "p"}).exitAfterMake);
    EXPECT_TRUE(options({"-T", "p"}).testMode);
    EXPECT_FALSE(options({"-T", "p"}).autoMake);
}

// -J<n> (or -J n) sets the jobs a make runs at once; 1 when not given. A number that is
// missing, zero, too large or not a number makes the line bad.
TEST(AnvilCommandLine, JobsTakeANumberFromOneToTheLimit) {
    const std::pair<const char*, int> good[] = {
        {"p", 1}, {"-J4 p", 4}, {"-j 2 p", 2}, {"p -J1", 1}, {"-J256 p", 256}};
    for (const auto& [line, jobs] : good) {
        SCOPED_TRACE(line);
        auto parsed = parseCommandLine(words(line));
        ASSERT_TRUE(parsed.line) << parsed.error;
        EXPECT_EQ(parsed.line->runOptions().jobs, jobs);
    }
    // Refused: zero, 257, a missing value at either end, letters, a sign, a repeated -J, and a
    // number too large for the range.
    for (const char* line : {"-J0 p", "-J257 p", "-J p", "p -J", "-Jx p", "-J-2 p", "-J2 -J3 p",
                             "-J99999999999 p", "-J+3 p"}) {
        SCOPED_TRACE(line);
        auto parsed = parseCommandLine(words(line));
        EXPECT_FALSE(parsed.line);
        EXPECT_FALSE(parsed.error.empty());
    }
}

TEST(AnvilCommandLine, StatisticsRunText) {
    // With no make flag the text is "Run: manual", even with -B. Otherwise the letters appear in
    // lowercase, each followed by a blank, in the order x, t, s, r whatever the command-line
    // order. -A replaces -r, so -A -R gives "Run: -a ".
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"p"}, "Run: manual"},
        {{"-B", "p"}, "Run: manual"},
        {{"-R", "p"}, "Run: -r "},
        {{"-A", "-R", "p"}, "Run: -a "},
        {{"-S", "-T", "-X", "-R", "p"}, "Run: -x -t -s -r "},
    };
    for (const auto& [args, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(anvil::runOptionsText(*parseCommandLine(args).line), text);
    }
}

} // namespace
