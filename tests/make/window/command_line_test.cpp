// Tests of anvil's command line: values, flags, duplicates and the statistics' run text.
#include "make/window/command_line.h"

#include <gtest/gtest.h>

namespace {

using anvil::parseCommandLine;

// Each row gives the arguments, the expected make, variables, include and plug-in names, and six
// flags. "-I" takes its value either joined or as the next argument. "-Afoo" sets makeAll, so text
// after that letter is not read as a value. Lowercase "-r", "-s" and "-x" set the same flags that
// other tests set with capitals.
TEST(AnvilCommandLine, ReadsFilesValuesAndFlags) {
    struct Case {
        std::vector<std::string> args;
        std::string make, variables, include, plugin;
        bool make_, all, test, minimized, exitAfter, batch;
    };
    const Case cases[] = {
        {{"p.mak"}, "p.mak", "", "", "", false, false, false, false, false, false},
        {{"p.mak", "v.var"}, "p.mak", "v.var", "", "", false, false, false, false, false, false},
        {{"-Iinc.mak", "p.mak"},
         "p.mak",
         "",
         "inc.mak",
         "",
         false,
         false,
         false,
         false,
         false,
         false},
        {{"-I", "inc.mak", "p.mak"},
         "p.mak",
         "",
         "inc.mak",
         "",
         false,
         false,
         false,
         false,
         false,
         false},
        {{"-v", "/abs/v", "-e", "anvbuild", "/abs/p.mak"},
         "/abs/p.mak",
         "/abs/v",
         "",
         "anvbuild",
         false,
         false,
         false,
         false,
         false,
         false},
        {{"-r", "-T", "-s", "-x", "-B", "p.mak"},
         "p.mak",
         "",
         "",
         "",
         true,
         false,
         true,
         true,
         true,
         true},
        {{"-Afoo", "p.mak"}, "p.mak", "", "", "", false, true, false, false, false, false},
        {{"-Q", "-q", "-9", "p.mak"},
         "p.mak",
         "",
         "",
         "",
         false,
         false,
         false,
         false,
         false,
         false},
        {{}, "", "", "", "", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto parsed = parseCommandLine(c.args);
        // ASSERT ends this test at the first failed row, before the empty line is dereferenced,
        // and prints the parser's error text.
        ASSERT_TRUE(parsed.line) << parsed.error;
        const anvil::CommandLine& l = *parsed.line;
        EXPECT_EQ(l.makeFile, c.make);
        EXPECT_EQ(l.variablesFile, c.variables);
        EXPECT_EQ(l.includeFile, c.include);
        EXPECT_EQ(l.pluginName, c.plugin);
        EXPECT_EQ(l.make, c.make_);
        EXPECT_EQ(l.makeAll, c.all);
        EXPECT_EQ(l.test, c.test);
        EXPECT_EQ(l.minimized, c.minimized);
        EXPECT_EQ(l.exitAfterMake, c.exitAfter);
        EXPECT_EQ(l.batch, c.batch);
    }
}

// A flag given twice is refused even when its case differs ("-t" then "-T"), and so is a second
// -I. A third file name is refused. "-V" with a value conflicts with a second positional file,
// whichever comes first. A trailing "-I" with no value and a lone "-" are refused too.
TEST(AnvilCommandLine, RefusesDuplicatesThirdFilesAndMissingValues) {
    const std::vector<std::vector<std::string>> bad = {
        {"-T", "-T", "p.mak"},
        {"-t", "-T", "p.mak"},
        {"-Ia", "-Ib", "p.mak"},
        {"p.mak", "v.var", "third"},
        {"p.mak", "v.var", "-Vother"},
        {"-Vother", "p.mak", "v.var"},
        {"p.mak", "-I"},
        {"-", "p.mak"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(testing::PrintToString(args));
        auto parsed = parseCommandLine(args);
        // Every refusal must give no line and a non-empty error, so callers can rely on either
        // one.
        EXPECT_FALSE(parsed.line);
        EXPECT_FALSE(parsed.error.empty());
    }
}

TEST(AnvilCommandLine, RunOptionsForTheEngine) {
    // The parsed line is dereferenced without a check, so every argument list given here must
    // parse.
    auto options = [](std::vector<std::string> args) {
        return parseCommandLine(args).line->runOptions();
    };
    // Auto-make is set only by -R, -A or -X here. -A also sets makeAll and -X also sets
    // exitAfterMake. -T sets test mode without auto-make.
    EXPECT_FALSE(options({"p"}).autoMake);
    EXPECT_TRUE(options({"-R", "p"}).autoMake);
    EXPECT_TRUE(options({"-A", "p"}).autoMake);
    EXPECT_TRUE(options({"-A", "p"}).makeAll);
    EXPECT_TRUE(options({"-X", "p"}).autoMake) << "-X makes by itself too";
    EXPECT_TRUE(options({"-X", "p"}).exitAfterMake);
    EXPECT_TRUE(options({"-T", "p"}).testMode);
    EXPECT_FALSE(options({"-T", "p"}).autoMake);
}

// The run text lists the chosen options in the fixed order x, t, s, r, each followed by a space,
// whatever their order on the command line. With -A the r entry is shown as -a. With no run option
// it reads "manual", and -B alone counts as none.
TEST(AnvilCommandLine, StatisticsRunText) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"p"}, "Run: manual"},
        {{"-B", "p"}, "Run: manual"},
        {{"-R", "p"}, "Run: -r "},
        {{"-A", "-R", "p"}, "Run: -a "},
        {{"-S", "-T", "-X", "-R", "p"}, "Run: -x -t -s -r "},
    };
    for (const auto& [args, text] : cases) {
        SCOPED_TRACE(text);
        // The line is dereferenced unchecked, so each case's arguments must parse.
        EXPECT_EQ(anvil::runOptionsText(*parseCommandLine(args).line), text);
    }
}

} // namespace
