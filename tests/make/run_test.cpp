// Make runs for real: the command file, the shell on it, captured streams, exit codes, stopping.
#include "engine_fixture.h"
#include "wait.h"

#include "make/stop_text.h"
#include "platform/exit_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using anvil::MakeMode;
using make_testing::EngineTest;
using testing_support::readFile;

class RunTest : public EngineTest {
protected:
    std::string commandFile() const { return config().commandFile; }
};

TEST_F(RunTest, RunCapturesBothStreamsAndReportsANonZeroExit) {
    load("^out{ echo to-out\n echo to-err >&2\n exit 3\n}");
    ASSERT_TRUE(engine->make(MakeMode::Update));
    struct stat st {};
    ASSERT_EQ(::stat(commandFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Each line is shown as the shell comes to it, before what it prints.
    EXPECT_EQ(window.results(), "echo to-out\nto-out\necho to-err >&2\nto-err\nexit 3\n");
    EXPECT_EQ(window.status(), "START ***** -> MakeMake ** MAKE UPDATE **\n"
                               "Starting Make Session...\n"
                               "END *****   -> exit(3)");
    EXPECT_EQ(window.alarms, std::vector<anvil::Alarm>{anvil::Alarm::Error});
    EXPECT_EQ(engine->lastExitCode(), 3);
    EXPECT_EQ(window.runsStarted, 1);
    EXPECT_EQ(window.runsEnded, 1);
    EXPECT_EQ(window.restores, 1); // a failed run brings a minimized window back
    EXPECT_FALSE(engine->busy());
}

// A run shows each line of the command file as the shell comes to it (multi-line constructs
// as they are read, before what they print), except the engine's cd lines and the lines the
// user starts with "@", which run without it. A test make shows the lines as written.
TEST_F(RunTest, RunShowsEachLineAsTheShellComesToIt) {
    load("^out{ echo one\n}\n"
         "^workpath(.);\n"
         "^out{ @echo quiet\n"
         "      \"for i in 1 2; do\"\n"
         "      \"echo $i\"\n"
         "      done\n"
         "      cat <<X\n"
         "      doc\n"
         "      X\n"
         "      @echo also quiet\n"
         "      echo two \\\n"
         "      and three\n"
         "      false\n"
         "}");
    const std::string lines = "for i in 1 2; do\necho $i\ndone\n";
    EXPECT_EQ(testMake(), "echo one\ncd '" + dir.path() + "' || exit 1\n@echo quiet\n" + lines +
                              "cat <<X\ndoc\nX\n@echo also quiet\necho two \\\nand three\n"
                              "false\n");
    window.reset();
    engine->make(MakeMode::Update);
    EXPECT_EQ(window.results(), "echo one\none\nquiet\n" + lines +
                                    "1\n2\ncat <<X\ndoc\nX\ndoc\nalso quiet\n"
                                    "echo two \\\nand three\ntwo and three\nfalse\n");
    EXPECT_EQ(engine->lastExitCode(), 1) << "the command file's status is its last command's";
    EXPECT_NE(window.status().find("END *****   -> exit(1)"), std::string::npos);
    // The user's lines stand in the command file as written, less the "@".
    std::string file = readFile(commandFile());
    for (const char* line : {"\necho one\n", "\necho quiet\n", "\necho $i\n", "\nfalse\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line;
    EXPECT_EQ(file.find("@"), std::string::npos);
}

TEST_F(RunTest, TestMakeShowsTheLinesThatMakeThenRuns) {
    file("a.c", 2000);
    load("^make(a.o, echo cc a.c\n, 0){ a.c; }");
    EXPECT_EQ(testMake(), "echo cc a.c\n");
    EXPECT_EQ(window.runsStarted, 0);
    EXPECT_FALSE(testing_support::fileExists(commandFile()));
    window.reset();
    engine->make(MakeMode::Update);
    EXPECT_EQ(window.results(), "echo cc a.c\ncc a.c\n");
    EXPECT_EQ(window.alarms, std::vector<anvil::Alarm>{anvil::Alarm::Note});
    EXPECT_EQ(window.restores, 0);
}

TEST_F(RunTest, MakeAllRunsEverythingAndToleratesMissingDependencies) {
    file("app", 3000);
    file("a.c", 1000);
    load("^make(app, echo built $[all]\n, 0){ a.c; missing.c; }");
    engine->make(MakeMode::All);
    EXPECT_EQ(window.results(), "echo built a.c missing.c\nbuilt a.c missing.c\n");
    EXPECT_EQ(window.status().substr(0, 40), "START ***** -> MakeMake ** MAKE ALL **\nM");
    EXPECT_NE(window.status().find("END *****   -> exit(0)"), std::string::npos);
}

TEST_F(RunTest, StopLeavesTheLinesWrittenSoFarAndStartsNoRun) {
    load("^out{ echo one\n} ^make(t, echo two\n, 1){ missing.c; } ^out{ echo three\n}");
    engine->make(MakeMode::Update);
    std::string written = readFile(commandFile());
    EXPECT_NE(written.find("\necho one\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("two"), std::string::npos) << written;
    EXPECT_EQ(window.runsStarted, 0);
    EXPECT_EQ(window.status().find("Starting Make Session"), std::string::npos);
    EXPECT_EQ(window.restores, 1); // the abort brings a minimized window back
}

TEST_F(RunTest, FailedWorkpathEndsTheRunBeforeLaterCommands) {
    file("marker", 1000);
    load("^workpath(gone); ^out{ rm -f '" + dir.file("marker") + "'\n}");
    engine->make(MakeMode::Update);
    EXPECT_TRUE(testing_support::fileExists(dir.file("marker")));
    EXPECT_EQ(engine->lastExitCode(), 1);
}

TEST_F(RunTest, UpToDateProjectStillRunsItsCdLines) {
    file("a.c", 1000);
    file("a.o", 2000);
    load("^workpath(.); ^make(a.o, echo never\n, 0){ a.c; }");
    engine->make(MakeMode::Update);
    EXPECT_EQ(readFile(commandFile()), "cd '" + dir.path() + "' || exit 1\n");
    EXPECT_NE(window.status().find("END *****   -> exit(0)"), std::string::npos);
}

TEST_F(RunTest, CaptureSelectionPicksTheStreams) {
    load("^out{ echo out\n echo err >&2\n}");
    const std::pair<int, const char*> cases[] = {
        {0, "echo out\nout\necho err >&2\nerr\n"},
        {1, "out\n"}, // the lines are shown on standard error
        {2, "echo out\necho err >&2\nerr\n"},
        {7, "echo out\nout\necho err >&2\nerr\n"}};
    for (auto [selection, output] : cases) {
        SCOPED_TRACE(selection);
        engine->setCaptureSelection(selection);
        window.reset();
        engine->make(MakeMode::Update);
        EXPECT_EQ(window.results(), output);
    }
}

TEST_F(RunTest, InterruptStopsTheRunningSession) {
    load("^out{ echo started\n sleep 30\n echo never\n}");
    std::thread worker([&] { engine->make(MakeMode::Update); });
    // The run has come to the command that never ends.
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return window.results().find("sleep 30\n") != std::string::npos; }));
    engine->interrupt();
    worker.join();
    EXPECT_EQ(window.results(), "echo started\nstarted\nsleep 30\n");
    EXPECT_NE(window.status().find("Interrupt-> user pressed ESC\n"), std::string::npos);
    EXPECT_NE(window.status().find("END *****   -> exit(143)"), std::string::npos);
    EXPECT_TRUE(engine->aborted());
    EXPECT_EQ(window.restores, 1);
}

TEST(RunFailures, CommandFileThatCannotBeCreatedStopsWithoutARun) {
    testing_support::TempDir dir;
    make_testing::RecorderWindow window;
    anvil::EngineConfig config;
    config.areaSize = 1 << 20;
    config.commandFile = dir.file("taken");
    ASSERT_EQ(::mkdir(config.commandFile.c_str(), 0700), 0); // something else holds the name
    anvil::MakeEngine engine(window, config);
    engine.loadText("^out{ echo x\n}", dir.file("p.mak"));
    engine.getvars();
    window.reset();
    engine.make(MakeMode::Update);
    // The STOP line shows as much of the file's name as its context holds, however long the
    // temporary folder's name is.
    const std::string context = config.commandFile + " - Access is denied.";
    EXPECT_EQ(window.status(), "START ***** -> MakeMake ** MAKE UPDATE **\n" +
                                   anvil::stopText("Cannot create command file", context.c_str()));
    EXPECT_EQ(window.runsStarted, 0);
    EXPECT_EQ(window.results(), "");
}

TEST_F(RunTest, CommandFileThatCannotBeWrittenStopsWithoutARun) {
    load("^out{ echo " + std::string(100000, 'x') + "\n}");
    // Files may not grow beyond 1 KB for a moment: the command file cannot be written whole.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    engine->make(MakeMode::Update);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    // The STOP line names the file (as much of it as the line's context holds).
    std::string stop = anvil::stopText("Cannot write command file", commandFile().c_str());
    stop.pop_back();
    EXPECT_NE(window.status().find(stop), std::string::npos) << window.status();
    EXPECT_EQ(window.runsStarted, 0);
}

TEST_F(RunTest, ExitAfterMakeClosesOnlyAfterSuccess) {
    anvil::RunOptions options;
    options.autoMake = true;
    options.exitAfterMake = true;
    engine->setOptions(options);
    load("^out{ exit 4\n}"); // the variables pass starts the make by itself
    EXPECT_EQ(window.closes, 0);
    EXPECT_EQ(window.restores, 1);
    EXPECT_FALSE(engine->options().autoMake);

    engine->setOptions(options);
    load("^out{ true\n}");
    EXPECT_EQ(window.closes, 1);
    EXPECT_FALSE(engine->options().exitAfterMake);
}

TEST_F(RunTest, AutomaticTestMakeRunsNothing) {
    anvil::RunOptions options;
    options.autoMake = true;
    options.testMode = true;
    engine->setOptions(options);
    load("^out{ echo generated\n}", false);
    EXPECT_EQ(window.results(), "echo generated\n");
    EXPECT_EQ(window.runsStarted, 0);
}

TEST_F(RunTest, CommandFileGoesAtExit) {
    load("^out{ true\n}");
    engine->make(MakeMode::Update);
    ASSERT_TRUE(testing_support::fileExists(commandFile()));
    platform::runExitList();
    EXPECT_FALSE(testing_support::fileExists(commandFile()));

    engine->make(MakeMode::Update);
    ASSERT_TRUE(testing_support::fileExists(commandFile()));
    engine.reset();
    EXPECT_FALSE(testing_support::fileExists(commandFile()));
}

} // namespace
