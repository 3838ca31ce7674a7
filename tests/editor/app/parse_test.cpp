// The parse runner and the error steps in the window, as a new user meets them: a fresh profile
// gets the shipped script library, Alt+P runs the system's C compiler on the file, the error
// list shows its messages, and Alt+I, Alt+N and Alt+R take the cursor to each reported place.
// Also the faults: no find script, a find script with an error, a compiler that does not exist,
// a command that never ends (Esc stops it), no parse command.
#include "app_fixture.h"

#include "editor/app/parse_window.h"
#include "editor/app/script_window.h"
#include "editor/core/editor.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/menu_state.h"
#include "qt_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

namespace {

using app_testing::WindowTest;
using quillet::app::MainWindow;
using quillet::ParseIndicator;

// Two errors (the first after a TAB: the compiler counts it as reaching column 9) and a warning.
constexpr const char* kTwoErrors = "int main(void)\n{\n\tint x = y;\n\treturn z;\n}\n";

class ParseWindowTest : public WindowTest {
protected:
    // A window as a new user's first start opens it: the library copied into the (empty) script
    // directory, its MAIN.SCR run, the default parse profile.
    std::unique_ptr<MainWindow> openFresh(const std::string& text = kTwoErrors,
                                          const std::string& name = "two.c") {
        quillet::app::WindowConfig c = config();
        c.shippedScripts = QUILLET_LIBRARY_SOURCE;
        quillet::StartOptions options;
        options.fileName = dir.write(name, text);
        auto window = std::make_unique<MainWindow>(options, c);
        window->show();
        EXPECT_TRUE(window->startUp());
        waitForScripts(*window);
        return window;
    }
    // Every script run asked for so far has ended, and the window has taken its end in (the
    // end notice goes out before the count).
    void waitForScripts(MainWindow& window) {
        const quillet::script::ScriptEngine& engine = window.scripts()->engine();
        EXPECT_TRUE(testing_support::waitUntil(
            [&] { return engine.runsEnded() >= engine.runsRequested(); }));
        settle();
    }
    // Every parse started so far has ended, and the window has taken its end in: the error list
    // and the steps' state are set from the end notice, after the running flag is clear.
    void waitForParse(MainWindow& window) {
        const quillet::ParseRunner& runner = window.parse().runner();
        EXPECT_TRUE(testing_support::waitUntil(
            [&] { return runner.runsEnded() >= runner.runsStarted(); }, 60000));
        settle();
    }
    // Keys that run the find script, then the run; false when they started none.
    bool step(MainWindow& window, const char* key) {
        const std::uint64_t asked = window.scripts()->engine().runsRequested();
        keys(window, key);
        waitForScripts(window);
        return window.scripts()->engine().runsRequested() > asked;
    }
    // Where the cursor stands: "file line:column" (column in bytes from 0), in the buffer shown.
    std::string place(MainWindow& window) {
        quillet::Editor& ed = window.editor();
        quillet::EditorLock::Guard guard(ed.lock);
        const std::string& name = ed.file().name;
        return (ed.current == quillet::kErrorBuffer ? std::string("errors")
                                                    : name.substr(name.rfind('/') + 1)) +
               " " + std::to_string(ed.buf().cursorLine) + ":" +
               std::to_string(ed.buf().column);
    }
    std::string errorList(MainWindow& window) {
        quillet::Editor& ed = window.editor();
        quillet::EditorLock::Guard guard(ed.lock);
        const quillet::TextBuffer& b = ed.buffers[quillet::kErrorBuffer];
        return std::string(b.text, b.length - 1);
    }
    void setParse(MainWindow& window, const std::string& command, const std::string& script) {
        window.settingsStore().settings().parseCommand = command;
        window.settingsStore().settings().parseScript = script;
    }
};

TEST_F(ParseWindowTest, AltPCompilesAndTheStepsGoToEachReportedPlace) {
    auto window = openFresh();
    EXPECT_TRUE(testing_support::fileExists(dir.file("GCCERR.SCR")));
    quillet::app::ParseWindow& parse = window->parse();
    EXPECT_FALSE(parse.indicator().isVisible());

    keys(*window, "A-p");
    waitForParse(*window);
    const std::string list = errorList(*window);
    EXPECT_NE(list.find("two.c:3:17: error:"), std::string::npos) << list;
    EXPECT_NE(list.find("two.c:4:16: error:"), std::string::npos) << list;
    EXPECT_NE(list.find("\r\n"), std::string::npos); // line ends as the editor keeps them
    EXPECT_TRUE(window->dispatcher().errors.listPresent);
    EXPECT_TRUE(parse.indicator().isVisible());
    EXPECT_EQ(parse.picture(), ParseIndicator::Failed);

    // Each step lands on the place the message names, the compiler's display column turned into
    // the byte column; lines that are no message (excerpts, carets) are passed over in the
    // direction of the step.
    const std::pair<const char*, const char*> steps[] = {
        {"A-i", "two.c 3:9"}, // 3:17 error, behind the TAB
        {"A-n", "two.c 3:9"}, // its note
        {"A-n", "two.c 4:8"}, // 4:16 error
        {"A-n", "two.c 3:5"}, // 3:13 warning
        {"A-r", "two.c 4:8"},
        {"A-r", "two.c 3:9"},
    };
    for (const auto& [key, expected] : steps) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(step(*window, key));
        EXPECT_EQ(place(*window), expected);
    }
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{});

    // Alt+V shows the list at the line the last step read.
    keys(*window, "A-v");
    EXPECT_EQ(window->editor().current, quillet::kErrorBuffer);
    EXPECT_EQ(window->windowTitle().toStdString(), "View Error List *");
    keys(*window, "A-v");
    EXPECT_EQ(window->windowTitle().toStdString(), "Quillet - " + dir.file("two.c"));

    // The Tools menu hides the indicator once the run is over.
    window->menu(quillet::submenu::Tools)->aboutToShow();
    EXPECT_FALSE(parse.indicator().isVisible());
}

TEST_F(ParseWindowTest, ANameWithBlanksQuotesAndDollarsIsCompiledAndFoundAsItIs) {
    const std::string name = "my 'odd' $HOME `id` file.c";
    auto window = openFresh("int f(void)\n{\n  return q;\n}\n", name);
    keys(*window, "A-p");
    waitForParse(*window);
    EXPECT_NE(errorList(*window).find(dir.file(name) + ":3:10: error:"), std::string::npos)
        << errorList(*window);
    EXPECT_TRUE(step(*window, "A-i"));
    EXPECT_EQ(place(*window), name + " 3:9");
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{});
}

TEST_F(ParseWindowTest, AFileInAnotherPlaceIsOpenedAtItsLine) {
    auto window = openFresh("int x;\n");
    const std::string other = dir.write("other.c", "a\nb\n\tc\n");
    setParse(*window, "printf '%s:3:9: error: here\\n' '" + other + "' >&2; exit 1", "GCCERR.SCR");
    keys(*window, "A-p");
    waitForParse(*window);
    EXPECT_TRUE(step(*window, "A-i"));
    EXPECT_EQ(place(*window), "other.c 3:1");
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{});
}

TEST_F(ParseWindowTest, FaultsEndInABoxOrAMessageNeverAHang) {
    auto window = openFresh();
    dir.write("BAD.SCR", "set(x, 7 / 0);\n");
    struct Case {
        const char* situation;
        std::string command;
        std::string script;
        std::string listHas;            // in the error list after Alt+P
        ParseIndicator picture;
        std::string boxCaption;         // of the box Alt+I brings, "" for none
        // A run ends with the file shown; a script that cannot be loaded does not run, and the
        // step leaves the list shown at its line.
        const char* placeAfterStep;
        bool runs; // the step runs the find script
    };
    const Case cases[] = {
        {"a compiler that does not exist", "no-such-compiler-here $$(file)", "GCCERR.SCR",
         "not found", ParseIndicator::Failed, "", "two.c 1:0", true},
        {"no such find script", "echo 'two.c:1: x' >&2; exit 1", "NOSUCH.SCR", "two.c:1: x",
         ParseIndicator::Failed, dir.file("NOSUCH.SCR"), "errors 1:0", false},
        {"a find script with an error", "echo 'two.c:1: x' >&2", "BAD.SCR", "two.c:1: x",
         ParseIndicator::Succeeded, "divide by zero", "two.c 1:0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        boxes.boxes.clear();
        if (window->editor().current != quillet::kEditBuffer) keys(*window, "A-v");
        setParse(*window, c.command, c.script);
        keys(*window, "A-p");
        waitForParse(*window);
        EXPECT_NE(errorList(*window).find(c.listHas), std::string::npos) << errorList(*window);
        EXPECT_EQ(window->parse().picture(), c.picture);
        EXPECT_EQ(step(*window, "A-i"), c.runs);
        EXPECT_EQ(place(*window), c.placeAfterStep);
        if (c.boxCaption.empty()) {
            EXPECT_EQ(boxes.boxes, std::vector<std::string>{});
        } else {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].substr(0, c.boxCaption.size()), c.boxCaption);
        }
    }

    // No command: the box, and nothing runs.
    keys(*window, "A-v");
    boxes.boxes.clear();
    setParse(*window, "", "GCCERR.SCR");
    keys(*window, "A-p");
    settle();
    EXPECT_FALSE(window->dispatcher().parseRunning.load());
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{
                               "Error | Error - Parse Command missing. Set Parse Profile"});
}

TEST_F(ParseWindowTest, OutputWithoutEndFillsTheListStopsTheCommandAndSaysSo) {
    auto window = openFresh();
    setParse(*window, "yes 'two.c:1: again' >&2", "GCCERR.SCR");
    keys(*window, "A-p");
    waitForParse(*window);
    const std::string list = errorList(*window);
    EXPECT_GT(list.size(), 1u << 20);
    EXPECT_EQ(list.substr(list.size() - 2), "\r\n");
    EXPECT_EQ(window->parse().picture(), ParseIndicator::Failed);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].substr(0, boxes.boxes[0].find(" | ")), dir.file("two.c"));
    EXPECT_NE(boxes.boxes[0].find("rc = 8"), std::string::npos);
    // The list is whole: the steps work on it.
    EXPECT_TRUE(step(*window, "A-i"));
    EXPECT_EQ(place(*window), "two.c 1:0");
}

TEST_F(ParseWindowTest, EscStopsACommandThatNeverEnds) {
    auto window = openFresh();
    setParse(*window, "echo started >&2; sleep 300", "GCCERR.SCR");
    keys(*window, "A-p");
    ASSERT_TRUE(testing_support::waitUntil([&] { return !errorList(*window).empty(); }));
    settle();
    EXPECT_TRUE(window->dispatcher().parseRunning.load());
    EXPECT_EQ(window->parse().picture(), ParseIndicator::Running);
    EXPECT_TRUE(window->parse().indicator().isVisible());
    // While it runs: no second run, no steps; the list may be watched but not edited.
    keys(*window, "A-p A-i");
    quillet::dispatchCommand(window->dispatcher(), quillet::cmd::ViewErrors);
    keys(*window, "x");
    EXPECT_EQ(errorList(*window), "started\r\n");
    keys(*window, "Esc");
    waitForParse(*window);
    EXPECT_EQ(window->parse().picture(), ParseIndicator::Failed);
    EXPECT_EQ(errorList(*window), "started\r\n");
}

TEST_F(ParseWindowTest, ClosingTheWindowStopsARunningCommand) {
    auto window = openFresh();
    setParse(*window, "sleep 300", "GCCERR.SCR");
    keys(*window, "A-p");
    EXPECT_TRUE(window->dispatcher().parseRunning.load());
    window->close(); // returns once the command's process group is gone
    EXPECT_FALSE(window->dispatcher().parseRunning.load());
}

} // namespace
