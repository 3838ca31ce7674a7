// A save writes only the file that was loaded: a link or another file put at its name since is
// asked about in the window and refused in batch mode, and never followed.
#include "file_fixture.h"

#include "editor/core/editor.h"
#include "editor/files/editor_eas.h"
#include "editor/files/file_commands.h"
#include "editor/files/file_operation.h"
#include "editor/files/load_file.h"
#include "editor/files/save_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace quillet;
using files_testing::FileTest;
using testing_support::readFile;
namespace fs = std::filesystem;
namespace rc = platform::rc;

bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class SaveIdentityTest : public FileTest {
protected:
    SaveIdentityTest() {
        fs::create_directory(dir.file("private"));
        secret = write("private/secret.txt", "secret\n");
        doc = write("notes.txt", "notes\n");
        writeTemplate(); // a file written afresh takes the template's attributes
    }

    void loadDoc(bool shareLocking) {
        setting(setting::kShareLocking, shareLocking);
        ASSERT_EQ(loadFile(ed, session, doc, kEditBuffer), 0u);
        type("edited\n");
        ui.events.clear();
    }
    // What another user does in their folder once the file was loaded.
    void plantLink() {
        ASSERT_EQ(::unlink(doc.c_str()), 0);
        ASSERT_EQ(::symlink(secret.c_str(), doc.c_str()), 0);
    }

    std::string secret, doc;
};

TEST_F(SaveIdentityTest, ALinkPlantedAfterTheLoadIsNeverFollowed) {
    struct Case {
        const char* what;
        bool window; // someone answers the question
        int answer;
        platform::ReturnCode code;
        std::string box;
    };
    const Case cases[] = {
        {"window, No", true, mb::IdNo, rc::AccessDenied, kReplacedQuestion},
        {"window, Yes", true, mb::IdYes, rc::NoError, kReplacedQuestion},
        {"batch", false, mb::IdOk, rc::AccessDenied, kReplacedRefusal},
    };
    for (bool shareLocking : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (shareLocking ? ", share locking" : ""));
            write("notes.txt", "notes\n");
            loadDoc(shareLocking);
            plantLink();
            ui.interactive = c.window;
            ui.answers = {c.answer};
            EXPECT_EQ(fileOperation(ed, session, "", file_op::kSave), c.code);
            // The refusal says why; no system error box follows it.
            EXPECT_EQ(ui.boxes(), std::vector<std::string>{c.box + " | " + doc});
            EXPECT_EQ(readFile(secret), "secret\n");
            if (c.code == rc::NoError) {
                EXPECT_FALSE(isLink(doc)) << "the link is replaced, not written through";
                EXPECT_EQ(readFile(doc), "edited\n");
                EXPECT_EQ(ed.files[kEditBuffer].modificationCount, 0);
            } else {
                EXPECT_TRUE(isLink(doc));
                EXPECT_NE(ed.files[kEditBuffer].modificationCount, 0);
            }
            clearBuffer(ed, kEditBuffer);
            ::unlink(doc.c_str());
        }
    }
}

// The editor's own saves (a new file renamed over the old, a write in place) and another
// program's replacement: the first keep the file known, the second is asked about.
TEST_F(SaveIdentityTest, OwnSavesKeepTheFileKnownAnotherProgramsReplacementIsAsked) {
    for (bool shareLocking : {false, true}) {
        SCOPED_TRACE(shareLocking ? "share locking" : "no share locking");
        write("notes.txt", "notes\n");
        loadDoc(shareLocking);
        for (int i = 0; i < 3; ++i) {
            type("edit " + std::to_string(i) + "\n");
            ASSERT_EQ(saveCommand(ed, session), 0u);
        }
        // A second hard link: written in place from now on.
        ASSERT_EQ(::link(doc.c_str(), path("second.txt").c_str()), 0);
        type("in place\n");
        ASSERT_EQ(saveCommand(ed, session), 0u);
        EXPECT_EQ(readFile(path("second.txt")), "in place\n");
        ::unlink(path("second.txt").c_str());
        EXPECT_TRUE(ui.boxes().empty());

        // Another program saves by writing a new file and renaming it over the name.
        const std::string other = write("other.txt", "theirs\n");
        ASSERT_EQ(::rename(other.c_str(), doc.c_str()), 0);
        type("mine\n");
        ui.interactive = false;
        EXPECT_EQ(saveCommand(ed, session), rc::AccessDenied);
        EXPECT_EQ(readFile(doc), "theirs\n");
        ui.interactive = true;
        ui.answers = {mb::IdYes};
        EXPECT_EQ(saveCommand(ed, session), 0u);
        EXPECT_EQ(readFile(doc), "mine\n");
        EXPECT_EQ(ui.boxes(), (std::vector<std::string>{kReplacedRefusal + (" | " + doc),
                                                        kReplacedQuestion + (" | " + doc)}));

        // A file removed behind the editor's back is written afresh without a question.
        ui.events.clear();
        ASSERT_EQ(::unlink(doc.c_str()), 0);
        type("afresh\n");
        EXPECT_EQ(saveCommand(ed, session), 0u);
        EXPECT_EQ(readFile(doc), "afresh\n");
        EXPECT_TRUE(ui.boxes().empty());
        clearBuffer(ed, kEditBuffer);
    }
}

// The jump marks' attributes of an unchanged text are stored only in the file that was loaded.
TEST_F(SaveIdentityTest, JumpMarksAreNotStoredThroughAPlantedLink) {
    ASSERT_EQ(loadFile(ed, session, doc, kEditBuffer), 0u);
    ed.files[kEditBuffer].writeEAs = true;
    ed.jumpMarks.changed = true;
    plantLink();
    ui.events.clear();
    EXPECT_FALSE(storeJumpMarks(ed, session));
    EXPECT_EQ(ui.boxes(),
              std::vector<std::string>{doc + " | " + systemErrorText(rc::AccessDenied)});
    EXPECT_FALSE(files_testing::attribute(secret, std::string(kJumpMarksEa)).has_value());
}

// As root, in a folder another user owns (and in a sticky folder where that user owns the file):
// the user swaps the file for a link to a file only root may read. Root's save never reaches it.
TEST_F(SaveIdentityTest, AnotherUsersSwapNeverReachesRootsFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "a second user is only at hand when running as root";
    const uid_t other = 65534;
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
    } cases[] = {{"the other user's folder", 0755, other}, {"a sticky folder", 01777, 0}};
    for (const Case& c : cases) {
        for (bool shareLocking : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (shareLocking ? ", share locking" : ""));
            // A place the other user can reach (the test's own folders are private).
            char base[] = "/tmp/westholm-swap-XXXXXX";
            ASSERT_NE(::mkdtemp(base), nullptr);
            ASSERT_EQ(::chmod(base, 0755), 0);
            const std::string folder = std::string(base) + "/u";
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
            ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
            const std::string notes = folder + "/notes.txt";
            std::ofstream(notes) << "notes\n";
            ASSERT_EQ(::chown(notes.c_str(), other, other), 0);

            setting(setting::kShareLocking, shareLocking);
            ASSERT_EQ(loadFile(ed, session, notes, kEditBuffer), 0u);
            type("root's text\n");
            pid_t child = ::fork();
            if (child == 0) {
                if (::setgid(other) != 0 || ::setuid(other) != 0) ::_exit(3);
                if (::unlink(notes.c_str()) != 0) ::_exit(4);
                ::_exit(::symlink(secret.c_str(), notes.c_str()) == 0 ? 0 : 5);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

            ui.interactive = false;
            ui.events.clear();
            EXPECT_EQ(fileOperation(ed, session, "", file_op::kSave), rc::AccessDenied);
            EXPECT_EQ(ui.boxes(), std::vector<std::string>{kReplacedRefusal + (" | " + notes)});
            EXPECT_EQ(readFile(secret), "secret\n");
            ui.interactive = true;
            clearBuffer(ed, kEditBuffer);
            fs::remove_all(base);
        }
    }
}

} // namespace
