// The coded file operations: every code, its result and what it shows.
#include "editor/files/file_operation.h"

#include "file_fixture.h"

#include "editor/core/editor.h"
#include "editor/files/load_file.h"
#include "editor/files/ownership_claim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace quillet;
using files_testing::FileTest;
using testing_support::fileExists;
using testing_support::readFile;
namespace rc = platform::rc;

class FileOperationTest : public FileTest {
protected:
    // Writes the file into the test folder, loads it into whichever buffer `ed.current` names and
    // expects 0. After `ed.current = kErrorBuffer` it therefore fills the error buffer. It returns
    // the full path so callers can read the file back or compare names.
    std::string loaded(const std::string& name, std::string_view bytes) {
        std::string file = write(name, bytes);
        EXPECT_EQ(loadFile(ed, session, file, ed.current), 0u);
        return file;
    }
};

// Table-driven: each case prepares the editor, runs one coded operation, and compares the return
// code with the exact message boxes shown, in order.
TEST_F(FileOperationTest, ResultsAndWhatIsShown) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each case carries: `what` for the trace, `setup` run against a fresh state, and `name`
    // (empty means the buffer's own name). It also carries the operation `code`, the expected
    // `result` and the `boxes` as `ui.boxes()` renders them. Code 77 is used as a code with no
    // case of its own.
    struct {
        const char* what;
        std::function<void()> setup;
        std::string name;
        std::uint32_t code;
        platform::ReturnCode result;
        std::vector<std::string> boxes;
    } cases[] = {
        {"save unnamed",
         [] {},
         "",
         file_op::kSave,
         rc::FileNotFound,
         {"Script @file() | " + systemErrorText(2)}},
        {"close, save question cancelled",
         [&] {
             // The text is modified, so close asks whether to save. The queued Cancel stops it
             // with Interrupt, and a second box with the script's error text follows.
             loaded("a.c", "a\n");
             type("b\n");
             ui.answers = {mb::IdCancel};
         },
         "",
         file_op::kClose,
         rc::Interrupt,
         {"File not saved, save now ? | " + path("a.c"),
          "Script @file() | " + systemErrorText(95)}},
        {"load into a modified buffer",
         [&] {
             // A modified buffer makes the load fail with OpenFailed, and no save question is
             // shown: the only box is the name with the error text.
             loaded("a.c", "a\n");
             type("b\n");
         },
         "x.c",
         file_op::kLoad,
         rc::OpenFailed,
         {"x.c | " + systemErrorText(110)}},
        {"load a missing name",
         [] {},
         "missing.c",
         file_op::kLoadKeep,
         rc::FileNotFound,
         {"missing.c | " + systemErrorText(2)}},
        {"load a FIFO: the load's code, shown once",
         [] {},
         "fifo",
         file_op::kLoad,
         rc::AccessDenied,
         {fifo + " | " + systemErrorText(5)}},
        {"save as new over an existing name",
         [&] { write("there.c", "there\n"); },
         "there.c",
         file_op::kSaveAsNew,
         rc::FileExists,
         {"there.c | " + systemErrorText(80)}},
        {"claim while claiming is off",
         [&] {
             // Switching the setting off is enough to refuse the claim, even for a named file just
             // loaded.
             loaded("a.c", "a\n");
             setting(setting::kOwnershipClaiming, false);
         },
         "",
         file_op::kClaim,
         rc::AccessDenied,
         {"Script @file() | " + systemErrorText(5)}},
        {"claim a read-only file",
         [&] {
             loaded("a.c", "a\n");
             // The read-only attribute alone refuses the claim, with the same code and box as when
             // claiming is off.
             ed.files[kEditBuffer].attributes = kAttributeReadOnly;
         },
         "",
         file_op::kClaim,
         rc::AccessDenied,
         {"Script @file() | " + systemErrorText(5)}},
        {"any other code, unmodified", [&] { loaded("a.c", "a\n"); }, "", 77, 0, {}},
        {"any other code, unnamed",
         [] {},
         "",
         77,
         rc::FileNotFound,
         {"Script @file() | " + systemErrorText(2)}},
    };
    // Every case starts from a cleared edit buffer and default settings, so a file, typed text or
    // setting left by one case cannot change the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearBuffer(ed, kEditBuffer);
        ed.settings = setting::kDefaults;
        c.setup();
        // The events are cleared after `setup`, so boxes raised while loading or typing are not
        // counted against the operation.
        ui.events.clear();
        EXPECT_EQ(fileOperation(ed, session, c.name, c.code), c.result);
        EXPECT_EQ(ui.boxes(), c.boxes);
        // The modified mark is brought up to date whatever the code did.
        EXPECT_NE(std::find(ui.events.begin(), ui.events.end(), "title"), ui.events.end());
    }
}

TEST_F(FileOperationTest, SaveCloseAndClear) {
    std::string file = loaded("a.c", "a\n");
    type("b\n");
    // The text goes back in the form it was loaded in, so the file holds `b` with a single LF.
    EXPECT_EQ(fileOperation(ed, session, "", file_op::kSave), 0u);
    EXPECT_EQ(readFile(file), "b\n");
    type("c\n");
    // Code 3 has no name here; any code without a case of its own still saves a modified text.
    EXPECT_EQ(fileOperation(ed, session, "", 3), 0u); // any other code saves when modified
    EXPECT_EQ(readFile(file), "c\n");

    // Close: unmodified, no question; the name goes to the recent list.
    EXPECT_EQ(fileOperation(ed, session, "", file_op::kClose), 0u);
    // The events were never cleared in this test, so this proves that no box appeared at all so
    // far.
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_FALSE(ed.files[kEditBuffer].isNamed);
    // The close puts the name on the list and it is the only entry: the first load had no previous
    // name, and the saves add nothing.
    EXPECT_EQ(events.recent, std::vector<std::string>{file});

    // Clear drops changes without asking.
    loaded("a.c", "a\n");
    type("unsaved\n");
    EXPECT_EQ(fileOperation(ed, session, "", file_op::kClear), 0u);
    // Only the EOF character is left; the unsaved line is gone.
    EXPECT_EQ(buffer(), "\x1A");
    EXPECT_TRUE(ui.boxes().empty());

    // On the error buffer both empty it without asking and reset the error list.
    ed.current = kErrorBuffer;
    for (std::uint32_t code : {file_op::kClose, file_op::kClear}) {
        loaded("errors.txt", "x.c:1: error\n");
        // A nonzero count marks the error buffer modified, proving neither code asks about saving
        // it.
        ed.files[kErrorBuffer].modificationCount = 3;
        EXPECT_EQ(fileOperation(ed, session, "", code), 0u);
        EXPECT_EQ(buffer(kErrorBuffer), "\x1A");
    }
    // This is counted over both iterations, one for the close and one for the clear. The direct
    // loads through `loaded()` add none.
    EXPECT_EQ(events.errorListResets, 2);
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(FileOperationTest, LoadsAndTheHistoryFlag) {
    std::string a = loaded("a.c", "a\n");
    write("b.c", "b\n");
    // Loading b.c over the unmodified a.c replaces it, puts a.c on the recent list and raises
    // `session.skipHistory`.
    EXPECT_EQ(fileOperation(ed, session, "b.c", file_op::kLoad), 0u);
    EXPECT_EQ(ed.files[kEditBuffer].name, path("b.c"));
    EXPECT_TRUE(session.skipHistory);
    EXPECT_EQ(events.recent, std::vector<std::string>{a});

    // The flag set by code 8 keeps the next previous name off the list; 9 sets no flag.
    EXPECT_EQ(fileOperation(ed, session, "a.c", file_op::kLoadKeep), 0u);
    EXPECT_FALSE(session.skipHistory);
    // Because the flag was up, b.c was not added when a.c replaced it, so the list still holds
    // only a.c.
    EXPECT_EQ(events.recent.size(), 1u);

    ed.current = kErrorBuffer;
    write("errors.txt", "e\n");
    // A load into the error buffer converts LF to CR LF and resets the error list once. The final
    // check shows that it leaves the flag down.
    EXPECT_EQ(fileOperation(ed, session, "errors.txt", file_op::kLoad), 0u);
    EXPECT_EQ(buffer(kErrorBuffer), "e\r\n\x1A");
    EXPECT_EQ(events.errorListResets, 1);
    EXPECT_FALSE(session.skipHistory);
}

TEST_F(FileOperationTest, SaveUnderAnotherName) {
    writeTemplate();
    std::string a = loaded("a.c", "a\n");
    type("new text\n");
    std::string there = write("there.c", "old\n");
    // Save-as over an existing file replaces its bytes and moves the buffer to that name; the file
    // the text came from is untouched.
    EXPECT_EQ(fileOperation(ed, session, "there.c", file_op::kSaveAs), 0u);
    EXPECT_EQ(readFile(there), "new text\n");
    EXPECT_EQ(ed.files[kEditBuffer].name, there);
    EXPECT_EQ(readFile(a), "a\n");

    // Save-as-new to an unused name succeeds. The buffer then counts as saved (`isNew` false) and
    // is marked to write the editor's attributes.
    EXPECT_EQ(fileOperation(ed, session, "fresh.c", file_op::kSaveAsNew), 0u);
    EXPECT_EQ(readFile(path("fresh.c")), "new text\n");
    EXPECT_EQ(ed.files[kEditBuffer].name, path("fresh.c"));
    EXPECT_FALSE(ed.files[kEditBuffer].isNew);
    EXPECT_TRUE(ed.files[kEditBuffer].writeEAs);
    EXPECT_TRUE(events.recent.empty()); // coded saves leave the recent list alone
}

// save_to (18) over a name that is no file to write (a FIFO, a device, a socket, a folder, a
// kernel file) fails with 5 and leaves it alone; over an existing file it writes, even from a
// text that was never saved.
TEST_F(FileOperationTest, SaveAsOverANameThatIsNoFileGives5) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = path("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string socketName = path("socket");
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // `sun_path` is a fixed-size array; this guards the `strcpy` below, since the temporary
    // folder's path could be long.
    ASSERT_LT(socketName.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketName.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Captured so the check after the loop can prove no save wrote into the kernel file.
    const std::string comm = readFile("/proc/self/comm");

    // Each target is tried from a text never saved (cleared buffer) and from a text loaded from
    // a.c.
    for (bool named : {false, true}) {
        for (const std::string& target :
             {fifo, folder, std::string("/dev/null"), socketName, std::string("/proc/self/comm")}) {
            SCOPED_TRACE(target + (named ? " from a named text" : " from a new text"));
            if (named)
                loaded("a.c", "a\n");
            else
                clearBuffer(ed, kEditBuffer);
            type("new text\n");
            // This snapshot lets the check after the failure show that the buffer kept its old
            // name.
            const FileState before = ed.files[kEditBuffer];
            ui.events.clear();
            // Every such target fails the same way and shows exactly one box: the target with its
            // error text.
            EXPECT_EQ(fileOperation(ed, session, target, file_op::kSaveAs), rc::AccessDenied);
            EXPECT_EQ(ui.boxes(),
                      std::vector<std::string>{target + " | " + systemErrorText(rc::AccessDenied)});
            EXPECT_EQ(ed.files[kEditBuffer].name, before.name);
            // The failed save leaves the text marked modified.
            EXPECT_TRUE(ed.files[kEditBuffer].modificationCount != 0);
        }
    }
    ::close(s);
    // The kernel file still reads as before, so nothing was written into it.
    EXPECT_EQ(readFile("/proc/self/comm"), comm);

    clearBuffer(ed, kEditBuffer);
    type("new text\n");
    const std::string there = write("there.c", "old\n");
    EXPECT_EQ(fileOperation(ed, session, "there.c", file_op::kSaveAs), 0u);
    EXPECT_EQ(readFile(there), "new text\n");
    // Over the FIFO, save-as-new reports FileExists, not AccessDenied: any existing name is
    // refused as existing before its kind matters.
    EXPECT_EQ(fileOperation(ed, session, "fifo", file_op::kSaveAsNew), rc::FileExists);
}

TEST_F(FileOperationTest, ClaimGivesTheFileTheEditorsAttributes) {
    if (!easHere()) GTEST_SKIP() << "the test folder's file system keeps no user attributes";
    writeTemplate();
    std::string a = loaded("a.c", "a\n");
    // The plain file has no editor type, so attributes are off before the claim.
    ASSERT_FALSE(ed.files[kEditBuffer].writeEAs);
    EXPECT_EQ(fileOperation(ed, session, "", file_op::kClaim), 0u);
    EXPECT_TRUE(ed.files[kEditBuffer].writeEAs);
    EXPECT_EQ(files_testing::attribute(a, ".TYPE"),
              files_testing::typedValue(platform::eat::Ascii, "Quillet Edited"));

    // A template that cannot be read gives 281.
    loaded("b.c", "b\n");
    // Pointing the template at a missing file makes the claim fail, and the buffer stays without
    // attributes.
    session.templatePath = path("absent.eas");
    ui.events.clear();
    EXPECT_EQ(fileOperation(ed, session, "", file_op::kClaim), rc::EaValueUnsupportable);
    EXPECT_FALSE(ed.files[kEditBuffer].writeEAs);
}

// The menu's claim asks over the file's name first: Cancel changes nothing, OK claims, and a
// failure shows the system's message over the path.
TEST_F(FileOperationTest, TheMenusClaimAsksFirst) {
    if (!easHere()) GTEST_SKIP() << "the test folder's file system keeps no user attributes";
    writeTemplate();
    // The name has a space; the question below shows only the file name, while error boxes show
    // full paths.
    const std::string a = loaded("my file.c", "a\n");
    ui.events.clear();
    ui.answers = {mb::IdCancel};
    // Cancel is not an error: 0 is returned and the file gets no type attribute.
    EXPECT_EQ(claimOwnership(ed, session), 0u);
    EXPECT_EQ(ui.boxes(), std::vector<std::string>{"Claim Ownership of this file ? | my file.c"});
    EXPECT_FALSE(ed.files[kEditBuffer].writeEAs);
    EXPECT_FALSE(files_testing::attribute(a, ".TYPE"));

    // No answer is queued this time, and the claim goes ahead.
    ui.events.clear();
    EXPECT_EQ(claimOwnership(ed, session), 0u);
    EXPECT_TRUE(ed.files[kEditBuffer].writeEAs);
    EXPECT_EQ(files_testing::attribute(a, ".TYPE"),
              files_testing::typedValue(platform::eat::Ascii, "Quillet Edited"));

    loaded("b.c", "b\n");
    session.templatePath = path("absent.eas");
    ui.events.clear();
    EXPECT_EQ(claimOwnership(ed, session), rc::EaValueUnsupportable);
    // There are three boxes: the question, then the template's path with its open error text, then
    // the file's path with the claim's own code text.
    EXPECT_EQ(ui.boxes(), (std::vector<std::string>{"Claim Ownership of this file ? | b.c",
                                                    path("absent.eas") + " | " + systemErrorText(2),
                                                    path("b.c") + " | " + systemErrorText(281)}));
    EXPECT_FALSE(ed.files[kEditBuffer].writeEAs);

    // A text never written is not asked about.
    clearBuffer(ed, kEditBuffer);
    ui.events.clear();
    // An unnamed text returns 0 with no question and no box.
    EXPECT_EQ(claimOwnership(ed, session), 0u);
    EXPECT_TRUE(ui.boxes().empty());
}

} // namespace
