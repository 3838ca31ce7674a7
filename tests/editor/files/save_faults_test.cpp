// Faults in the real system calls while a file is saved: the disk filling up part-way, an I/O
// error, a failing flush, and the process killed at any point. The previous file stays intact
// with its attributes, or the new one is complete: never a mix.
#include "fault_injection.h"
#include "file_fixture.h"

#include "editor/files/editor_eas.h"
#include "editor/files/load_file.h"
#include "editor/files/save_file.h"
#include "platform/aside_copy.h"
#include "platform/paths.h"

#include <filesystem>
#include <set>

#include <csignal>
#include <unistd.h>

namespace {

using namespace quillet;
using fault_injection::Fault;
using fault_injection::Plan;
using fault_injection::Point;
using files_testing::attribute;
using testing_support::readFile;

std::string lines(const char* word, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(word) + " line " + std::to_string(i) + "\n";
    return text;
}

class SaveFaultTest : public files_testing::FileTest {
protected:
    SaveFaultTest() {
        doc = write("doc.c", oldText);
        if (easHere()) {
            files_testing::markAsEditors(doc);
            files_testing::setAttribute(doc, "other", "kept");
        }
        oldType = attribute(doc, std::string(kTypeEa));
    }

    // Loads the file, types the new text and saves it, in a child with `plan` armed. The
    // child's exit code is the save's result.
    fault_injection::ChildEnd save(Plan plan) {
        plan.folder = dir.path();
        return fault_injection::runChild(plan, [&] {
            if (loadFile(ed, session, doc, kEditBuffer) != platform::rc::NoError) return 200;
            type(newText);
            return int(saveFile(ed, session, doc, kEditBuffer));
        });
    }

    // The names in the folder besides the file itself.
    std::set<std::string> others() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename() != "doc.c") names.insert(e.path().filename());
        return names;
    }

    void expectOldFile() {
        EXPECT_EQ(readFile(doc), oldText);
        EXPECT_EQ(attribute(doc, std::string(kTypeEa)), oldType);
        if (easHere()) {
            EXPECT_EQ(attribute(doc, "other"), "kept");
        }
    }

    const std::string oldText = lines("old", 4000);
    const std::string newText = lines("new", 6000);
    std::string doc;
    std::optional<std::string> oldType;
};

TEST_F(SaveFaultTest, AFullDiskOrAnIoErrorKeepsThePreviousFile) {
    const std::uint64_t size = newText.size();
    struct Case {
        Fault fault;
        Point point;
        std::uint64_t after;
        int code; // the save's result (0: any failure)
    } cases[] = {
        {Fault::DiskFull, Point::Write, 0, platform::rc::DiskFull},
        {Fault::DiskFull, Point::Write, 1, platform::rc::DiskFull},
        {Fault::DiskFull, Point::Write, 65536, platform::rc::DiskFull},
        {Fault::DiskFull, Point::Write, size - 1, platform::rc::DiskFull},
        {Fault::IoError, Point::Write, 0, 0},
        {Fault::IoError, Point::Write, size / 2, 0},
        {Fault::FlushError, Point::Flush, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fault " << int(c.fault) << " after " << c.after);
        fault_injection::ChildEnd end = save({c.fault, c.point, {}, c.after});
        ASSERT_EQ(end.signal, 0);
        if (c.code)
            EXPECT_EQ(end.exitCode, c.code);
        else
            EXPECT_NE(end.exitCode, 0);
        EXPECT_NE(end.exitCode, 200);
        expectOldFile();
        EXPECT_TRUE(others().empty()) << *others().begin(); // the temporary file is gone
    }
}

TEST_F(SaveFaultTest, KilledAnywhereLeavesTheOldFileOrTheNewOneWhole) {
    const std::uint64_t size = newText.size();
    struct Case {
        Point point;
        std::uint64_t after;
        bool renamed; // the new file has taken the name
    } cases[] = {
        {Point::Write, 0, false},        {Point::Write, 1, false},
        {Point::Write, 4096, false},     {Point::Write, size / 2, false},
        {Point::Write, size - 1, false}, {Point::Flush, 0, false},
        {Point::BeforeRename, 0, false}, {Point::AfterRename, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "killed at point " << int(c.point) << " after " << c.after);
        fault_injection::ChildEnd end = save({Fault::Kill, c.point, {}, c.after});
        EXPECT_EQ(end.signal, SIGKILL);
        if (c.renamed) {
            EXPECT_EQ(readFile(doc), newText);
            EXPECT_EQ(attribute(doc, std::string(kTypeEa)), oldType);
        } else {
            expectOldFile();
        }
        // A kill can leave only the hidden temporary file of the save behind, never a file
        // under the name.
        for (const std::string& name : others())
            EXPECT_EQ(name.rfind(".doc.c.~", 0), 0u) << name;
        for (const std::string& name : others())
            std::filesystem::remove(dir.file(name));
        ASSERT_TRUE(testing_support::fileExists(doc));
        if (c.renamed) write("doc.c", oldText);
    }
}

// A file with a second hard link is written in place after its contents were copied aside: a
// failure puts them back, and even a kill loses nothing: the next load of the file offers the
// text it had before (Yes puts it back, No keeps the file as it is and lets the copy go, Cancel
// loads nothing), and batch mode refuses the load, saying where the copy is.
TEST_F(SaveFaultTest, AFileWrittenInPlaceIsRestoredOrOfferedBackAfterAKill) {
    const std::string link = path("link.c");
    ASSERT_EQ(::link(doc.c_str(), link.c_str()), 0);
    auto asideNames = [] {
        std::string folder;
        EXPECT_EQ(platform::asideFolder(folder), 0u);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path());
        return names;
    };

    fault_injection::ChildEnd end = save({Fault::DiskFull, Point::Write, {}, newText.size() / 2});
    EXPECT_EQ(end.exitCode, platform::rc::DiskFull);
    EXPECT_EQ(readFile(doc), oldText);
    EXPECT_EQ(readFile(link), oldText);
    EXPECT_TRUE(asideNames().empty());

    struct Case {
        const char* what;
        bool window;
        int answer;
        platform::ReturnCode code;
        bool restored;   // the file holds the old text again
        bool copyKept;   // the copy is still there for a later load
        std::string box; // the question's or the refusal's caption
    };
    const Case cases[] = {
        {"Yes", true, mb::IdYes, 0, true, false, kAsideQuestion},
        {"No", true, mb::IdNo, 0, false, false, kAsideQuestion},
        {"Cancel", true, mb::IdCancel, platform::rc::Interrupt, false, true, kAsideQuestion},
        {"batch", false, mb::IdOk, platform::rc::AccessDenied, false, true, kAsideRefusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        end = save({Fault::Kill, Point::Write, {}, newText.size() / 2});
        ASSERT_EQ(end.signal, SIGKILL);
        const std::string mixed = readFile(doc);
        ASSERT_NE(mixed, oldText);
        EXPECT_EQ(readFile(link), mixed) << "one file under two names";
        ASSERT_EQ(asideNames().size(), 2u) << "the copy and its record";

        clearBuffer(ed, kEditBuffer);
        ui.events.clear();
        ui.interactive = c.window;
        ui.answers = {c.answer};
        bool reported = false;
        EXPECT_EQ(loadFile(ed, session, doc, kEditBuffer, &reported), c.code);
        const std::vector<std::string> boxes = ui.boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind(c.box + " | " + doc + " (kept in ", 0), 0u) << boxes[0];
        EXPECT_EQ(reported, c.code != 0);
        EXPECT_EQ(readFile(doc), c.restored ? oldText : mixed);
        EXPECT_EQ(readFile(link), readFile(doc));
        if (c.code == 0) {
            EXPECT_EQ(ed.files[kEditBuffer].name, doc);
            EXPECT_EQ(ed.files[kEditBuffer].fileSize, readFile(doc).size());
        } else {
            EXPECT_FALSE(ed.files[kEditBuffer].isNamed);
        }
        EXPECT_EQ(asideNames().size(), c.copyKept ? 2u : 0u);
        for (const std::string& name : asideNames())
            std::filesystem::remove(name);
        ui.interactive = true;
        write("doc.c", oldText);
    }
}

} // namespace
