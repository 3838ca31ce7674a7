// Tests of the built anvil in batch mode: its streams, its exit status and SIGINT.
#include "make/make_engine.h"
#include "make/front/batch_front.h"
#include "platform/return_codes.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::ProgramResult;
using testing_support::TempDir;

ProgramResult anvil(std::vector<std::string> args, const std::string& workDir) {
    args.insert(args.begin(), ANVIL_PROGRAM);
    return testing_support::runProgram(args, {}, workDir);
}

// Each line here is refused by the command-line check, so the run ends with 87, writes nothing to
// standard output, and its standard error starts with "anvil: " (rfind at 0 is a starts-with
// test). The cases are a duplicate -T, since -t counts as the same flag, a third file, -I with no
// value, -B with no make file, and a repeated -T without -B.
TEST(AnvilBatch, BadCommandLinesEndWith87BeforeAnything) {
    TempDir dir;
    dir.write("p.mak", "^out{ echo x\n}");
    const std::vector<std::vector<std::string>> bad = {
        {"-B", "-T", "-t", "p.mak"}, {"-B", "p.mak", "v", "third"}, {"-B", "p.mak", "-I"}, {"-B"},
        {"-T", "-T", "p.mak"}, // no window is needed to refuse
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(testing::PrintToString(args));
        ProgramResult r = anvil(args, dir.path());
        EXPECT_EQ(r.exitCode, 87);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("anvil: ", 0), 0u) << r.err;
    }
}

// A make file that cannot be opened ends with 2. Its message is the file name followed by the
// platform's text for return code 2.
TEST(AnvilBatch, AMakeFileThatDoesNotLoadEndsWith2) {
    TempDir dir;
    ProgramResult r = anvil({"-B", "-R", "missing.mak"}, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "missing.mak: " + platform::returnCodeText(2) + "\n");
}

// A make file may come through a pipe ("<(cat p.mak)"); a FIFO nobody writes to is refused at
// once, as a device is.
TEST(AnvilBatch, APipeWithAWriterLoadsAndOneWithoutIsRefused) {
    TempDir dir;
    dir.write("p.mak", "^out{ echo piped\n}");
    // bash fills $0 with "bash", so "$1" is the anvil program, and <(cat p.mak) hands it a pipe
    // path whose writer is cat. In test mode the ^out command is only printed.
    ProgramResult piped = testing_support::runProgram(
        {"/bin/bash", "-c", "exec \"$1\" -B -T -R <(cat p.mak)", "bash", ANVIL_PROGRAM}, {},
        dir.path());
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, "echo piped\n");

    // A FIFO with no writer and /dev/null both fail the same way: the exit status stays 2 while
    // the message carries the text for code 5.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    for (const char* file : {"fifo", "/dev/null"}) {
        SCOPED_TRACE(file);
        ProgramResult r = anvil({"-B", "-R", file}, dir.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, std::string(file) + ": " + platform::returnCodeText(5) + "\n");
    }
}

TEST(AnvilBatch, ACurrentFolderThatCannotBeReadEndsWith2) {
    TempDir dir;
    dir.write("p.mak", "^out{ echo x\n}");
    std::string gone = dir.file("gone");
    // The shell enters "gone" and removes it before exec, so anvil starts in a current folder that
    // no longer exists. The make file is given by its absolute path so that reading it could still
    // succeed.
    ProgramResult r = testing_support::runProgram(
        {"/bin/sh", "-c", "mkdir \"$1\" && cd \"$1\" && rmdir \"$1\" && exec \"$2\" -B -R \"$3\"",
         "sh", gone, ANVIL_PROGRAM, dir.file("p.mak")});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "");
    // Refused before the make file is read (which would also end with 2).
    EXPECT_EQ(r.err.rfind("anvil: cannot read the current folder: ", 0), 0u) << r.err;
}

TEST(AnvilBatch, TestMakeWritesTheCommandsToStdoutAndTheStatusToStderr) {
    TempDir dir;
    dir.write("a.c", "x");
    dir.write("p.mak", "^vars{ cc = gcc; }\n"
                       "^workpath(.);\n"
                       "^make(a.o, $cc -c a.c\n, 0){ a.c; }\n"
                       "^out{ echo done\n}\n");
    ProgramResult r = anvil({"-B", "-T", "-R", "p.mak"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    // In test mode standard output holds the shell script that would run. It starts with a quoted
    // cd to the default path, then the ^make command with $cc expanded to gcc, then the ^out text.
    EXPECT_EQ(r.out, "cd '" + dir.path() + "' || exit 1\ngcc -c a.c\necho done\n");
    EXPECT_EQ(r.err, "Opening -> p.mak\n"
                     "DefaultPath -> " +
                         dir.path() +
                         "\n"
                         "Getting Vars...\n"
                         "START ***** -> MakeMake ** Test ->MAKE NONE **\n"
                         "Directory   -> " +
                         dir.path() +
                         "\n"
                         "Make        -> a.o      ...make\n");
    EXPECT_FALSE(testing_support::fileExists(dir.file("a.o"))) << "a test make runs nothing";

    // With no -R, -A or -X the file is only loaded and its vars read. Standard error stops after
    // "Getting Vars...".
    ProgramResult loadOnly = anvil({"-B", "p.mak"}, dir.path());
    EXPECT_EQ(loadOnly.exitCode, 0);
    EXPECT_EQ(loadOnly.out, "") << "nothing is made without -R, -A or -X";
    EXPECT_EQ(loadOnly.err,
              "Opening -> p.mak\nDefaultPath -> " + dir.path() + "\nGetting Vars...\n");
}

TEST(AnvilBatch, OptionsChooseTheKindOfMake) {
    TempDir dir;
    dir.write("p.mak", "^out{ true\n}");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"-R"}, "START ***** -> MakeMake ** MAKE UPDATE **\n"},
        {{"-A"}, "START ***** -> MakeMake ** MAKE ALL **\n"},
        {{"-X"}, "START ***** -> MakeMake ** MAKE UPDATE **\n"},
        {{"-t", "-a"}, "START ***** -> MakeMake ** Test ->MAKE NONE **\n"},
    };
    // Each case is taken by copy so its options can be extended with -b before and the make file
    // after. The lowercase -b is accepted as -B.
    for (auto [options, start] : cases) {
        SCOPED_TRACE(start);
        options.insert(options.begin(), "-b");
        options.push_back("p.mak");
        ProgramResult r = anvil(options, dir.path());
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.err.find(start), std::string::npos) << r.err;
    }
}

// The include file is read first, then the variables file, then the make file, and the first
// definition of a name is kept. So who comes from inc.mak, what comes from v.var, and the command
// is "echo include v".
TEST(AnvilBatch, IncludeAndVariablesFilesComeFirstAndWin) {
    TempDir dir;
    dir.write("inc.mak", "^vars{ who = include; }\n");
    dir.write("v.var", "^vars{ who = variables; what = v; }\n");
    dir.write("p.mak", "^vars{ who = make; what = m; }\n^out{ echo $who $what\n}");
    ProgramResult r = anvil({"-B", "-T", "-R", "-Iinc.mak", "p.mak", "v.var"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "echo include v\n");
    EXPECT_EQ(r.err.rfind("Include -> inc.mak\nVariables -> v.var\nOpening -> p.mak\n", 0), 0u)
        << r.err;
}

// A real run captures the command's standard error into anvil's standard output. The make's exit
// status 7 becomes anvil's exit status, and the last status line reports it.
TEST(AnvilBatch, ARunShowsBothStreamsAndEndsWithItsExitCode) {
    TempDir dir;
    dir.write("p.mak", "^out{ echo to-out\n echo to-err >&2\n exit 7\n}");
    ProgramResult r = anvil({"-B", "-R", "p.mak"}, dir.path());
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_NE(r.out.find("to-out\n"), std::string::npos);
    EXPECT_NE(r.out.find("to-err\n"), std::string::npos) << "standard error is captured too";
    const std::string end = "Starting Make Session...\nEND *****   -> exit(7)";
    ASSERT_GE(r.err.size(), end.size());
    EXPECT_EQ(r.err.substr(r.err.size() - end.size()), end)
        << "the status ends with the run's end line";

    dir.write("ok.mak", "^out{ echo fine\n}");
    // With -X the command is echoed before it runs, so the output is the command and then its
    // result.
    ProgramResult ok = anvil({"-B", "-X", "ok.mak"}, dir.path());
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.out, "echo fine\nfine\n");
}

// A stop ends with 255 and never reaches "Starting Make Session". Both an unknown variable in a
// command and an unterminated quote in ^vars cause one.
TEST(AnvilBatch, AStopEndsWith255) {
    TempDir dir;
    dir.write("make.mak", "^out{ echo $nothing\n}");
    dir.write("vars.mak", "^vars{ a = \"never closed; }");
    const std::pair<const char*, const char*> cases[] = {
        {"make.mak", "\nSTOP - variable not found-> $nothing"},
        {"vars.mak", "\nSTOP - "},
    };
    for (const auto& [file, stop] : cases) {
        SCOPED_TRACE(file);
        ProgramResult r = anvil({"-B", "-R", file}, dir.path());
        EXPECT_EQ(r.exitCode, 255);
        EXPECT_NE(r.err.find(stop), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Starting Make Session"), std::string::npos);
    }
}

// Folder names reach commands through the folder variables, which the user writes inside the
// command text: a name that the shell would act on stops the make, so it never runs anything.
TEST(AnvilBatch, NoFolderNameRunsWhatTheUserDidNotWrite) {
    // Every name would make a shell do something if pasted into a command unquoted: run a command,
    // redirect into X, or break a quote. Each name is tried with each way a folder variable
    // reaches a command, 50 runs in all.
    const std::string names[] = {"run `touch X`;touch Y", "a$(touch X)b", "a\"$(touch X)\"b",
                                 "a;touch X;b",           "a'b",          "a\ntouch X\nb",
                                 "a&touch X&b",           "a|touch X",    "a>X",
                                 "a\\b"};
    const std::string uses[] = {
        "^out{ echo $_runpath\n}",
        "^out{ echo '$_defpath'\n}",
        "^vars{ here = $_here; } ^out{ echo $here\n}",
        "^run(r, echo $[here]\n){ }",
        "^fileop(out, cp $[src] $[out]\n, 1){ p.mak; }",
    };
    for (const std::string& name : names) {
        for (const std::string& use : uses) {
            SCOPED_TRACE(testing::PrintToString(name) + " " + use);
            // A fresh TempDir for each pair keeps an X or Y left by one run from failing another.
            TempDir dir;
            std::string folder = dir.file(name);
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            dir.write(name + "/p.mak", use);
            // The run starts inside the odd-named folder, so the run path, the default path and
            // $_here all carry its name.
            ProgramResult r = anvil({"-B", "-R", folder + "/p.mak"}, folder);
            EXPECT_EQ(r.exitCode, 255);
            EXPECT_NE(r.err.find("\nSTOP - folder name unsafe in a command-> "),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(r.err.find("Starting Make Session"), std::string::npos);
            // The whole temp tree is searched, since a command that escaped would create X or Y in
            // whichever folder it ran in.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
                std::string file = entry.path().filename().string();
                EXPECT_TRUE(file != "X" && file != "Y") << entry.path();
            }
        }
    }
    // Blanks are allowed; the command text quotes them.
    TempDir dir;
    // A blank alone is not refused. Inside single quotes both touches create their files in the
    // folder.
    std::string folder = dir.file("my dir");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    dir.write("my dir/p.mak", "^out{ touch '$_runpath/made' '$_defpath/too'\n}");
    ProgramResult r = anvil({"-B", "-R", folder + "/p.mak"}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(testing_support::fileExists(folder + "/made"));
    EXPECT_TRUE(testing_support::fileExists(folder + "/too"));
}

// anvil -B loads no window library, with the build plug-in too: the maps of the running
// program, read by its own run.
TEST(AnvilBatch, LoadsNoQtLibrary) {
    TempDir dir;
    // The command reads /proc/$PPID/maps, the memory map of the process that started its shell.
    // The check for libc.so confirms the map was really read.
    dir.write("p.mak", "^out{ \"@cat /proc/$PPID/maps\"\n}");
    for (bool plugin : {false, true}) {
        SCOPED_TRACE(plugin ? "with -E anvbuild" : "without a plug-in");
        std::vector<std::string> args = {"-B", "-R", "p.mak"};
        // The plug-in name is attached to -E, which is the same as passing it as a separate word.
        if (plugin) args.insert(args.begin(), "-Eanvbuild");
        ProgramResult r = anvil(args, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("libc.so"), std::string::npos) << "the maps of the running anvil";
        EXPECT_EQ(r.out.find("libanvbuild.so") != std::string::npos, plugin) << r.out;
        EXPECT_EQ(r.out.find("libQt"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("libGL"), std::string::npos) << r.out;
    }
}

// Window mode is the window program, started in anvil's place (here on the offscreen
// platform): -X makes, and the window closes after the successful run.
TEST(AnvilProgram, WindowModeStartsTheWindowProgram) {
    TempDir dir;
    dir.write("p.mak", "^out{ touch made\n}");
    // Without -B, -X runs the make through the window program. The file it creates shows the make
    // ran, and exit 0 shows the window closed after it.
    ProgramResult r = anvil({"-X", "p.mak"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(testing_support::fileExists(dir.file("made")));

    // env -u removes all three display variables, so no display can be found and anvil ends with 1
    // and a hint to use -B.
    ProgramResult noDisplay = testing_support::runProgram(
        {"/usr/bin/env", "-u", "QT_QPA_PLATFORM", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
         ANVIL_PROGRAM, "p.mak"},
        {}, dir.path());
    EXPECT_EQ(noDisplay.exitCode, 1);
    EXPECT_EQ(noDisplay.err, "anvil: there is no display; use -B to work without a window\n");
}

// When standard output and standard error are one file or pipe ("2>&1" in a log), the status
// lines and the results stay in the order they happened, gathered or not.
TEST(AnvilBatch, BothStreamsIntoOnePipeKeepTheirOrder) {
    TempDir dir;
    // Both ^make commands are test-only lines. stop.mak prints one ^out command before the second
    // ^out stops on an unknown variable.
    dir.write("test.mak", "^make(a.o, cc -c a.c\n, 1){ }\n^make(b.o, cc -c b.c\n, 1){ }\n");
    dir.write("run.mak", "^out{ echo one\n}");
    dir.write("stop.mak", "^out{ echo before\n}\n^out{ echo $nothing\n}");
    const std::string start = "DefaultPath -> " + dir.path() + "\n";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-T", "test.mak"},
         "Opening -> test.mak\n" + start +
             "START ***** -> MakeMake ** Test ->MAKE NONE **\n"
             "Make        -> a.occ -c a.c\n      ...make\n"
             "Make        -> b.occ -c b.c\n      ...make\n"},
        {{"run.mak"}, "Opening -> run.mak\n" + start +
                          "START ***** -> MakeMake ** MAKE UPDATE **\n"
                          "Starting Make Session...\necho one\none\nEND *****   -> exit(0)"},
        {{"-T", "stop.mak"}, "Opening -> stop.mak\n" + start +
                                 "START ***** -> MakeMake ** Test ->MAKE NONE **\n"
                                 "echo before\n\nSTOP - variable not found-> $nothing\x19}\n"},
    };
    for (const auto& [options, merged] : cases) {
        SCOPED_TRACE(options.back());
        // sh sets $0 to the anvil program and "$@" to the case's options. 2>&1 joins both streams
        // into the one pipe read as out, so err must stay empty. -R is always passed; with -T the
        // make is still a test.
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" -B -R \"$@\" 2>&1",
                                         ANVIL_PROGRAM};
        argv.insert(argv.end(), options.begin(), options.end());
        ProgramResult r = testing_support::runProgram(argv, {}, dir.path());
        EXPECT_EQ(r.out, merged);
        EXPECT_EQ(r.err, "");
    }
}

// In batch mode a ^msg box is written to standard error as "title: text" and answered with its
// first button, so the pass goes on to the ^out.
TEST(AnvilBatch, BoxesGoToStderrAndTakeTheFirstButton) {
    TempDir dir;
    dir.write("p.mak", "^msg(Notice, all is well, 1);\n^out{ echo after\n}");
    ProgramResult r = anvil({"-B", "-T", "-R", "p.mak"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("Notice: all is well\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "echo after\n") << "the pass went on after the box";
}

// Holds the last text reported to the plug-in. Each report replaces it, so after each make it
// holds that make's Results text.
std::string handedToPlugin;
// Stands in for the plug-in's report function. It copies the text at call time using the
// descriptor's pointer and length.
extern "C" void recordErrorReport(uintptr_t, KedgeShareDescriptor* output, int32_t) {
    handedToPlugin.assign(output->text, output->length);
}
// The plug-in's offer function: it returns 0 for every request.
extern "C" int32_t offerNothing(KedgeHostServices*, const char*, int32_t) {
    return 0;
}

// A plug-in's error report copies the Results text, in batch mode as in the window.
TEST(AnvilBatchWindow, KeepsTheResultsTextForThePlugin) {
    TempDir dir;
    // Both BatchWindow streams go to /dev/null, so the test looks only at the Results text.
    // O_CLOEXEC keeps the descriptor out of the commands the make runs.
    int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);
    anvil::BatchWindow window(devNull, devNull);
    anvil::EngineConfig config;
    // 1u << 20 is 1,048,576.
    config.areaSize = 1u << 20;
    config.commandFile = dir.file("ANVK.sh");
    anvil::MakeEngine engine(window, config);
    engine.linkPlugin({&offerNothing, &recordErrorReport, 0});
    dir.write("p.mak", "^out{ echo one\n echo two\n}");
    // The order is load, then getvars, then make. An update make runs the commands, so the text
    // holds each command followed by its output.
    ASSERT_TRUE(engine.loadProject(dir.file("p.mak")));
    engine.getvars();
    engine.make(anvil::MakeMode::Update);
    EXPECT_EQ(handedToPlugin, "echo one\none\necho two\ntwo\n");
    EXPECT_EQ(window.resultsText(), handedToPlugin);
    // A test make only lists the commands, and the text it reports replaces the previous make's.
    engine.make(anvil::MakeMode::Test);
    EXPECT_EQ(handedToPlugin, "echo one\necho two\n") << "each make starts a new Results text";
    ::close(devNull);
}

TEST(AnvilBatch, SigintStopsARunAsEscDoes) {
    TempDir dir;
    dir.write("p.mak", "^out{ echo started\n sleep 30\n echo never\n}");
    double seconds = 0;
    // The helper sends SIGINT once "started\n" appears on standard output and fills seconds. A
    // value below 10 shows the 30-second sleep was not waited out.
    ProgramResult r = testing_support::interruptWhenSeen({ANVIL_PROGRAM, "-B", "-R", "p.mak"},
                                                         dir.path(), "started\n", &seconds);
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_GE(seconds, 0) << "the run started";
    EXPECT_LT(seconds, 10) << "the session was stopped, not waited for";
    // SIGINT is reported with the same interrupt line as Esc, and the run ends with 255.
    EXPECT_NE(r.err.find("Interrupt-> user pressed ESC\n"), std::string::npos) << r.err;
}

} // namespace
