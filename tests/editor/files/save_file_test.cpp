// Saving: the previous file survives every failure, new files, attributes kept and replaced, and
// the state a save leaves even when the attributes could not be written.
#include "editor/files/save_file.h"

#include "file_fixture.h"

#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/files/editor_eas.h"
#include "editor/files/load_file.h"
#include "platform/ea.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace {

using namespace quillet;
using files_testing::attribute;
using files_testing::FileTest;
using files_testing::markAsEditors;
using files_testing::setAttribute;
using files_testing::typedValue;
using testing_support::fileExists;
using testing_support::readFile;
namespace rc = platform::rc;

class SaveTest : public FileTest {
protected:
    // The names are sorted, because directory_iterator gives no order and the tests compare whole
    // lists.
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SaveTest, AFailedWriteNeverDestroysThePreviousFile) {
    std::string file = write("keep.c", "original\n");
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    type("replacement\n");
    // The fault makes the text write fail with DiskFull. The folder must then hold only the
    // original name, with no temporary file left beside it.
    session.faults.textWrite = rc::DiskFull;
    EXPECT_EQ(saveFile(ed, session, file, kEditBuffer), rc::DiskFull);
    EXPECT_EQ(readFile(file), "original\n");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"keep.c"});
    EXPECT_EQ(ed.files[kEditBuffer].modificationCount, 1);
    // The file size still matches the original on disk: 9 bytes for "original\n". After the next
    // save it matches the new text, 12 bytes for "replacement\n".
    EXPECT_EQ(ed.files[kEditBuffer].fileSize, 9u);

    session.faults.textWrite = 0;
    ASSERT_EQ(saveFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_EQ(readFile(file), "replacement\n");
    EXPECT_EQ(ed.files[kEditBuffer].modificationCount, 0);
    EXPECT_EQ(ed.files[kEditBuffer].fileSize, 12u);
}

TEST_F(SaveTest, ABufferWithoutItsEofCharacterIsRefused) {
    std::string file = write("keep.c", "original\n");
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    // A length of 0 stands for a buffer without its trailing EOF character. The save is refused
    // with BadLength before the file is touched.
    ed.buf().length = 0;
    EXPECT_EQ(saveFile(ed, session, file, kEditBuffer), rc::BadLength);
    EXPECT_EQ(readFile(file), "original\n");
}

TEST_F(SaveTest, NewFilesAreCreatedOnceAndNeverOverAnother) {
    // The template and the typed text give an unloaded buffer that counts as new.
    writeTemplate();
    type("hello\nworld\n");
    ASSERT_TRUE(ed.files[kEditBuffer].isNew);
    std::string taken = write("taken.c", "someone else's\n");
    // A new buffer is never saved over a name that already exists.
    EXPECT_EQ(saveFile(ed, session, taken, kEditBuffer), rc::FileExists);
    EXPECT_EQ(readFile(taken), "someone else's\n");

    // A new file whose text could not be written is removed, so the next try is not refused.
    std::string file = path("new.c");
    session.faults.textWrite = rc::DiskFull;
    // After a failed write of a new file, the partial file is removed and isNew stays true, so the
    // retry at the same name is not refused with FileExists.
    EXPECT_EQ(saveFile(ed, session, file, kEditBuffer), rc::DiskFull);
    EXPECT_FALSE(fileExists(file));
    EXPECT_TRUE(ed.files[kEditBuffer].isNew);

    session.faults.textWrite = 0;
    ASSERT_EQ(saveFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_EQ(readFile(file), "hello\nworld\n"); // new files are written with LF
    EXPECT_FALSE(ed.files[kEditBuffer].isNew);
    EXPECT_EQ(ed.files[kEditBuffer].modificationCount, 0);
    EXPECT_TRUE(ui.boxes().empty());
    if (easHere()) {
        EXPECT_EQ(attribute(file, ".TYPE"), typedValue(platform::eat::Ascii, "Quillet Edited"));
        EXPECT_EQ(attribute(file, "KV.JUMPMK"), jumpMarksValue(ed.jumpMarks));
    }
}

TEST_F(SaveTest, AFileRemovedBehindTheEditorIsWrittenAfresh) {
    writeTemplate();
    std::string file = write("gone.c", "a\n");
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    type("b\n");
    // The loaded file vanishes before the save, and the save still succeeds by creating it again.
    std::filesystem::remove(file);
    ASSERT_EQ(saveFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_EQ(readFile(file), "b\n");
}

// Once the text is on disk the save has happened, whatever becomes of the attributes.
TEST_F(SaveTest, AttributeFailuresAfterTheTextLeaveTheBufferSaved) {
    // When the attribute write is refused, a box is shown and the marks stay marked as changed for
    // a later store. A file system without attributes shows no box and counts the marks as
    // handled.
    struct {
        const char* what;
        platform::ReturnCode fault;
        bool boxShown;
        bool marksStillChanged;
    } cases[] = {
        {"the write is refused", rc::AccessDenied, true, true},
        {"the file system keeps no attributes", rc::NeedEas, false, false},
    };
    writeTemplate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearBuffer(ed, kEditBuffer);
        ui.events.clear();
        type("text\n");
        setJumpMark(ed);
        ASSERT_TRUE(ed.jumpMarks.changed);
        // Including the fault's number in the name gives each case its own fresh file.
        std::string file = path(std::string("eas-") + std::to_string(c.fault) + ".c");
        session.faults.eaWrite = c.fault;
        // The save returns 0 even though the attributes failed, because the text is already on
        // disk.
        ASSERT_EQ(saveFile(ed, session, file, kEditBuffer), 0u);
        EXPECT_EQ(readFile(file), "text\n");
        EXPECT_FALSE(ed.files[kEditBuffer].isNew);
        EXPECT_EQ(ed.files[kEditBuffer].modificationCount, 0);
        EXPECT_EQ(ed.jumpMarks.changed, c.marksStillChanged);
        EXPECT_EQ(ui.boxes().size(), c.boxShown ? 1u : 0u);
        if (c.boxShown) {
            EXPECT_EQ(ui.boxes()[0], file + " | " + systemErrorText(c.fault));
        }
        // The next save of the same buffer is an ordinary update, not a refused new file.
        type("more\n");
        session.faults.eaWrite = 0;
        EXPECT_EQ(saveFile(ed, session, file, kEditBuffer), 0u);
        EXPECT_EQ(readFile(file), "more\n");
    }
}

TEST_F(SaveTest, OtherAttributesAndPermissionsAreKeptAndTheMarksReplaced) {
    // Also setting chmod 0640 checks that the save keeps the file's permissions.
    if (!easHere()) GTEST_SKIP() << "the test folder's file system keeps no user attributes";
    std::string file = write("owned.c", "a\nb\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    markAsEditors(file);
    setAttribute(file, "Author", typedValue(platform::eat::Ascii, "me"));
    JumpMarks old;
    // The file starts with one stored mark, and the mark set after loading brings the count to 2.
    assignJumpMarks(old, std::vector<std::uint32_t>{1});
    setAttribute(file, "KV.JUMPMK", jumpMarksValue(old));
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    ASSERT_TRUE(ed.files[kEditBuffer].writeEAs);
    moveCursorTo(ed, ed.buf().length - 1);
    setJumpMark(ed);
    type("a\nb\nc\n");
    ASSERT_EQ(saveFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_EQ(readFile(file), "a\nb\nc\n");
    EXPECT_EQ(attribute(file, "Author"), typedValue(platform::eat::Ascii, "me"));
    EXPECT_EQ(attribute(file, "KV.JUMPMK"), jumpMarksValue(ed.jumpMarks));
    EXPECT_EQ(ed.jumpMarks.count, 2u);
    EXPECT_FALSE(ed.jumpMarks.changed);
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The 07777 mask takes in the setuid, setgid and sticky bits as well, so the mode must be
    // exactly 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A mark value of another length stops the attributes, not the text.
    setAttribute(file, "KV.JUMPMK", std::string(30, 'x'));
    type("d\n");
    ui.events.clear();
    ASSERT_EQ(saveFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_EQ(readFile(file), "d\n");
    EXPECT_EQ(ui.boxes(), std::vector<std::string>{"@FindJumpEA | " + systemErrorText(276)});
    EXPECT_EQ(ed.files[kEditBuffer].modificationCount, 0);
}

} // namespace
