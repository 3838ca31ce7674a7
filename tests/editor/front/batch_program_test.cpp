// The built quillet in batch mode (-B), run as a user runs it: the boxes on standard error, the
// exit status, the file it leaves behind, SIGINT, awkward names and files, and no Qt library.
#include "fault_injection.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/return_codes.h"
#include "platform/safe_write.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing_support::fileExists;
using testing_support::ProgramResult;
using testing_support::readFile;
using testing_support::TempDir;

// The system's text for a return code, as a system error box shows it.
std::string rcText(platform::ReturnCode code) {
    return "rc = " + std::to_string(code) + " " + platform::returnCodeText(code);
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// One run in a folder of its own: the start-up script path is <folder>/scripts/main.scr (given
// with -@), the file edited <folder>/file.txt; the program runs in <folder>.
struct Scenario {
    const char* what;
    std::string script;                       // main.scr
    std::optional<std::string> input;         // file.txt before the run; absent: no such file
    std::map<std::string, std::string> files; // more files, relative to the folder
    std::vector<std::string> options;         // between -@ and the file name
    std::optional<std::string> output;        // file.txt after the run; absent: no such file
    std::string boxes;                        // standard error; $FILE, $DIR replaced
    int exitCode;
};

ProgramResult quillet(const std::vector<std::string>& args, const std::string& workDir) {
    std::vector<std::string> argv = {QUILLET_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing_support::runProgram(argv, {}, workDir);
}

TEST(QuilletBatch, Scenarios) {
    const std::string text = "first line\nsecond line\n";
    const std::vector<Scenario> scenarios = {
        {"boxes are lines on stderr, answered with their first button",
         "if(ok_box(\"Note\", \"first box\", information)) { ins(\"ok \", 1); }\n"
         "if(cancel_box(\"Ask\", \"go on?\", query)) { ins(\"cancelled \", 1); }\n"
         "file(save, \"\");\n",
         text,
         {},
         {},
         "ok " + text,
         "Note: first box\nAsk: go on?\n",
         0},
        {"the save question at the end is answered No",
         "ins(\"changed \", 1);\n",
         text,
         {},
         {},
         text,
         "File not saved, save now ?: $FILE\n",
         0},
        {"a save question while the script runs takes its first button, Yes",
         "ins(\"changed \", 1);\nfile(new, \"\");\nins(\"not kept\", 1);\n",
         text,
         {},
         {},
         "changed " + text,
         "File not saved, save now ?: $FILE\nFile not saved, save now ?: UNTITLED\n",
         0},
        {"a dialog box is a line on stderr and ends with its first button",
         "dlgbox(\"Pick\", 100, yesno) { control(1, static, \"s\") { ins(\"static \", 1); } }\n"
         "ins(strf(\"%d \", dlgexit), 1);\nfile(save, \"\");\n",
         text,
         {},
         {},
         "static 6 " + text,
         "Pick: dialog\n",
         0},
        {"a file that does not exist is not created by the end",
         "ins(\"new\", 1);\n",
         std::nullopt,
         {},
         {},
         std::nullopt,
         "File not saved, save now ?: $FILE\n",
         0},
        {"a file that does not exist is created by a save",
         "ins(\"new\\n\", 1);\nfile(save, \"\");\n",
         std::nullopt,
         {},
         {},
         "new\n",
         "",
         0},
        {"a script error ends the run and the program with 1",
         "ins(\"saved \", 1);\nfile(save, \"\");\n"
         "if(1) { insert(\"never\", 1); }\nins(\"not reached \", 1);\n",
         text,
         {},
         {},
         "saved " + text,
         "command not found: insert(\"never\", 1)\n",
         1},
        {"a system error box ends the run and the program with 1",
         "file(open_ql, \"no such file\");\nins(\"not reached \", 1);\n",
         text,
         {},
         {},
         text,
         "no such file: " + rcText(2) + "\n",
         1},
        {"exec runs the next script once the run has ended",
         "ins(\"first \", 1);\nexec(\"second.scr\");\nins(\"not reached \", 1);\n",
         text,
         {{"scripts/second.scr", "exec(\"third.scr\");\n"},
          {"scripts/third.scr", "ins(\"third \", 1);\nfile(save, \"\");\n"}},
         {},
         "first third " + text,
         "",
         0},
        {"-S runs its script instead, found in the script folder",
         "ins(\"start-up script \", 1);\nfile(save, \"\");\n",
         text,
         {{"scripts/sub/other.scr", "ins(\"other \", 1);\nfile(save, \"\");\n"}},
         {"-Ssub/other.scr"},
         "other " + text,
         "",
         0},
        {"-S with ../ leaves the script folder by one level",
         "",
         text,
         {{"up.scr", "ins(\"up \", 1);\nfile(save, \"\");\n"}},
         {"-S../up.scr"},
         "up " + text,
         "",
         0},
        {"-S naming no script shows the system error",
         "ins(\"start-up script \", 1);\nfile(save, \"\");\n",
         text,
         {},
         {"-Smissing.scr"},
         text,
         "$DIR/scripts/missing.scr: " + rcText(2) + "\n",
         1},
        {"a repeated -S is a notice, not a failure: the first one runs",
         "",
         text,
         {{"scripts/a.scr", "ins(\"a \", 1);\nfile(save, \"\");\n"},
          {"scripts/b.scr", "ins(\"b \", 1);\nfile(save, \"\");\n"}},
         {"-Sa.scr", "-Sb.scr"},
         "a " + text,
         "Error duplicate invocation parameter: -Sb.scr\n",
         0},
        {"-G places the cursor before the script runs",
         "ins(\"here \", 1);\nfile(save, \"\");\n",
         text,
         {},
         {"-G2,7"},
         "first line\nsecond here line\n",
         "",
         0},
        {"an empty script on an empty file", "", "", {}, {}, "", "", 0},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        TempDir dir;
        fs::create_directories(dir.file("scripts"));
        dir.write("scripts/main.scr", s.script);
        for (const auto& [name, bytes] : s.files) {
            fs::create_directories(fs::path(dir.file(name)).parent_path());
            dir.write(name, bytes);
        }
        if (s.input) dir.write("file.txt", *s.input);
        std::vector<std::string> args = {"-B", "-@" + dir.file("scripts/main.scr")};
        args.insert(args.end(), s.options.begin(), s.options.end());
        args.push_back("file.txt");
        ProgramResult r = quillet(args, dir.path());
        EXPECT_EQ(r.exitCode, s.exitCode);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, replaceAll(replaceAll(s.boxes, "$FILE", dir.file("file.txt")), "$DIR",
                                    dir.path()));
        if (s.output) {
            EXPECT_EQ(readFile(dir.file("file.txt")), *s.output);
        } else {
            EXPECT_FALSE(fileExists(dir.file("file.txt")));
        }
    }
}

// The start-up script path: one that names no file is passed over without a box (a new user
// has none), unless -@ named it for this run; without -@ the default in the configuration
// folder runs when it exists.
TEST(QuilletBatch, AStartUpScriptThatIsMissingRunsNothingUnlessNamed) {
    TempDir dir;
    dir.write("file.txt", "text\n");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const std::string defaultScript = std::string(config) + "/quillet/MAIN.SCR";
    fs::remove(defaultScript);

    ProgramResult r = quillet({"-B", "file.txt"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");

    r = quillet({"-B", "-@" + dir.file("none.scr"), "file.txt"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, dir.file("none.scr") + ": " + rcText(2) + "\n");

    fs::create_directories(fs::path(defaultScript).parent_path());
    std::ofstream(defaultScript, std::ios::binary) << "ins(\"default \", 1);\nfile(save, \"\");\n";
    r = quillet({"-B", "file.txt"}, dir.path());
    fs::remove(defaultScript);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir.file("file.txt")), "default text\n");
}

// A batch run on a fresh profile reads the default settings and writes no profile: neither
// quillet.ini nor the user profile comes into being.
TEST(QuilletBatch, AFreshProfileStaysUnwritten) {
    TempDir dir;
    dir.write("file.txt", "text\n");
    dir.write("main.scr", "ins(\"x\", 1);\nfile(save, \"\");\n");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const fs::path profiles[] = {fs::path(config) / "quillet" / "quillet.ini",
                                 fs::path(config) / "westholm" / "user.ini"};
    for (const fs::path& p : profiles)
        fs::remove(p);

    ProgramResult r = quillet({"-B", "-@" + dir.file("main.scr"), "file.txt"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("file.txt")), "xtext\n");
    for (const fs::path& p : profiles)
        EXPECT_FALSE(fs::exists(p)) << p;
}

// -L arms the trace log for the start-up run: script.log in the script folder tells each
// statement; without -L there is no log.
TEST(QuilletBatch, MinusLWritesTheTraceLogOfTheRun) {
    for (bool traced : {false, true}) {
        SCOPED_TRACE(traced ? "-L" : "no -L");
        TempDir dir;
        fs::create_directories(dir.file("scripts"));
        dir.write("scripts/main.scr", "ins(\"x\", 1);\n");
        std::vector<std::string> args = {"-B", "-@" + dir.file("scripts/main.scr")};
        if (traced) args.push_back("-L");
        ProgramResult r = quillet(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string log = dir.file("scripts/script.log");
        ASSERT_EQ(fileExists(log), traced);
        if (traced) {
            EXPECT_NE(readFile(log).find("ins(\"x\", 1)\n"), std::string::npos) << readFile(log);
        }
    }
}

// A bad command line ends with 87 before the script runs (it would make a file).
TEST(QuilletBatch, BadCommandLinesEndWith87) {
    TempDir dir;
    dir.write("main.scr", "ins(\"x\", 1);\nfile(save, \"\");\n");
    const std::string script = "-@" + dir.file("main.scr");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-B", "-b"}, "Error duplicate invocation parameter: -b\n"},
        {{"-B", "-"}, "-: " + rcText(87) + "\n"},
        {{"-B", "-L", "-l"}, "Error duplicate invocation parameter: -l\n"},
        {{"-B", "-Gnear"}, "-Gnear: " + rcText(87) + "\n"},
        {{"-B", "-Wabc"}, "-Wabc: " + rcText(87) + "\n"},
        {{"-B", "-W12"}, "quillet: -W links to a window, and batch mode (-B) has none\n"},
    };
    for (const auto& [options, message] : cases) {
        SCOPED_TRACE(testing::PrintToString(options));
        std::vector<std::string> args = options;
        args.push_back(script);
        args.push_back("made.txt");
        ProgramResult r = quillet(args, dir.path());
        EXPECT_EQ(r.exitCode, 87);
        EXPECT_EQ(r.err, message);
        EXPECT_FALSE(fileExists(dir.file("made.txt")));
    }
}

// SIGINT holds Escape down: a script that loops for ever, or waits in its last statement, ends
// with the interruption box, and the program ends after it as after any run, saving nothing.
TEST(QuilletBatch, SigintInterruptsAScriptThatLoopsOrWaits) {
    TempDir dir;
    dir.write("file.txt", "kept\n");
    // The box names the statement or the loop that saw Escape: either, as the timing falls.
    const std::pair<const char*, std::vector<std::string>> loops[] = {
        {"while(1) { nul(); }\n",
         {"script interrupted by user: while(1)\n", "script interrupted by user: nul()\n"}},
        {"ins(\"lost\", 1);\nwhile(1) { sleep(1000); }\n", {}},
        // The last statement saw Escape: the run still ends with the box.
        {"sleep(60000);\n", {"script interrupted by user: sleep(60000)\n"}},
    };
    for (const auto& [loop, boxes] : loops) {
        SCOPED_TRACE(loop);
        dir.write("main.scr", std::string("ok_box(\"started\", \"loop\", noicon);\n") + loop);
        double seconds = -1;
        ProgramResult r = testing_support::interruptWhenSeen(
            {QUILLET_PROGRAM, "-B", "-@" + dir.file("main.scr"), "file.txt"}, dir.path(),
            "started: loop\n", &seconds);
        EXPECT_GE(seconds, 0) << "the script started";
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.err.rfind("started: loop\nscript interrupted by user: ", 0), 0u) << r.err;
        if (!boxes.empty()) {
            const std::size_t at = r.err.find("script interrupted by user: ");
            const std::string last = at == std::string::npos ? r.err : r.err.substr(at);
            EXPECT_TRUE(std::find(boxes.begin(), boxes.end(), last) != boxes.end()) << r.err;
        }
        EXPECT_EQ(readFile(dir.file("file.txt")), "kept\n");
    }
}

// Names reach the program as they are: blanks, quotes, dollars and backticks in the file's
// and the script folder's names run nothing and find the right files.
TEST(QuilletBatch, NamesWithShellCharactersAreJustNames) {
    TempDir dir;
    const std::string folder = "scripts $HOME `touch X` \"q\" 'a'";
    const std::string file = "my $(touch Y) `touch Z` \"f\" 'g'.txt";
    fs::create_directories(dir.file(folder));
    dir.write(folder + "/main.scr", "exec(\"next script.scr\");\n");
    dir.write(folder + "/next script.scr", "ins(\"done \", 1);\nfile(save, \"\");\n");
    dir.write(file, "text\n");
    ProgramResult r = quillet({"-B", "-@" + dir.file(folder + "/main.scr"), file}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir.file(file)), "done text\n");
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name != "X" && name != "Y" && name != "Z") << entry.path();
    }
}

// A FIFO nobody writes to is refused as the file to edit (it would block the load); the run
// goes on with an unnamed text and ends.
TEST(QuilletBatch, AFifoAsTheFileIsRefusedWithoutWaiting) {
    TempDir dir;
    dir.write("main.scr", "ins(\"ran\", 1);\n");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ProgramResult r = quillet({"-B", "-@" + dir.file("main.scr"), "fifo"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind(dir.file("fifo") + ": " + rcText(5) + "\n", 0), 0u) << r.err;
}

// Started with its standard streams closed, the program still writes its boxes nowhere but
// there: not into a file or pipe of its own that took their numbers (the signal watcher's pipe
// would take a box for SIGINT and end the script).
TEST(QuilletBatch, ClosedStandardStreamsTakeNoBoxes) {
    TempDir dir;
    dir.write("file.txt", "text\n");
    dir.write("main.scr",
              "ok_box(\"box\", \"shown\", noicon);\n"
              "set(i, 0);\nwhile(i < 100000) { inc(i); }\n"
              "ins(\"saved \", 1);\nfile(save, \"\");\nok_box(\"box\", \"again\", noicon);\n");
    for (const char* closing : {"<&- >&- 2>&-", ">&- 2>&-", "2>&-"}) {
        SCOPED_TRACE(closing);
        dir.write("file.txt", "text\n");
        ProgramResult r = testing_support::runProgram(
            {"/bin/sh", "-c", std::string("exec \"$0\" -B -@main.scr file.txt ") + closing,
             QUILLET_PROGRAM},
            {}, dir.path());
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(readFile(dir.file("file.txt")), "saved text\n");
    }
}

// A large file is loaded, edited at its end and saved whole.
TEST(QuilletBatch, ALargeFileIsEditedAndSavedWhole) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "line " + std::to_string(i) + " of a text of some size\n";
    dir.write("big.txt", text);
    dir.write("main.scr", "abs(file);\nins(\"the end\\n\", 1);\nfile(save, \"\");\n");
    ProgramResult r = quillet({"-B", "-@" + dir.file("main.scr"), "big.txt"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string saved = readFile(dir.file("big.txt"));
    EXPECT_EQ(saved.size(), text.size() + 8);
    EXPECT_TRUE(saved == text + "the end\n") << "the text changed elsewhere";
}

// With share locking on, a second copy finds the file held by the first (here the test holds it
// as the editor does): it says so, opens it read-only, and refuses to save over it.
TEST(QuilletBatch, AFileAnotherCopyHoldsOpensReadOnly) {
    TempDir dir;
    const std::string text = "held by another copy\n";
    dir.write("held file.txt", text);
    std::uint32_t flags = 0xAA46 | 0x100; // the defaults with share locking
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const std::string iniPath = (fs::path(config) / "quillet" / "quillet.ini").string();
    platform::Profile ini(iniPath);
    ASSERT_EQ(ini.create(), 0u);
    ASSERT_EQ(ini.writeData("Quillet", "Flags", std::string(reinterpret_cast<char*>(&flags), 4)),
              0u);
    dir.write("main.scr", "ins(\"x\", 1);\nfile(save, \"\");\n");

    platform::File holder;
    ASSERT_EQ(holder.open(dir.file("held file.txt"), platform::openForUpdate()), 0u);
    ProgramResult r = quillet({"-B", "-@" + dir.file("main.scr"), "held file.txt"}, dir.path());
    EXPECT_NE(r.err.find("File Sharing Violation - open as read-only?: " +
                         dir.file("held file.txt") + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("rc = 5 "), std::string::npos) << "the save is refused: " << r.err;
    EXPECT_EQ(readFile(dir.file("held file.txt")), text);

    // Once the first copy lets go, the file opens for editing again.
    holder.close();
    r = quillet({"-B", "-@" + dir.file("main.scr"), "held file.txt"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("held file.txt")), "x" + text);
    fs::remove(iniPath);
}

// A save in place that was killed part-way (the file has a second name) leaves its previous text
// aside: a batch run that loads the file says so, loads nothing, and ends non-zero; the copy
// stays for the window to offer back.
TEST(QuilletBatch, AFileWhoseSaveWasKilledIsNotLoadedAndTheRunFails) {
    TempDir dir;
    const std::string oldText = std::string(100000, 'o') + "\n";
    const std::string doc = dir.write("doc.txt", oldText);
    ASSERT_EQ(::link(doc.c_str(), dir.file("second.txt").c_str()), 0);
    const std::string newText = std::string(150000, 'n') + "\n";
    const fault_injection::ChildEnd end =
        fault_injection::runChild({fault_injection::Fault::Kill, fault_injection::Point::Write,
                                   dir.path(), newText.size() / 2},
                                  [&] { return int(platform::replaceFile(doc, newText)); });
    ASSERT_EQ(end.signal, SIGKILL);
    const std::string mixed = readFile(doc);
    ASSERT_NE(mixed, oldText);

    dir.write("main.scr", "ins(\"x\", 1);\n");
    for (int run = 0; run < 2; ++run) {
        ProgramResult r = quillet({"-B", "-@" + dir.file("main.scr"), "doc.txt"}, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        const std::string said =
            "A save of this file was interrupted: its previous text is kept aside: " + doc +
            " (kept in ";
        EXPECT_EQ(r.err.rfind(said, 0), 0u) << r.err;
        const std::size_t from = said.size(), to = r.err.find(")\n", from);
        ASSERT_NE(to, std::string::npos) << r.err;
        EXPECT_EQ(readFile(r.err.substr(from, to - from)), oldText) << "the copy is kept";
        EXPECT_EQ(readFile(doc), mixed);
    }
}

// On a fresh account (no ~/.config/quillet yet) a batch run makes the script folder, the user's
// alone, copies the script library into it, and finds a script named relatively there; it
// writes no profile.
TEST(QuilletBatch, AFreshAccountGetsTheScriptLibrary) {
    TempDir dir;
    dir.write("file.txt", "two words\n");
    const std::string config = dir.file("fresh config"), state = dir.file("fresh state");
    ProgramResult r = testing_support::runProgram(
        {"/bin/sh", "-c",
         "XDG_CONFIG_HOME=\"$1\" XDG_STATE_HOME=\"$2\" exec \"$0\" -B -SWORDS.SCR file.txt",
         QUILLET_PROGRAM, config, state},
        {}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.rfind("Count words: 2 words", 0), 0u) << r.err;
    struct stat st;
    ASSERT_EQ(::stat((config + "/quillet").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    for (const char* name : {"MAIN.SCR", "GCCERR.SCR", "WORDS.SCR"})
        EXPECT_TRUE(fileExists(config + "/quillet/" + name)) << name;
    EXPECT_FALSE(fileExists(config + "/quillet/quillet.ini"));
    EXPECT_FALSE(fileExists(config + "/westholm/user.ini"));
    EXPECT_FALSE(fileExists(state)) << "a load only looks for copies kept aside";
}

// Batch mode loads no Qt library (the dynamic loader's own account of what it loads, a run
// with boxes through the script thread's requests included); window mode without a display
// says so instead of starting the window program.
TEST(QuilletBatch, LoadsNoQtLibrary) {
    TempDir dir;
    dir.write("main.scr", "ok_box(\"box\", \"shown\", noicon);\nins(\"x\", 1);\n");
    ProgramResult r = testing_support::runProgram(
        {"/bin/sh", "-c", "LD_DEBUG=libs exec \"$0\" -B -@main.scr file.txt", QUILLET_PROGRAM}, {},
        dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("box: shown\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("calling init: "), std::string::npos) << "the loader's account";
    // Library names only: the test's own temporary folder may hold "Qt" by chance.
    EXPECT_EQ(r.err.find("libQt"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("libGL"), std::string::npos) << r.err;

    ProgramResult window = testing_support::runProgram(
        {"/bin/sh", "-c", "unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; exec \"$0\" file.txt",
         QUILLET_PROGRAM},
        {}, dir.path());
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_EQ(window.err, "quillet: there is no display; use -B to work without a window\n");
}

} // namespace
