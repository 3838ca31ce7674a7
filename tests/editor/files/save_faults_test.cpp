// Faults in the real system calls while a file is saved: the disk filling up part-way, an I/O
// error, a failing flush, and the process killed at any point. The previous file stays intact
// with its attributes, or the new one is complete: never a mix.
#include "fault_injection.h"
#include "file_fixture.h"

#include "editor/files/editor_eas.h"
#include "editor/files/load_file.h"
#include "editor/files/save_file.h"
#include "platform/paths.h"

#include <filesystem>
#include <set>

#include <csignal>
#include <unistd.h>

namespace {

using namespace quillet;
using files_testing::attribute;
using fault_injection::Fault;
using fault_injection::Plan;
using fault_injection::Point;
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
        SCOPED_TRACE(testing::Message() << "killed at point " << int(c.point) << " after "
                                        << c.after);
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
// failure puts them back, and even a kill loses nothing, as the copy stays.
TEST_F(SaveFaultTest, AFileWrittenInPlaceIsRestoredOrItsCopyKept) {
    const std::string link = path("link.c");
    ASSERT_EQ(::link(doc.c_str(), link.c_str()), 0);
    const std::string asideFolder = platform::tempFolder();
    auto asideCopies = [&] {
        std::vector<std::string> copies;
        for (const auto& e : std::filesystem::directory_iterator(asideFolder))
            if (e.path().filename().string().rfind("westholm-aside-", 0) == 0)
                copies.push_back(e.path());
        return copies;
    };

    fault_injection::ChildEnd end = save({Fault::DiskFull, Point::Write, {}, newText.size() / 2});
    EXPECT_EQ(end.exitCode, platform::rc::DiskFull);
    EXPECT_EQ(readFile(doc), oldText);
    EXPECT_EQ(readFile(link), oldText);
    EXPECT_TRUE(asideCopies().empty());

    end = save({Fault::Kill, Point::Write, {}, newText.size() / 2});
    EXPECT_EQ(end.signal, SIGKILL);
    std::vector<std::string> copies = asideCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(copies[0]), oldText);
    EXPECT_EQ(readFile(doc), readFile(link));
    std::filesystem::remove(copies[0]);
}

} // namespace
