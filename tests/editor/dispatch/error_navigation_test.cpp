// Parse File and the error steps: their enabling rules (menu and keys), the cursor and the flags
// each step leaves, the find script each step runs, and the error buffer kept from edits while
// the parse output arrives in it.
#include "editor/dispatch/error_navigation.h"

#include "editor/core/line_model.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/menu_state.h"
#include "editor/parse/parse_runner.h"

#include "commands_fixture.h"

#include <functional>

namespace {

using namespace quillet;
using dispatch_testing::DispatchTest;

class ErrorStepsTest : public DispatchTest {
protected:
    ErrorStepsTest() {
        d.runScript = [this](int slot) { scripts.push_back(slot); };
    }
    // Three lines of output in the error list, as a run leaves it.
    void captured(std::string_view text = "a.c:1: one\na.c:2: two\na.c:3: three\n") {
        te.load(text, kErrorBuffer);
        errorListLoaded(d);
    }
    bool itemEnabled(int id) {
        for (const MenuItemState& item : initMenu(d, submenu::Tools).items)
            if (item.id == id) return item.enabled;
        ADD_FAILURE() << "no item " << id;
        return false;
    }
    std::vector<int> scripts; // the slots the steps asked to run
};

TEST_F(ErrorStepsTest, StepsWalkTheListAndRunTheFindScriptOnEachLine) {
    load("int x;|");
    captured();
    struct Step {
        const char* keys;
        std::uint32_t line;
        bool next, previous;
        bool runs; // the step is taken and runs the find script
    };
    const Step steps[] = {
        {"A-i", 1, true, false, true}, {"A-n", 2, true, true, true},
        {"A-n", 3, false, true, true}, // the last line: Next goes off
        {"A-n", 3, false, true, false}, // and its key does nothing
        {"A-r", 2, true, true, true},  {"A-i", 1, true, false, true},
    };
    std::size_t runs = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.keys) + " to line " + std::to_string(s.line));
        ed.current = kEditBuffer; // the find script left the file shown
        ed.buffers[kEditBuffer].selectionActive = 1; // a block in the file goes with each step
        keys(s.keys);
        if (s.runs) ++runs;
        EXPECT_EQ(scripts.size(), runs);
        if (!s.runs) continue;
        EXPECT_EQ(ed.current, kErrorBuffer);
        EXPECT_EQ(ed.buf().cursorLine, s.line);
        EXPECT_EQ(d.errors.nextAvailable, s.next);
        EXPECT_EQ(d.errors.previousAvailable, s.previous);
        EXPECT_EQ(itemEnabled(cmd::NextError), s.next);
        EXPECT_EQ(itemEnabled(cmd::PreviousError), s.previous);
        EXPECT_EQ(ed.buffers[kEditBuffer].selectionActive, 0u);
    }
    EXPECT_EQ(scripts, std::vector<int>(runs, kParseScript));
}

TEST_F(ErrorStepsTest, NextAndPreviousKeepTheDisplayColumn) {
    captured("\tx\n12345678y\nab\n");
    dispatchCommand(d, cmd::FirstError);
    moveCursorTo(ed, 1); // behind the TAB: display column 8
    dispatchCommand(d, cmd::NextError);
    EXPECT_EQ(state(), "\tx\n12345678|y\nab\n");
    dispatchCommand(d, cmd::NextError);
    EXPECT_EQ(state(), "\tx\n12345678y\nab|\n");
    dispatchCommand(d, cmd::PreviousError);
    EXPECT_EQ(state(), "\tx\n12|345678y\nab\n");
}

TEST_F(ErrorStepsTest, TheStepsNeedAListAndNoRun) {
    struct Case {
        const char* situation;
        std::function<void()> setup;
        bool first;
    };
    const Case cases[] = {
        {"a list", [] {}, true},
        {"no list", [this] { d.errors.listPresent = false; }, false},
        {"a parse running", [this] { d.parseRunning = true; }, false},
        {"the list reset by a file operation", [this] { d.errorListReset(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        captured();
        d.parseRunning = false;
        scripts.clear();
        c.setup();
        EXPECT_EQ(itemEnabled(cmd::FirstError), c.first);
        keys("A-i");
        EXPECT_EQ(scripts.size(), c.first ? 1u : 0u);
        ed.current = kEditBuffer;
    }
}

TEST_F(ErrorStepsTest, ParseFileNeedsANamedWritableFileParsingOnAndNoRun) {
    struct Case {
        const char* situation;
        std::function<void(FileState&)> setup;
        bool enabled;
    };
    const Case cases[] = {
        {"a named file", [](FileState&) {}, true},
        {"an unnamed text", [](FileState& f) { f.isNamed = false; }, false},
        {"a file opened read-only",
         [](FileState& f) { f.attributes = kAttributeReadOnly; }, false},
        {"parsing switched off",
         [this](FileState&) { ed.settings &= ~setting::kParsingEnabled; }, false},
        {"a run in progress", [this](FileState&) { d.parseRunning = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        load("int x;|");
        ed.settings = setting::kDefaults;
        d.parseRunning = false;
        FileState& f = ed.files[kEditBuffer];
        f.isNamed = true;
        f.name = "/src/a.c";
        c.setup(f);
        EXPECT_EQ(itemEnabled(cmd::ParseFile), c.enabled);
    }
}

TEST_F(ErrorStepsTest, TheErrorBufferTakesNoEditsWhileTheOutputArrives) {
    captured("out|put\n");
    ed.current = kErrorBuffer;
    d.parseRunning = true;
    keys("x Backspace Delete Enter");
    EXPECT_EQ(state(), "out|put\n");
    EXPECT_FALSE(shownTextWritable(d));
    // Moving and looking are still allowed.
    keys("Right");
    EXPECT_EQ(state(), "outp|ut\n");
    // The file takes edits meanwhile, and so does the list once the run has ended.
    ed.current = kEditBuffer;
    load("a|");
    keys("x");
    EXPECT_EQ(state(), "ax|");
    ed.current = kErrorBuffer;
    d.parseRunning = false;
    keys("y");
    EXPECT_EQ(state(), "outpy|ut\n");
}

} // namespace
