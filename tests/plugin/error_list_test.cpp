// The list window's logic and the edit link, with a fake host, editor and window.
#include "plugin/error_list.h"

#include "platform/edit_link_protocol.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace {

using namespace anvbuild;
namespace el = quillet::edit_link;

// The world around the list: a host that answers idle after `busyPolls` asks, an editor that
// records what it gets, a window that records what it shows.
class FakeHost : public ListHost, public ListView {
public:
    std::intptr_t sendHost(std::uint32_t message, std::uintptr_t mp1,
                           std::uintptr_t mp2) override {
        const std::uint32_t code = mp1 & 0xFFFF;
        if (message == KEDGE_WM_REQUEST) {
            requests.push_back(static_cast<int>(code));
            return 0;
        }
        if (code == KEDGE_QUERY_IDLE) {
            std::int32_t idle = busyPolls > 0 ? (--busyPolls, 0) : 1;
            std::memcpy(reinterpret_cast<void*>(mp2), &idle, sizeof idle);
            ++idleAsks;
            return 4;
        }
        if (code == KEDGE_QUERY_FIND_FILE) {
            char* buffer = reinterpret_cast<char*>(mp2);
            std::string found = projectKnows ? projectPath + buffer : "";
            std::memset(buffer, 0, mp1 >> 16);
            std::memcpy(buffer, found.data(), found.size());
            return static_cast<std::intptr_t>(found.size());
        }
        return 0;
    }
    void postEditor(platform::WindowHandle to, const platform::WindowMessage& m) override {
        editor.push_back(describe("post", to, m));
    }
    void sendEditor(platform::WindowHandle to, const platform::WindowMessage& m) override {
        editor.push_back(describe("send", to, m));
    }
    platform::ReturnCode startEditor(const std::vector<std::string>& argv) override {
        started = argv;
        return startResult;
    }
    std::uint32_t exchangeName(const std::string& name) override {
        exchange = name;
        return 77;
    }
    std::uint32_t exchangePosition(std::uint32_t line, std::uint32_t column) override {
        exchange = std::to_string(line) + "," + std::to_string(column);
        return 77;
    }
    void after(int ms, std::function<void()> task) override {
        EXPECT_EQ(ms, kIdlePollMs);
        timers.push_back(std::move(task));
    }
    platform::WindowHandle listHandle() override { return handle; }
    void showLinkUnavailable() override { errors.push_back("link unavailable"); }
    std::string editorPath() override { return "/opt/quillet"; }
    std::string compilerName() override { return "gcc"; }
    void showError(const std::string& caption, platform::ReturnCode code,
                   const std::string& subject) override {
        errors.push_back(caption + " " + std::to_string(code) + (subject.empty() ? "" : " ") +
                         subject);
    }
    std::string runFolder() override { return folder; }
    void statusLine(const std::string& text) override { status += text; }

    // ListView
    void setFiles(const std::vector<std::string>& f) override { files = f; }
    void setMessages(const std::vector<std::string>& lines) override { messages = lines; }
    void selectFile(int index) override { selected = index; }
    void setEditEnabled(bool enabled) override { editEnabled = enabled; }
    void setCompiler(const std::string& name) override { compiler = name; }
    void showWindow() override { shown = true; }
    void hideWindow() override { shown = false; }
    void setWaiting(bool w) override { waiting = w; }
    void focusProgram(unsigned long process) override { focused.push_back(process); }
    void showBox(const std::string&, const std::string&, bool) override {}

    static std::string describe(const char* how, platform::WindowHandle to,
                                const platform::WindowMessage& m) {
        return std::string(how) + " " + std::to_string(to) + ":" + std::to_string(m.msg) + "," +
               std::to_string(m.mp1) + "," + std::to_string(m.mp2);
    }
    void runTimers() {
        while (!timers.empty()) {
            auto task = std::move(timers.front());
            timers.pop_front();
            task();
        }
    }

    int busyPolls = 0;
    platform::WindowHandle handle = 4321;
    int idleAsks = 0;
    std::string projectPath = "/p/";
    bool projectKnows = true; // the host finds every name among the project's files
    std::string folder = "/nowhere";
    std::string status;
    platform::ReturnCode startResult = 0;
    std::vector<int> requests;
    std::vector<std::string> editor;
    std::vector<std::string> started;
    std::vector<std::string> errors;
    std::string exchange;
    std::deque<std::function<void()>> timers;
    std::vector<std::string> files, messages;
    int selected = -1;
    bool editEnabled = false, shown = false, waiting = false;
    std::vector<unsigned long> focused;
    std::string compiler;
};

std::vector<CompilerMessage> messages(std::initializer_list<const char*> lines) {
    std::vector<CompilerMessage> out;
    for (const char* line : lines)
        out.push_back(*parseMessageLine(line));
    return out;
}

class ErrorListTest : public ::testing::Test {
protected:
    ErrorListTest() { list.attachView(&host); }
    std::string post(std::uint32_t code, std::uint32_t mp2) {
        return FakeHost::describe("post", kEditor, {el::kCommandMessage, code, mp2});
    }
    // The list with an editor linked to it and file `index` chosen.
    void linkEditor() {
        EXPECT_EQ(list.editorMessage({el::kCommandMessage, el::kLinked, kEditor}), 0u);
        EXPECT_TRUE(list.editorLinked());
    }
    static constexpr platform::WindowHandle kEditor = 999;
    FakeHost host;
    ErrorList list{host};
};

TEST_F(ErrorListTest, AReportListsFilesOpensTheWindowAndEnablesTheMenuItem) {
    list.report(messages({"b.c:1:1: error: x", "a.c:2:2: warning: y", "cc1: warning: z",
                          "b.c:3:1: note: w"}));
    EXPECT_EQ(host.files, (std::vector<std::string>{"a.c", "b.c"}));
    EXPECT_TRUE(host.shown);
    EXPECT_EQ(host.requests, (std::vector<int>{KEDGE_COLLECT_FILES}));
    EXPECT_TRUE(list.errorsPresent());
    EXPECT_EQ(host.compiler, "gcc");
    // A build that ended 0 with messages keeps the menu item too: its output may hold errors.
    list.report(messages({"a.c:2:2: error: y"}));
    EXPECT_TRUE(list.errorsPresent());
    // Messages without a file open nothing.
    host.shown = false;
    list.report(messages({"cc1: warning: z"}));
    EXPECT_FALSE(host.shown);
    EXPECT_FALSE(list.errorsPresent());
}

TEST_F(ErrorListTest, ChoosingAFileWaitsForTheHostByTimerThenAsksForItsPath) {
    list.report(messages({"b.c:1:1: error: x", "a.c:2:2: warning: y", "b.c:3:1: note: w"}));
    host.busyPolls = 2;
    list.chooseFile(1);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"b.c:1:1: error: x", "b.c:3:1: note: w"}));
    EXPECT_TRUE(host.waiting);
    EXPECT_FALSE(host.editEnabled);
    EXPECT_EQ(host.idleAsks, 1);
    // A choice made meanwhile (keys typed on in the list) replaces the one waited for.
    list.chooseFile(0);
    EXPECT_EQ(host.selected, 0);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"a.c:2:2: warning: y"}));
    host.runTimers();
    EXPECT_EQ(host.idleAsks, 3);
    EXPECT_FALSE(host.waiting);
    EXPECT_EQ(list.chosenPath(), "/p/a.c");
    EXPECT_TRUE(host.editEnabled);
    list.edit();
    EXPECT_EQ(host.started, (std::vector<std::string>{"/opt/quillet", "-w4321", "/p/a.c"}));
}

TEST_F(ErrorListTest, AStopEndsTheWaitForTheHost) {
    list.report(messages({"a.c:2:2: warning: y"}));
    host.busyPolls = 1000;
    list.chooseFile(0);
    list.stop();
    host.runTimers();
    EXPECT_EQ(host.idleAsks, 1);
    EXPECT_TRUE(host.timers.empty());
}

TEST_F(ErrorListTest, TheLinkedEditorGoesToTheChosenMessage) {
    list.report(messages({"a.c:12:5: error: x", "a.c:70000:3: error: far"}));
    list.chooseFile(0);
    list.chooseMessage(0); // not linked yet: remembered
    EXPECT_TRUE(host.editor.empty());
    linkEditor();
    EXPECT_FALSE(host.editEnabled);
    const std::string near = FakeHost::describe(
        "send", kEditor, {el::kCommandMessage, el::kGotoPosition, el::packPosition(12, 4)});
    EXPECT_EQ(host.editor, (std::vector<std::string>{near}));
    EXPECT_TRUE(host.focused.empty()) << "the editor that just linked has the focus already";
    list.chooseMessage(1); // a line beyond 16 bits travels in the exchange block
    // A chosen message gives the editor (its process) the focus.
    EXPECT_EQ(host.focused, (std::vector<unsigned long>{kEditor / platform::kWindowsPerProcess}));
    EXPECT_EQ(host.exchange, "70000,2");
    EXPECT_EQ(host.editor.back(),
              FakeHost::describe("send", kEditor,
                                 {el::kCommandMessage,
                                  el::kGotoPosition | el::kPositionInExchange << 16, 77}));
}

TEST_F(ErrorListTest, GoToWaitsUntilTheEditorHasLoadedTheFile) {
    list.report(messages({"a.c:1:1: error: x", "b.c:4:2: error: y"}));
    list.chooseFile(0);
    linkEditor();
    host.editor.clear();
    list.chooseFile(1); // linked: the file is loaded
    EXPECT_EQ(host.exchange, "/p/b.c");
    EXPECT_EQ(host.editor, (std::vector<std::string>{post(el::kLoadFile, 77)}));
    list.chooseMessage(0);
    EXPECT_EQ(host.editor.size(), 1u);
    list.editorMessage({el::kCommandMessage, el::kLoaded, kEditor});
    ASSERT_EQ(host.editor.size(), 3u);
    EXPECT_EQ(host.editor[1], FakeHost::describe("post", kEditor, {el::kAcknowledgeMessage, 0, 0}));
    EXPECT_EQ(host.editor[2],
              FakeHost::describe("send", kEditor,
                                 {el::kCommandMessage, el::kGotoPosition, el::packPosition(4, 1)}));
}

TEST_F(ErrorListTest, AFileTheEditorDeclinedIsChosenBackWithoutALoad) {
    list.report(messages({"a.c:1:1: error: x", "b.c:4:2: error: y"}));
    list.chooseFile(0);
    list.edit(); // a.c is the one shown in the editor
    linkEditor();
    list.chooseFile(1);
    host.editor.clear();
    list.editorMessage({el::kCommandMessage, el::kNotLoaded, kEditor});
    EXPECT_EQ(host.selected, 0);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"a.c:1:1: error: x"}));
    // Only the acknowledgement: no new load request.
    EXPECT_EQ(host.editor, (std::vector<std::string>{FakeHost::describe(
                               "post", kEditor, {el::kAcknowledgeMessage, 0, 0})}));
}

TEST_F(ErrorListTest, DoneClosesTheEditorAndLetsTheHostDiscardItsFiles) {
    list.report(messages({"a.c:1:1: error: x"}));
    list.chooseFile(0);
    linkEditor();
    host.requests.clear();
    list.done();
    EXPECT_FALSE(host.shown);
    EXPECT_FALSE(list.editorLinked());
    EXPECT_EQ(host.editor.back(), post(el::kCloseEditor, el::kCloseEditor));
    EXPECT_EQ(host.requests, (std::vector<int>{KEDGE_DISCARD_FILES}));
    EXPECT_TRUE(host.editEnabled);
}

TEST_F(ErrorListTest, TheEditorClosingUnlinksAndOthersAreAcknowledged) {
    list.report(messages({"a.c:1:1: error: x"}));
    list.chooseFile(0);
    linkEditor();
    host.editor.clear();
    for (std::uint32_t code : {0u, el::kScriptEnded, el::kScriptNotLoaded})
        list.editorMessage({el::kCommandMessage, code, kEditor});
    EXPECT_EQ(host.editor.size(), 3u);
    list.editorMessage({el::kCommandMessage, el::kClosing, 0});
    EXPECT_FALSE(list.editorLinked());
    EXPECT_TRUE(host.editEnabled);
    // Messages of a window that is not the linked editor change nothing.
    host.editor.clear();
    list.editorMessage({el::kCommandMessage, el::kLoaded, 555});
    EXPECT_TRUE(host.editor.empty());
}

TEST_F(ErrorListTest, AnEditorThatCannotStartIsReported) {
    list.report(messages({"a.c:1:1: error: x"}));
    list.edit(); // no file chosen: nothing
    EXPECT_TRUE(host.started.empty());
    list.chooseFile(0);
    host.startResult = platform::rc::FileNotFound;
    list.edit();
    // The box names the program that was tried.
    EXPECT_EQ(host.errors, (std::vector<std::string>{"@ DosStartSession 2 /opt/quillet"}));
    // A list window that does not listen starts no editor (it could never link) and says why.
    host.errors.clear();
    host.started.clear();
    host.handle = 0;
    list.edit();
    EXPECT_TRUE(host.started.empty());
    EXPECT_EQ(host.errors, (std::vector<std::string>{"link unavailable"}));
}

// A file the project does not know is the name taken against the folder the build ran in; when
// nothing is there, "Edit selected file" stays disabled and the Status says why.
TEST_F(ErrorListTest, FilesOutsideTheProjectAreFoundWhereTheBuildRan) {
    testing_support::TempDir dir;
    dir.write("deep.h", "x");
    host.folder = dir.path();
    host.projectKnows = false;
    list.report(messages({"deep.h:1:1: error: x", "/gone/y.h:2:1: error: y"}));
    list.chooseFile(1); // "deep.h" sorts after "/gone/y.h"
    EXPECT_EQ(list.chosenPath(), dir.file("deep.h"));
    EXPECT_TRUE(host.editEnabled);
    list.edit();
    EXPECT_EQ(host.started.back(), dir.file("deep.h"));

    host.started.clear();
    host.status.clear();
    list.chooseFile(0);
    EXPECT_EQ(list.chosenPath(), "");
    EXPECT_FALSE(host.editEnabled);
    EXPECT_EQ(host.status, "Warning - KEDGE no file to edit-> /gone/y.h\n");
    list.edit(); // never an editor without a file
    EXPECT_TRUE(host.started.empty());
    list.done();
    EXPECT_FALSE(host.editEnabled);
}

// GNU-form columns count display cells; the editor gets the byte column of the line in the file.
TEST_F(ErrorListTest, TheEditorGetsByteColumnsOfTheReportedLine) {
    testing_support::TempDir dir;
    dir.write("t.c", "int main(void){\n\t\tint y = x;\n\t/* \xC3\xA9 */ int z = w;\n}\n");
    host.projectPath = dir.path() + "/";
    list.report(messages({"t.c:2:25: error: x", "t.c:3:25: error: w", "t.c(2:11) : error: x",
                          "t.c:9:5: error: no such line"}));
    list.chooseFile(0);
    linkEditor();
    host.editor.clear();
    for (int i = 0; i < 4; ++i)
        list.chooseMessage(i);
    auto goTo = [](std::uint32_t line, std::uint32_t column) {
        return FakeHost::describe("send", kEditor,
                                  {el::kCommandMessage, el::kGotoPosition,
                                   el::packPosition(line, column)});
    };
    EXPECT_EQ(host.editor, (std::vector<std::string>{goTo(2, 10), goTo(3, 18), goTo(2, 10),
                                                     goTo(9, 4)}));
}

} // namespace
