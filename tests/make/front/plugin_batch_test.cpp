// The build plug-in in batch mode, with the real compiler: its directives work, and the
// messages it found are written to standard error after the run.
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using testing_support::ProgramResult;
using testing_support::TempDir;

constexpr char kProject[] = "^defCompiler(cc);\n"
                            "^vars{ src = $_defpath; }\n"
                            "^filepath($src);\n"
                            "^build(main.o,\n"
                            " cc -c '$src/main.c' -o $[out] \"|| exit $?\"\n"
                            " , 0){ main.c; }\n";

// Builds main.c (which includes main.h) with anvil -B -E anvbuild -R.
ProgramResult buildMain(const TempDir& dir, const std::string& mainC) {
    dir.write("p q.mak", kProject);
    dir.write("main.h", "int twice(int x);\n");
    dir.write("main.c", "#include \"main.h\"\n" + mainC);
    return testing_support::runProgram(
        {ANVIL_PROGRAM, "-B", "-E", "anvbuild", "-R", dir.file("p q.mak")}, {}, dir.path());
}

TEST(AnvbuildBatch, ACompileErrorIsListedWithItsPlaceAndFailsTheRun) {
    TempDir dir;
    ProgramResult r = buildMain(dir, "int twice(int x) { return x * 2 }\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.exitCode, 255) << r.err; // the run failed, not the make
    EXPECT_NE(r.err.find("KEDGE link -> anvbuild RUNNING\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("#I >+>"), std::string::npos) << "main.h was found: " << r.err;
    // After the run's last status line, one message a line with its file, line and column.
    std::size_t end = r.err.find("END *****   -> exit(1)\n");
    ASSERT_NE(end, std::string::npos) << r.err;
    std::string listed = r.err.substr(end + 23);
    EXPECT_TRUE(std::regex_match(listed, std::regex(dir.file("main.c") +
                                                    ":2:[0-9]+: error: expected [^\n]*\n")))
        << listed;
    // The compiler's own output stays on standard output.
    EXPECT_NE(r.out.find("error: expected"), std::string::npos) << r.out;
}

// Both example make files build the example, with and without the plug-in, from a folder whose
// name has a blank (where a user's checkout or build folder may well be).
TEST(AnvbuildBatch, TheExamplesBuildInAFolderWithABlank) {
    TempDir dir;
    for (const char* makeFile : {"hello.mak", "build.mak"}) {
        SCOPED_TRACE(makeFile);
        const std::string folder = dir.file(std::string("out ") + makeFile);
        ASSERT_EQ(testing_support::runProgram({"/bin/mkdir", folder}).exitCode, 0);
        std::vector<std::string> args = {ANVIL_PROGRAM, "-B", "-R",
                                         std::string(HELLO_FOLDER) + "/" + makeFile};
        if (std::string(makeFile) == "build.mak")
            args.insert(args.begin() + 2, {"-E", "anvbuild"});
        ProgramResult r = testing_support::runProgram(args, {}, folder);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        ProgramResult hello = testing_support::runProgram({folder + "/release/hello", "a b"});
        EXPECT_NE(hello.out.find("\"a b\" has 2 words."), std::string::npos) << hello.out;
    }
}

TEST(AnvbuildBatch, ACleanBuildListsNothingAndSucceeds) {
    TempDir dir;
    ProgramResult r = buildMain(dir, "int twice(int x) { return x * 2; }\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(testing_support::fileExists(dir.file("main.o")));
    EXPECT_EQ(r.err.find(": error"), std::string::npos) << r.err;
}

// A plug-in asked for that is not there, is no library, or refuses to start: the box says what
// was tried, the work goes on without it, and the run does not end as a success.
TEST(AnvbuildBatch, APluginThatCannotBeUsedIsReportedAndTheRunFails) {
    TempDir dir;
    dir.write("p.mak", "^build(x); ^out{ \"@echo still here\"\n}");
    dir.write("libjunk.so", "not a library");
    const std::string folder = std::string(ANVIL_PROGRAM).substr(0, std::string(ANVIL_PROGRAM).rfind('/'));
    struct Case {
        std::string option;
        std::string said; // in the box line on standard error
    };
    const Case cases[] = {
        {"-Enosuch", "nosuch: The system cannot find the file specified. Looked for " + folder +
                         "/libnosuch.so, "},
        {"-E" + dir.file("gone/libx.so"), dir.file("gone/libx.so") +
                                               ": The system cannot find the file specified. "
                                               "Looked for " + dir.file("gone/libx.so") + ".\n"},
        {"-E" + dir.file("libjunk.so"), dir.file("libjunk.so")},
        {"-E" KEDGE_REFUSING_PLUGIN, "KEDGE link -> " KEDGE_REFUSING_PLUGIN " FAILED @ StartDLLThread\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ProgramResult r = testing_support::runProgram({ANVIL_PROGRAM, "-B", c.option, "-R",
                                                       dir.file("p.mak")}, {}, dir.path());
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("RUNNING"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "still here\n");
    }
}

} // namespace
