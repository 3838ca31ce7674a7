// Loading files: round trips of every line-end form, encodings, refusals, the sharing rules and
// a load that fails part way.
#include "editor/files/load_file.h"

#include "file_fixture.h"

#include "editor/core/buffer_invariants.h"
#include "editor/core/editor.h"
#include "editor/files/editor_eas.h"
#include "editor/files/file_commands.h"
#include "editor/files/file_handles.h"
#include "editor/files/save_file.h"
#include "platform/ea.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace quillet;
using editor_testing::escaped;
using files_testing::FileTest;
using files_testing::OtherHolder;
using testing_support::readFile;
namespace rc = platform::rc;

class LoadTest : public FileTest {};

// Load, check the buffer, save with the EOF option off: the file comes back as it was.
TEST_F(LoadTest, RoundTripsOfEveryForm) {
    struct {
        const char* what;
        std::string file;
        std::string buffer; // EOF character left out
        LineEndForm form;
        std::string saved; // what a save writes back
    } cases[] = {
        {"LF", "int a;\nint b;\n", "int a;\r\nint b;\r\n", LineEndForm::Lf, "int a;\nint b;\n"},
        {"CR LF", "a\r\nb", "a\r\nb", LineEndForm::CrLf, "a\r\nb"},
        {"CR", "a\rb\r", "a\r\nb\r\n", LineEndForm::Cr, "a\rb\r"},
        {"NUL first", std::string("\0\1\n\2", 4), std::string("\0\1\n\2", 4), LineEndForm::CrLf,
         std::string("\0\1\n\2", 4)},
        {"empty", "", "", LineEndForm::Lf, ""},
        {"ends in 0x1A", "a\nb\n\x1A", "a\r\nb\r\n", LineEndForm::Lf, "a\nb\n"},
        {"no line end", "word", "word", LineEndForm::Lf, "word"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.events.clear();
        std::string file = write("round.c", c.file);
        ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
        EXPECT_EQ(escaped(buffer()), escaped(c.buffer + "\x1A"));
        EXPECT_EQ(ed.files[kEditBuffer].lineEnds, c.form);
        EXPECT_EQ(ed.buf().lineCount,
                  std::uint32_t(std::count(c.buffer.begin(), c.buffer.end(), '\n')));
        if (c.buffer.find('\0') == std::string::npos) {
            EXPECT_EQ(te.broken(), "");
        }
        EXPECT_EQ(ed.files[kEditBuffer].fileSize, c.file.size());
        EXPECT_TRUE(ui.boxes().empty());

        ed.files[kEditBuffer].modificationCount = 1;
        ASSERT_EQ(saveFile(ed, session, file, kEditBuffer), 0u);
        EXPECT_EQ(escaped(readFile(file)), escaped(c.saved));
        EXPECT_EQ(ed.files[kEditBuffer].fileSize, c.saved.size());

        // The EOF option writes the buffer's last byte too.
        setting(setting::kSaveEofCharacter, true);
        ASSERT_EQ(saveFile(ed, session, file, kEditBuffer), 0u);
        EXPECT_EQ(escaped(readFile(file)), escaped(c.saved + "\x1A"));
        setting(setting::kSaveEofCharacter, false);
    }
}

// A file of many read blocks: line ends held back at block boundaries, growth beyond the first
// commit, the helper that fills pages ahead; the save gives back the very same bytes.
TEST_F(LoadTest, LargeFilesLoadAndSaveExactly) {
    editor_testing::TestEditor big(std::size_t(96) << 20);
    std::string original;
    for (int i = 0; original.size() < (std::size_t(20) << 20); ++i)
        original += std::string(std::size_t(i % 61), char('A' + i % 26)) + "\r";
    std::string expected;
    expected.reserve(original.size() * 2);
    for (char c : original) {
        expected += c;
        if (c == '\r') expected += '\n';
    }
    std::string file = write("big.txt", original);
    ASSERT_EQ(loadFile(big.ed, session, file, kEditBuffer), 0u);
    const TextBuffer& b = big.ed.buffers[kEditBuffer];
    ASSERT_EQ(b.length, expected.size() + 1);
    EXPECT_TRUE(std::string_view(b.text, b.length - 1) == expected);
    EXPECT_EQ(b.lineCount, std::uint32_t(std::count(original.begin(), original.end(), '\r')));
    EXPECT_EQ(big.broken(), "");
    EXPECT_EQ(big.ed.files[kEditBuffer].lineEnds, LineEndForm::Cr);
    EXPECT_LE(b.committed,
              b.length + 2 * platform::kPageSize); // the room used while reading is given back

    big.ed.files[kEditBuffer].modificationCount = 1;
    ASSERT_EQ(saveFile(big.ed, session, file, kEditBuffer), 0u);
    EXPECT_TRUE(readFile(file) == original);
}

TEST_F(LoadTest, StateAfterALoad) {
    std::string first = write("first.c", "one\n");
    std::string second = write("sub.c", "two\n");
    ASSERT_EQ(loadFile(ed, session, first, kEditBuffer), 0u);
    type("changed\n");
    ed.files[kEditBuffer].modificationCount = 0;
    ed.eventCounter = 40;
    undo.resets = 0;
    ASSERT_EQ(loadFile(ed, session, "sub.c", kEditBuffer), 0u); // relative to the working folder
    const FileState& f = ed.files[kEditBuffer];
    EXPECT_EQ(f.name, second);
    EXPECT_TRUE(f.isNamed);
    EXPECT_FALSE(f.isNew);
    EXPECT_FALSE(f.writeEAs);
    EXPECT_EQ(f.modificationCount, 0);
    EXPECT_EQ(f.fileHandle, kNoFile); // share locking is off by default
    EXPECT_EQ(session.workingDirectory, dir.path());
    EXPECT_EQ(events.recent, std::vector<std::string>{first});
    EXPECT_EQ(undo.resets, 1);
    EXPECT_EQ(ed.eventCounter, 0u);
    EXPECT_EQ(ed.buf().cursor, 0u);
    EXPECT_EQ(ui.events.back(), "title");

    // The skip-history flag keeps the previous name off the list once, then is cleared.
    session.skipHistory = true;
    ASSERT_EQ(loadFile(ed, session, first, kEditBuffer), 0u);
    EXPECT_FALSE(session.skipHistory);
    EXPECT_EQ(events.recent.size(), 1u);

    // The error buffer takes its name and nothing of the edit buffer's.
    ASSERT_EQ(loadFile(ed, session, second, kErrorBuffer), 0u);
    EXPECT_EQ(ed.files[kErrorBuffer].name, second);
    EXPECT_EQ(ed.files[kEditBuffer].name, first);
    EXPECT_EQ(events.recent.size(), 1u);
}

TEST_F(LoadTest, EncodingIsDecidedByTheBytes) {
    struct {
        std::string bytes;
        TextEncoding encoding;
    } cases[] = {
        {"plain ascii\n", TextEncoding::Utf8},
        {"caf\xc3\xa9\n", TextEncoding::Utf8},
        {"caf\x82 in code page 850\n", TextEncoding::Cp850},
        {"", TextEncoding::Utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(escaped(c.bytes));
        ed.files[kEditBuffer].encoding = TextEncoding::Utf8;
        if (c.encoding == TextEncoding::Utf8) ed.files[kEditBuffer].encoding = TextEncoding::Cp850;
        ASSERT_EQ(loadFile(ed, session, write("enc.txt", c.bytes), kEditBuffer), 0u);
        EXPECT_EQ(ed.files[kEditBuffer].encoding, c.encoding);
    }
}

TEST_F(LoadTest, OnlyRegularFilesAreOpenedAndNothingBlocks) {
    ASSERT_EQ(loadFile(ed, session, write("keep.c", "kept\n"), kEditBuffer), 0u);
    std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string targets[] = {fifo, dir.path(), path("missing.c")};
    const platform::ReturnCode codes[] = {rc::AccessDenied, rc::AccessDenied, rc::FileNotFound};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(targets[i]);
        ui.events.clear();
        bool reported = false;
        EXPECT_EQ(loadFile(ed, session, targets[i], kEditBuffer, &reported), codes[i]);
        EXPECT_TRUE(reported);
        EXPECT_EQ(ui.boxes(),
                  std::vector<std::string>{targets[i] + " | " + systemErrorText(codes[i])});
        // Refused before anything was dropped: the buffer keeps its file.
        EXPECT_EQ(buffer(), "kept\r\n\x1A");
        EXPECT_EQ(ed.files[kEditBuffer].name, path("keep.c"));
    }
}

// A failure after the old text was dropped leaves a valid empty, unnamed buffer.
TEST_F(LoadTest, AFailedReadLeavesAnEmptyUnnamedBuffer) {
    ASSERT_EQ(loadFile(ed, session, write("old.c", "old text\n"), kEditBuffer), 0u);
    ed.files[kEditBuffer].attributes = kAttributeReadOnly;
    undo.resets = 0;
    // Larger than the test editor's region: the commit is refused with code 8.
    std::string big = write("big.c", std::string(editor_testing::kTestRegionSize + 10, 'x'));
    ui.events.clear();
    bool reported = false;
    EXPECT_EQ(loadFile(ed, session, big, kEditBuffer, &reported), rc::NotEnoughMemory);
    EXPECT_TRUE(reported);
    const FileState& f = ed.files[kEditBuffer];
    EXPECT_EQ(ed.buf().length, 1u);
    EXPECT_EQ(buffer(), "\x1A");
    EXPECT_EQ(te.broken(), "");
    EXPECT_FALSE(f.isNamed);
    EXPECT_TRUE(f.name.empty());
    EXPECT_TRUE(f.isNew);
    EXPECT_EQ(f.attributes, 0u);
    EXPECT_EQ(f.modificationCount, 0);
    EXPECT_EQ(undo.resets, 1);
    EXPECT_EQ(ui.events.back(), "title");

    // Growth by the line-end conversion is refused the same way.
    std::string lines(editor_testing::kTestRegionSize / 2 + 100, '\n');
    EXPECT_EQ(loadFile(ed, session, write("lines.c", lines), kEditBuffer), rc::NotEnoughMemory);
    EXPECT_EQ(buffer(), "\x1A");
    EXPECT_FALSE(ed.files[kEditBuffer].isNamed);

    // The empty buffer saves as an empty file under a name.
    EXPECT_EQ(saveFile(ed, session, path("after.c"), kEditBuffer), 0u);
    EXPECT_EQ(readFile(path("after.c")), "");
}

TEST_F(LoadTest, ShareLockingKeepsTheFileHeldAgainstOtherProcesses) {
    setting(setting::kShareLocking, true);
    std::string file = write("held.c", "x\n");
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_NE(ed.files[kEditBuffer].fileHandle, kNoFile);
    {
        OtherHolder other(file);
        EXPECT_FALSE(other.holds());
    }
    // Reloading the same file is not stopped by the buffer's own hold.
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_TRUE(ui.boxes().empty());
    // The error buffer never keeps its file.
    ASSERT_EQ(loadFile(ed, session, file, kErrorBuffer), 0u);
    EXPECT_EQ(ed.files[kErrorBuffer].fileHandle, kNoFile);
    // A save keeps holding the file that now carries the name.
    ed.files[kEditBuffer].modificationCount = 1;
    ASSERT_EQ(saveFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_TRUE(isSameFile(ed.files[kEditBuffer].fileHandle, file));
    {
        OtherHolder other(file);
        EXPECT_FALSE(other.holds());
    }
    clearBuffer(ed, kEditBuffer);
    EXPECT_EQ(ed.files[kEditBuffer].fileHandle, kNoFile);
    OtherHolder other(file);
    EXPECT_TRUE(other.holds());
}

TEST_F(LoadTest, ASharingViolationOffersReadOnly) {
    setting(setting::kShareLocking, true);
    std::string file = write("shared.c", "shared\n");
    ASSERT_EQ(loadFile(ed, session, write("mine.c", "mine\n"), kEditBuffer), 0u);
    OtherHolder other(file);
    ASSERT_TRUE(other.holds());

    ui.answers = {mb::IdCancel};
    ui.events.clear();
    bool reported = true;
    EXPECT_EQ(loadFile(ed, session, file, kEditBuffer, &reported), rc::SharingViolation);
    EXPECT_FALSE(reported);
    EXPECT_EQ(ui.boxes(),
              std::vector<std::string>{"File Sharing Violation - open as read-only? | " + file});
    EXPECT_EQ(buffer(), "mine\r\n\x1A");

    ui.answers = {mb::IdOk};
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_EQ(buffer(), "shared\r\n\x1A");
    EXPECT_EQ(ed.files[kEditBuffer].attributes, kAttributeReadOnly);
    ed.files[kEditBuffer].modificationCount = 1;
    EXPECT_EQ(saveFile(ed, session, file, kEditBuffer), rc::AccessDenied);
    // Saving under the same name is still refused: the read-only handle holds nothing.
    EXPECT_EQ(saveUnderName(ed, session, kEditBuffer, file, false), rc::SharingViolation);
    EXPECT_EQ(readFile(file), "shared\n");

    // Without share locking files are read denying nothing: no question.
    setting(setting::kShareLocking, false);
    ui.events.clear();
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_EQ(ed.files[kEditBuffer].attributes, 0u);
    EXPECT_TRUE(ui.boxes().empty());
    // But a save respects the other holder.
    ed.files[kEditBuffer].modificationCount = 1;
    EXPECT_EQ(saveFile(ed, session, file, kEditBuffer), rc::SharingViolation);
    EXPECT_EQ(ed.files[kEditBuffer].modificationCount, 1);
}

TEST_F(LoadTest, AFileTheUserMayNotWriteOpensReadOnlyUnderShareLocking) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    setting(setting::kShareLocking, true);
    std::string file = write("locked.c", "ro\n");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_EQ(ed.files[kEditBuffer].attributes, kAttributeReadOnly);
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(LoadTest, TheEditorsAttributesAreReadOnLoad) {
    if (!easHere()) GTEST_SKIP() << "the test folder's file system keeps no user attributes";
    std::string owned = write("owned.c", "a\nb\nc\n");
    files_testing::markAsEditors(owned);
    JumpMarks marks;
    assignJumpMarks(marks, std::vector<std::uint32_t>{2, 3});
    files_testing::setAttribute(owned, "KV.JUMPMK", jumpMarksValue(marks));
    ASSERT_EQ(loadFile(ed, session, owned, kEditBuffer), 0u);
    EXPECT_TRUE(ed.files[kEditBuffer].writeEAs);
    EXPECT_EQ(ed.jumpMarks.count, 2u);
    EXPECT_EQ(ed.jumpMarks.lines[1], 3u);
    EXPECT_FALSE(ed.jumpMarks.changed);

    std::string foreign = write("foreign.c", "a\n");
    files_testing::setAttribute(foreign, ".TYPE",
                                files_testing::typedValue(platform::eat::Ascii, "C Code"));
    ASSERT_EQ(loadFile(ed, session, foreign, kEditBuffer), 0u);
    EXPECT_FALSE(ed.files[kEditBuffer].writeEAs);
    EXPECT_EQ(ed.jumpMarks.count, 0u);
    // Saving a file of another type never adds attributes to it.
    ed.files[kEditBuffer].modificationCount = 1;
    ASSERT_EQ(saveFile(ed, session, foreign, kEditBuffer), 0u);
    EXPECT_FALSE(files_testing::attribute(foreign, "KV.JUMPMK"));
}

} // namespace
