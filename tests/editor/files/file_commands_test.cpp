// The File menu's commands: the save question before discarding, New, Open, Save and Save As.
#include "editor/files/file_commands.h"

#include "file_fixture.h"

#include "editor/core/editor.h"
#include "editor/files/editor_eas.h"
#include "editor/files/file_handles.h"
#include "editor/files/load_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace quillet;
using files_testing::FileTest;
using files_testing::OtherHolder;
using testing_support::fileExists;
using testing_support::readFile;
namespace rc = platform::rc;

// The whole file state of a buffer as one string.
std::string state(const FileState& f) {
    // Joining every FileState field into one string lets a single comparison check the whole
    // state. That is how newFile's reset state and Save As's unchanged state are checked.
    return "handle " + std::to_string(f.fileHandle) + " size " + std::to_string(f.fileSize) +
           " mod " + std::to_string(f.modificationCount) + " attr " + std::to_string(f.attributes) +
           " new " + std::to_string(f.isNew) + " eas " + std::to_string(f.writeEAs) + " named " +
           std::to_string(f.isNamed) + " name " + f.name;
}

// The helpers leave the edit buffer modified, either named after a real file or unnamed. They
// clear the UI events so that each case sees only its own boxes.
class CommandTest : public FileTest {
protected:
    // A named, modified edit buffer: "q.c" held "v1", the buffer now holds "v2".
    std::string namedAndModified() {
        // loadFile returns 0 when it loads the file. type then replaces the text and marks the
        // buffer modified while the name and handle stay those of q.c.
        std::string file = write("q.c", "v1\n");
        EXPECT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
        type("v2\n");
        ui.events.clear();
        return file;
    }
    void unnamedAndModified() {
        // clearBuffer leaves the edit buffer without a name, which is what makes the save question
        // show UNTITLED.
        clearBuffer(ed, kEditBuffer);
        type("fresh\n");
        ui.events.clear();
    }
};

TEST_F(CommandTest, QueryCloseAsksBeforeModifiedTextIsThrownAway) {
    // A template is written so that the saves in these cases can build the editor's attribute
    // list.
    writeTemplate();
    struct {
        const char* what;
        bool named;
        int answer;
        platform::ReturnCode fault;
        std::optional<std::string> saveAsName;
        int result;
        std::string written; // the file's contents afterwards ("" for none)
    } cases[] = {
        {"No discards", true, mb::IdNo, 0, {}, 1, "v1\n"},
        {"Cancel keeps", true, mb::IdCancel, 0, {}, 0, "v1\n"},
        {"Yes saves", true, mb::IdYes, 0, {}, 1, "v2\n"},
        {"Yes with a failing save keeps", true, mb::IdYes, rc::DiskFull, {}, 0, "v1\n"},
        {"Yes, unnamed, Save As cancelled keeps", false, mb::IdYes, 0, std::nullopt, 0, ""},
        {"Yes, unnamed, Save As written", false, mb::IdYes, 0, "named.c", 1, "fresh\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = path("named.c");
        if (c.named) {
            file = namedAndModified();
        } else {
            // The previous case's Save As may have written named.c, so it is removed before an
            // unnamed case checks what gets written.
            std::filesystem::remove(file);
            unnamedAndModified();
        }
        // Each case scripts the Save As name (nullopt meaning cancelled), the answer to the save
        // question, and any fault for the text write.
        dialogs.saveAsAnswers = {c.saveAsName};
        ui.answers = {c.answer};
        session.faults.textWrite = c.fault;
        // A result of 1 means the text may be thrown away, and 0 means it is kept.
        EXPECT_EQ(queryClose(ed, session), c.result);
        EXPECT_EQ(ui.boxes().at(0),
                  "File not saved, save now ? | " + (c.named ? file : std::string("UNTITLED")));
        EXPECT_EQ(fileExists(file) ? readFile(file) : "", c.written);
        // The count drops to zero only when closing went ahead through a save. For example, "No
        // discards" returns 1, but the file still holds "v1\n", so the buffer stays modified.
        EXPECT_EQ(ed.files[kEditBuffer].modificationCount == 0,
                  c.result == 1 && c.written != "v1\n");
        // The fault is cleared so that it does not carry into the next case's load.
        session.faults.textWrite = 0;
    }
    // Unmodified text is discarded without a question.
    namedAndModified();
    // With the count at zero the buffer is unmodified, so queryClose returns 1 without showing a
    // box.
    ed.files[kEditBuffer].modificationCount = 0;
    EXPECT_EQ(queryClose(ed, session), 1);
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(CommandTest, QueryCloseStoresChangedMarksOfAnUnmodifiedOwnedFile) {
    // The test is skipped where the folder cannot keep user attributes, since the marks are stored
    // as one.
    if (!easHere()) GTEST_SKIP() << "the test folder's file system keeps no user attributes";
    std::string file = write("owned.c", "a\nb\n");
    files_testing::markAsEditors(file);
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    // Setting a jump mark marks the marks as changed while leaving the text unmodified.
    setJumpMark(ed);
    ASSERT_TRUE(ed.jumpMarks.changed);
    // The unmodified text needs no question, but the changed marks are still written to the file's
    // KV.JUMPMK attribute and the flag is cleared. The file's contents stay untouched.
    EXPECT_EQ(queryClose(ed, session), 1);
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_FALSE(ed.jumpMarks.changed);
    EXPECT_EQ(files_testing::attribute(file, "KV.JUMPMK"), jumpMarksValue(ed.jumpMarks));
    EXPECT_EQ(readFile(file), "a\nb\n");

    // A file that is not the editor's own gets nothing.
    std::string plain = write("plain.c", "a\n");
    ASSERT_EQ(loadFile(ed, session, plain, kEditBuffer), 0u);
    setJumpMark(ed);
    EXPECT_EQ(queryClose(ed, session), 1);
    // plain.c was never marked as the editor's, so its changed marks are not stored on it.
    EXPECT_FALSE(files_testing::attribute(plain, "KV.JUMPMK"));
}

TEST_F(CommandTest, NewFileEmptiesTheBufferAfterTheQuestion) {
    std::string file = namedAndModified();
    // Cancel at the save question stops New, so the buffer keeps its file.
    ui.answers = {mb::IdCancel};
    EXPECT_FALSE(newFile(ed, session));
    EXPECT_EQ(ed.files[kEditBuffer].name, file);

    // The working directory is moved elsewhere first, to show that New resets it to the current
    // directory.
    session.workingDirectory = "/somewhere/else";
    ui.answers = {mb::IdNo};
    EXPECT_TRUE(newFile(ed, session));
    // After No, the buffer is unnamed, new, and set to write attributes, with handle -1 and every
    // count at zero.
    EXPECT_EQ(state(ed.files[kEditBuffer]),
              "handle -1 size 0 mod 0 attr 0 new 1 eas 1 named 0 name ");
    // Only the trailing \x1A byte remains, the same byte that follows loaded text, as in
    // "other\r\n\x1A" below.
    EXPECT_EQ(buffer(), "\x1A");
    // The old file's name goes onto the recent list, and its contents on disk remain "v1\n".
    EXPECT_EQ(events.recent, std::vector<std::string>{file});
    EXPECT_EQ(session.workingDirectory, currentDirectory());
    EXPECT_EQ(readFile(file), "v1\n");
}

TEST_F(CommandTest, OpenFileDialogLoadsTheChosenFile) {
    std::string file = namedAndModified();
    std::string other = write("other.c", "other\n");
    // Both opens ask the save question first, so two No answers are queued.
    ui.answers = {mb::IdNo, mb::IdNo};
    dialogs.openAnswers = {std::nullopt, other};
    // The first dialog is cancelled, so the command fails and the buffer keeps q.c.
    EXPECT_FALSE(openFileDialog(ed, session));
    EXPECT_EQ(ed.files[kEditBuffer].name, file);
    EXPECT_TRUE(openFileDialog(ed, session));
    EXPECT_EQ(ed.files[kEditBuffer].name, other);
    EXPECT_EQ(buffer(), "other\r\n\x1A");
    // Each dialog starts in the working directory with a trailing slash and filters on the
    // editor's file type.
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"open " + dir.path() + "/ Quillet Edited",
                                                       "open " + dir.path() + "/ Quillet Edited"}));
}

TEST_F(CommandTest, SaveCommand) {
    // Unnamed and unmodified: nothing to do.
    EXPECT_EQ(saveCommand(ed, session), kCancelled);
    // An unnamed, unmodified buffer is not saved: the command returns kCancelled with this one
    // box.
    EXPECT_EQ(ui.boxes(), std::vector<std::string>{"Nothing to save |  until you type something."});

    // Named and unmodified: asked first.
    std::string file = namedAndModified();
    // A modified buffer is saved without a question, replacing "v1\n" on disk with "v2\n".
    ASSERT_EQ(saveCommand(ed, session), 0u);
    EXPECT_EQ(readFile(file), "v2\n");
    // The file is then changed outside the editor while the buffer stays unmodified, so a further
    // save must ask first.
    write("q.c", "changed outside\n");
    undo.resets = 0;
    ui.events.clear();
    ui.answers = {mb::IdCancel};
    // Cancel leaves the outside change on disk.
    EXPECT_EQ(saveCommand(ed, session), kCancelled);
    EXPECT_EQ(ui.boxes(), std::vector<std::string>{"Already saved, save anyway ? | q.c"});
    EXPECT_EQ(readFile(file), "changed outside\n");
    ui.answers = {mb::IdOk};
    // OK rewrites the buffer's text and resets the undo recorder once.
    EXPECT_EQ(saveCommand(ed, session), 0u);
    EXPECT_EQ(readFile(file), "v2\n");
    EXPECT_EQ(undo.resets, 1);

    // A failing save is shown with the path.
    type("v3\n");
    ui.events.clear();
    // The disk-full fault is returned as the command's result, and the box shows the file's path
    // with the system's text for that code.
    session.faults.textWrite = rc::DiskFull;
    EXPECT_EQ(saveCommand(ed, session), rc::DiskFull);
    EXPECT_EQ(ui.boxes(), std::vector<std::string>{file + " | " + systemErrorText(rc::DiskFull)});
}

TEST_F(CommandTest, ACancelledOrFailedSaveAsLeavesTheBufferExactlyAsItWas) {
    // With share locking on, another process holding held.c can refuse the write.
    setting(setting::kShareLocking, true);
    std::string file = namedAndModified();
    // A read-only attribute is planted so that any partial update of the file state would show in
    // the comparisons.
    ed.files[kEditBuffer].attributes = kAttributeReadOnly;
    const std::string before = state(ed.files[kEditBuffer]);
    std::string held = write("held.c", "held\n");
    OtherHolder other(held);
    ASSERT_TRUE(other.holds());

    dialogs.saveAsAnswers = {std::nullopt};
    EXPECT_EQ(saveAsDialog(ed, session), kCancelled);
    EXPECT_EQ(state(ed.files[kEditBuffer]), before);

    // Exists: Yes; the other holder refuses it; Cancel in the retry box.
    dialogs.saveAsAnswers = {held};
    // Yes overwrites the existing name; the holder then refuses the file, and Cancel in the retry
    // box ends the command with the sharing violation.
    ui.answers = {mb::IdYes, mb::IdCancel};
    EXPECT_EQ(saveAsDialog(ed, session), rc::SharingViolation);
    EXPECT_EQ(ui.boxes(), (std::vector<std::string>{
                              "Warning - File Exists, save anyway ? | " + held,
                              held + " | " + platform::returnCodeText(rc::SharingViolation)}));
    EXPECT_EQ(state(ed.files[kEditBuffer]), before);
    EXPECT_EQ(readFile(held), "held\n");

    // A write failure, Cancel.
    ui.events.clear();
    // A failing text write with Cancel creates no new.c and leaves q.c and the buffer's state
    // exactly as before.
    session.faults.textWrite = rc::DiskFull;
    dialogs.saveAsAnswers = {path("new.c")};
    ui.answers = {mb::IdCancel};
    EXPECT_EQ(saveAsDialog(ed, session), rc::DiskFull);
    EXPECT_EQ(state(ed.files[kEditBuffer]), before);
    EXPECT_FALSE(fileExists(path("new.c")));
    EXPECT_EQ(readFile(file), "v1\n");
}

TEST_F(CommandTest, SaveAsTakesTheNewNameOnceWritten) {
    setting(setting::kShareLocking, true);
    writeTemplate();
    std::string file = namedAndModified();
    std::string taken = write("taken.c", "taken\n");
    std::string held = write("held.c", "held\n");
    OtherHolder other(held);
    ASSERT_TRUE(other.holds());
    undo.resets = 0;

    // The first name exists: No shows the dialog again. The second is held by another
    // program: Retry shows the dialog again with the name tried. The third is written.
    dialogs.saveAsAnswers = {taken, held, "renamed.c"};
    // The answers pair with the names: No to "taken.c exists", Yes to "held.c exists", then Retry
    // after held.c is refused.
    ui.answers = {mb::IdNo, mb::IdYes, mb::IdRetry};
    ASSERT_EQ(saveAsDialog(ed, session), 0u);
    // The first dialog offers the buffer's own file; each later one offers the name just tried.
    EXPECT_EQ(dialogs.shown,
              (std::vector<std::string>{"saveas " + file, "saveas " + taken, "saveas " + held}));
    EXPECT_EQ(readFile(taken), "taken\n");
    EXPECT_EQ(readFile(held), "held\n");

    // Only renamed.c is written. The buffer then takes its name, becomes named and not new, drops
    // the read-only attribute and the modification, and holds a handle to the new file.
    std::string renamed = path("renamed.c");
    const FileState& f = ed.files[kEditBuffer];
    EXPECT_EQ(readFile(renamed), "v2\n");
    EXPECT_EQ(f.name, renamed);
    EXPECT_TRUE(f.isNamed);
    EXPECT_FALSE(f.isNew);
    EXPECT_TRUE(f.writeEAs);
    EXPECT_EQ(f.attributes, 0u);
    EXPECT_EQ(f.modificationCount, 0);
    EXPECT_TRUE(isSameFile(f.fileHandle, renamed));
    // The old name goes onto the recent list. The undo recorder is reset once, and the window
    // title is the last thing updated.
    EXPECT_EQ(events.recent, std::vector<std::string>{file});
    EXPECT_EQ(undo.resets, 1);
    EXPECT_EQ(ui.events.back(), "title");
    // The old file is no longer held.
    OtherHolder again(file);
    // Another process can now open q.c for update, which shows the buffer's handle moved to the
    // new file.
    EXPECT_TRUE(again.holds());
    // The type attribute is checked only where the file system can keep user attributes.
    if (easHere()) {
        EXPECT_EQ(files_testing::attribute(renamed, ".TYPE"),
                  files_testing::typedValue(platform::eat::Ascii, "Quillet Edited"));
    }
}

} // namespace
