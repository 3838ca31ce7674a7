// Tests of the command line: option scans, the file argument, numbers, and the start options.
#include "editor/settings/command_line.h"

#include "editor/files/file_session.h"
#include "platform/paths.h"

#include "recording_ui.h"

#include <gtest/gtest.h>

namespace {

using namespace quillet;
using Args = std::vector<std::string>;

// Each case gives the arguments, the letter sought, and the expected flag bits and value. The
// value is the rest of the argument after its letter. An argument without a leading '-' is
// skipped. No match gives 0 and an empty value.
TEST(GetOption, FindsLettersWithoutRegardToCaseAndOnlyAfterAMinus) {
    struct Case {
        Args args;
        char letter;
        std::uint32_t flags;
        std::string value;
    };
    const Case cases[] = {
        {{"-e/tmp/errors"}, 'E', kOptionPresent | kOptionHasValue, "/tmp/errors"},
        {{"-E/tmp/errors"}, 'e', kOptionPresent | kOptionHasValue, "/tmp/errors"},
        {{"-q"}, 'Q', kOptionPresent, ""},
        {{"file.c", "-g12,7"}, 'G', kOptionPresent | kOptionHasValue, "12,7"},
        {{"/home/me/q.c"}, 'H', 0, ""}, // a leading "/" is a path, never an option
        {{"-x"}, 'Q', 0, ""},
        {{"-@/x/y.scr"}, '@', kOptionPresent | kOptionHasValue, "/x/y.scr"},
        {{}, 'L', 0, ""},
    };
    for (const Case& c : cases) {
        // Each trace names the last argument, or "(none)" for the empty list.
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.back());
        editor_testing::RecordingUi ui;
        std::string value;
        EXPECT_EQ(getOption(c.args, c.letter, value, ui), c.flags);
        EXPECT_EQ(value, c.value);
        // A successful scan shows no box.
        EXPECT_TRUE(ui.events.empty());
    }
}

TEST(GetOption, AMinusAloneIsMalformedWhateverLetterIsSought) {
    editor_testing::RecordingUi ui;
    std::string value;
    // The lone "-" makes the result kOptionError alone, even though "-q" matches 'Q'.
    EXPECT_EQ(getOption({"-q", "-"}, 'Q', value, ui), kOptionError);
    ASSERT_EQ(ui.boxes().size(), 1u);
    // Only the first 12 characters of the box are compared.
    EXPECT_EQ(ui.boxes()[0].substr(0, 12), "- | rc = 87 ");
}

TEST(GetOption, ARepeatKeepsTheFirstValueAndReportsTheSecond) {
    editor_testing::RecordingUi ui;
    std::string value;
    // Both the error bit and the found bits are set. The two occurrences differ in case.
    EXPECT_EQ(getOption({"-eone", "-Etwo"}, 'E', value, ui),
              kOptionError | kOptionPresent | kOptionHasValue);
    EXPECT_EQ(value, "one");
    EXPECT_EQ(ui.boxes(), std::vector<std::string>{"Error duplicate invocation parameter | -Etwo"});
}

TEST(GetFileArgument, TakesTheOneNonOptionAndReportsASecond) {
    editor_testing::RecordingUi ui;
    std::string name;
    // An absolute path counts as the file argument; "-q" is skipped.
    EXPECT_EQ(getFileArgument({"-q", "/abs/a.c"}, name, ui), kFilePresent);
    EXPECT_EQ(name, "/abs/a.c");
    EXPECT_EQ(getFileArgument({"-q"}, name, ui), 0u);
    // A second non-option sets the error bit together with kFilePresent. The name left afterwards
    // is the later one, "b.c".
    EXPECT_EQ(getFileArgument({"a.c", "-l", "b.c"}, name, ui), kOptionError | kFilePresent);
    EXPECT_EQ(name, "b.c");
    EXPECT_EQ(ui.boxes(), std::vector<std::string>{"Error duplicate invocation parameter | b.c"});
}

TEST(ParseNumbers, LinePositionsAndWordsAreWholeDecimalNumbers) {
    // A line without a column gets column 0.
    EXPECT_EQ(parseLinePosition("12"), (LinePosition{12, 0}));
    EXPECT_EQ(parseLinePosition("12,7"), (LinePosition{12, 7}));
    // The line may reach 4294967295; the "4294967296" case below shows one more is rejected rather
    // than wrapped.
    EXPECT_EQ(parseLinePosition("4294967295,70000"), (LinePosition{4294967295u, 70000}));
    // Rejects empty parts, a third part, a sign, trailing spaces and overflow.
    for (const char* bad : {"", "x", "12,", ",7", "12,7,1", "-3", "12 ", "4294967296"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseLinePosition(bad));
    }
    EXPECT_EQ(parseDecimalWord("1234567"), 1234567u);
    EXPECT_FALSE(parseDecimalWord("12ab"));
    EXPECT_FALSE(parseDecimalWord("0x10"));
}

// Each letter lands in its own field: l traceLog, @ scriptPath, Q hidden, e errorFile, S script, g
// position, w partner, X exitAfterScript. The non-option becomes fileName. A result of 0 means
// success.
TEST(ParseStartOptions, EachOptionLandsInItsField) {
    editor_testing::RecordingUi ui;
    StartOptions o;
    ASSERT_EQ(parseStartOptions({"-l", "-@/s/MAIN.SCR", "-Q", "new.c", "-eerr.txt", "-Srun.scr",
                                 "-g40,3", "-w1234", "-X"},
                                o, ui),
              0);
    EXPECT_TRUE(o.traceLog);
    EXPECT_EQ(o.scriptPath, "/s/MAIN.SCR");
    EXPECT_TRUE(o.hidden);
    EXPECT_EQ(o.fileName, "new.c");
    EXPECT_EQ(o.errorFile, "err.txt");
    EXPECT_EQ(o.script, "run.scr");
    EXPECT_EQ(o.position, (LinePosition{40, 3}));
    EXPECT_EQ(o.partner, 1234u);
    EXPECT_TRUE(o.exitAfterScript);
    EXPECT_TRUE(ui.events.empty());
}

TEST(ParseStartOptions, ValueOptionsWithoutAValueAreAbsent) {
    editor_testing::RecordingUi ui;
    StartOptions o;
    // A value letter with nothing after it is not an error; its field stays empty.
    ASSERT_EQ(parseStartOptions({"-E", "-S", "-G", "-W", "-@"}, o, ui), 0);
    EXPECT_FALSE(o.errorFile || o.script || o.position || o.partner || o.scriptPath);
    EXPECT_FALSE(o.fileName);
}

// Every case returns kBadCommandLine with exactly one box. The box repeats the argument with its
// letter in upper case, so "-w12x" appears as "-W12x".
TEST(ParseStartOptions, BadCommandLinesEndWith87) {
    struct Case {
        Args args;
        std::string box;
    };
    const Case cases[] = {
        {{"-"}, "- | rc = 87"},
        {{"a.c", "-L", "-l"}, "Error duplicate invocation parameter | -l"},
        {{"-w12x"}, "-W12x | rc = 87"},
        {{"-W-1"}, "-W-1 | rc = 87"},
        {{"-W99999999999"}, "-W99999999999 | rc = 87"},
        {{"-gline"}, "-Gline | rc = 87"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        editor_testing::RecordingUi ui;
        StartOptions o;
        EXPECT_EQ(parseStartOptions(c.args, o, ui), kBadCommandLine);
        ASSERT_EQ(ui.boxes().size(), 1u);
        EXPECT_EQ(ui.boxes()[0].substr(0, c.box.size()), c.box);
    }
}

TEST(ParseStartOptions, RepeatsOfOtherOptionsOnlyWarnAndKeepTheFirstValue) {
    editor_testing::RecordingUi ui;
    StartOptions o;
    // These repeats still return 0. The boxes come as -Q, b.c, -S2.scr, not in command-line order.
    // The first script value is kept, but the file name ends as the later "b.c".
    ASSERT_EQ(parseStartOptions({"-s1.scr", "-S2.scr", "-q", "-Q", "a.c", "b.c"}, o, ui), 0);
    EXPECT_EQ(o.script, "1.scr");
    EXPECT_TRUE(o.hidden);
    EXPECT_EQ(o.fileName, "b.c");
    EXPECT_EQ(ui.boxes(), (std::vector<std::string>{
                              "Error duplicate invocation parameter | -Q",
                              "Error duplicate invocation parameter | b.c",
                              "Error duplicate invocation parameter | -S2.scr",
                          }));
}

// Kind 1 is "/X"; kind 2 covers "../X", "./X" and "C:/X"; kind 3 is a bare name; kind 0 covers a
// trailing slash, ".." and the empty name. Kind 0 resolves to "". The others join onto "/a/b",
// with "../" stepping up to "/a". "C:/X" is joined as it stands.
TEST(InstancePaths, NamesFromOutsideResolveAgainstTheBase) {
    struct Case {
        const char* name;
        int kind;
        const char* resolved;
    };
    const Case cases[] = {
        {"../X", 2, "/a/X"}, {"./X", 2, "/a/b/X"},     {"/X", 1, "/X"}, {"X", 3, "/a/b/X"},
        {"X/", 0, ""},       {"C:/X", 2, "/a/b/C:/X"}, {"..", 0, ""},   {"", 0, ""},
    };
    FileSession session;
    session.workingDirectory = "/a/b";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::classifyPath(c.name), c.kind);
        EXPECT_EQ(resolveName(session, c.name), c.resolved);
    }
}

} // namespace
