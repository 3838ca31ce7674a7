// The parse command's file: the temporary copy's name, how it is written and deleted, and the
// command line with the quoted name.
#include "editor/files/parse_command.h"

#include "file_fixture.h"

#include "editor/core/editor.h"
#include "editor/files/load_file.h"
#include "platform/exit_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace quillet;
using files_testing::FileTest;
using testing_support::fileExists;
using testing_support::readFile;

// Expected names show how temporaryCopyName builds its result. The pid is written in lower-case
// hex, padded to four digits (0x1A2 gives "01a2", 7 gives "0007") and never cut short (0x12345
// keeps five digits). The extension comes from the last dot of the edited file's own name only:
// "archive.tar.gz" gives ".gz", while "/my.proj/notes" gives none. A folder of "/" gives
// "/QLET0007.h" with no doubled slash.
TEST(TemporaryCopyName, FolderPidAndExtension) {
    struct {
        std::string folder, edited;
        unsigned pid;
        std::string name;
    } cases[] = {
        {"/src", "/src/main.c", 0x1A2, "/src/QLET01a2.c"},
        {"/src", "/src/Makefile", 0x1A2, "/src/QLET01a2"},
        {"/src", "/my.proj/notes", 0xBEEF, "/src/QLETbeef"},
        {"/src", "/src/archive.tar.gz", 0x12345, "/src/QLET12345.gz"},
        {"/", "/x.h", 7, "/QLET0007.h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edited);
        EXPECT_EQ(temporaryCopyName(c.folder, c.edited, c.pid), c.name);
    }
}

class ParseCommandTest : public FileTest {
protected:
    // Runs after every test, including ones that never made a copy, so a copy left by a failing
    // test does not outlive it.
    void TearDown() override { deleteTemporaryCopy(session); }
};

TEST_F(ParseCommandTest, EveryPlaceholderBecomesTheQuotedName) {
    std::string out = "stale";
    // An unnamed buffer yields 0 and clears the output, even though it held "stale".
    EXPECT_EQ(buildParseCommand(ed, session, "make", out), 0); // unnamed
    EXPECT_TRUE(out.empty());
    std::string file = write("it's here.c", "x\n");
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    // The expected shell quoting wraps the whole path in single quotes and writes each quote
    // inside it as '\'' (close, escaped quote, reopen), so "it's" becomes 'it'\''s'.
    const std::string quoted = "'" + dir.path() + "/it'\\''s here.c'";
    // An empty command gives 0. A command with no placeholder gives 1 and is left unchanged. Every
    // complete $$(file) is replaced, and a trailing "$$(file" with no closing parenthesis is kept
    // as typed.
    struct {
        std::string command, expected;
        int result;
    } cases[] = {
        {"", "", 0},
        {"make", "make", 1},
        {"cc -c $$(file)", "cc -c " + quoted, 1},
        {"cc $$(file) && lint $$(file)", "cc " + quoted + " && lint " + quoted, 1},
        {"$$(file)$$(file", quoted + "$$(file", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(buildParseCommand(ed, session, c.command, out), c.result);
        EXPECT_EQ(out, c.expected);
    }
    // Without kParseTemporaryCopy the command names the file itself, and no copy is recorded.
    EXPECT_TRUE(session.temporaryCopy.path.empty());
}

TEST_F(ParseCommandTest, TheCopyIsPrivateInTheFilesFormAndDeletedOnDemand) {
    setting(setting::kParseTemporaryCopy, true);
    setting(setting::kShareLocking, true);
    std::string file = write("main.c", "int a;\nint b;\n");
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    // The buffer now differs from the disk, so the copy's contents show where they were taken
    // from.
    type("int a;\nint c;\n");
    const std::string copy = temporaryCopyName(dir.path(), file, unsigned(::getpid()));
    // A stale copy of ours from an earlier run is replaced.
    write(copy.substr(dir.path().size() + 1), "stale");

    std::string out;
    ASSERT_EQ(buildParseCommand(ed, session, "cc $$(file)", out), 1);
    EXPECT_EQ(out, "cc '" + copy + "'");
    EXPECT_EQ(session.temporaryCopy.path, copy);
    // The copy holds the buffer's text, not the file's.
    EXPECT_EQ(readFile(copy), "int a;\nint c;\n"); // LF like the file, no EOF character
    struct stat st;
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    // Only the owner may read or write the copy.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(file), "int a;\nint b;\n");

    setting(setting::kSaveEofCharacter, true);
    ASSERT_EQ(writeTemporaryCopy(ed, session), 0u);
    // Rewriting with kSaveEofCharacter set appends the 0x1A byte.
    EXPECT_EQ(readFile(copy), "int a;\nint c;\n\x1A");

    deleteTemporaryCopy(session);
    EXPECT_FALSE(fileExists(copy));
    // Deleting the copy also clears its exit routine, so the exit list will not try to remove it
    // again.
    EXPECT_EQ(session.temporaryCopy.exitRoutine, 0);
}

TEST_F(ParseCommandTest, TheExitListDeletesACopyLeftBehind) {
    std::string file = write("x.c", "x\n");
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    ASSERT_EQ(writeTemporaryCopy(ed, session), 0u);
    const std::string copy = session.temporaryCopy.path;
    ASSERT_TRUE(fileExists(copy));
    // The exit list runs in a child, so the test process keeps its own. _exit skips the child's
    // other exit handlers, and the copy's disappearance can only come from the routine that
    // writeTemporaryCopy registered.
    pid_t pid = ::fork();
    if (pid == 0) {
        platform::runExitList();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_FALSE(fileExists(copy));
}

TEST_F(ParseCommandTest, ALinkAtTheCopysNameIsNeverFollowed) {
    setting(setting::kParseTemporaryCopy, true);
    setting(setting::kShareLocking, true);
    std::string file = write("main.c", "secret\n");
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    std::string victim = write("victim", "precious");
    const std::string copy = temporaryCopyName(dir.path(), file, unsigned(::getpid()));
    // A symbolic link already sits at the copy's name. The build must fail without writing through
    // it: the result is 0, the output stays empty, the linked file is untouched, and one box
    // reports AccessDenied with the copy's name.
    ASSERT_EQ(::symlink(victim.c_str(), copy.c_str()), 0);
    std::string out;
    EXPECT_EQ(buildParseCommand(ed, session, "cc $$(file)", out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_EQ(ui.boxes(),
              std::vector<std::string>{copy + " | " + systemErrorText(platform::rc::AccessDenied)});
}

} // namespace
