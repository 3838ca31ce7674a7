// Scenario cases as data: each folder under cases/ is one whole run, as `quillet -B -Sscript in`
// would make it. Files of a case:
//   script     the script file (run on the script thread; its last byte is never read)
//   in         the file edited (loaded as quillet loads files); absent: a new, empty file
//   out        the edit buffer's text afterwards, line ends as LF
//   saved      the file `in` afterwards (when the script saves it)
//   boxes      every box shown, one a line: "caption | text" (\n, \r, \t and \\ escaped);
//              absent: no box may be shown
//   answers    the buttons that answer the boxes, one a line (1 OK, 2 Cancel, 6 Yes, 7 No)
//   clipboard  the clipboard's text before the run
// Other files of the folder are scripts that the case's script may exec.
#include "fake_host.h"
#include "temp_dir.h"
#include "test_editor.h"
#include "wait.h"

#include "editor/files/editor_eas.h"
#include "editor/files/file_operation.h"
#include "editor/files/file_session.h"
#include "editor/files/load_file.h"
#include "editor/script/script_engine.h"
#include "platform/ea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace quillet;
using namespace quillet::script;
using testing_support::fileExists;
using testing_support::readFile;

// The host of a run without a window: the clipboard and the file operations work on the test
// editor, and the editor's own boxes (file failures, memory) join the script's boxes.
class ScenarioHost : public script_testing::FakeHost, public SilentUi {
public:
    ScenarioHost(Editor& ed, FileSession& session) : ed_(ed), session_(session) {}

    int messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                   Icon icon) override {
        // As a window painting behind its box: the script must not hold the editor lock now.
        EditorLock::Guard guard(ed_.lock);
        return FakeHost::messageBox(caption, text, buttons, icon);
    }
    int clipboard(ClipboardOp op) override { return performClipboard(ed_, op); }
    bool setClipboardText(const std::string& text) override {
        return ed_.clipboard->writeText(text);
    }
    platform::ReturnCode fileOperation(const std::string& name, std::uint32_t code) override {
        return quillet::fileOperation(ed_, session_, name, code);
    }

private:
    Editor& ed_;
    FileSession& session_;
};

std::string escapedBox(const std::string& box) {
    std::string out;
    for (char c : box) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// The attribute template new files get: the editor's file type.
std::string writeTemplate(const testing_support::TempDir& work) {
    std::string type = {char(platform::eat::Ascii & 0xFF), char(platform::eat::Ascii >> 8),
                        char(kEditorFileType.size()), 0};
    type.append(kEditorFileType);
    std::string list;
    EXPECT_EQ(platform::buildFeaList({{0, std::string(kTypeEa), type}}, list), 0u);
    return work.write("quillet.eas", list);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void runCase(const fs::path& dir) {
    const auto file = [&](const char* name) { return (dir / name).string(); };
    testing_support::TempDir work;
    editor_testing::TestEditor te;
    FileSession session = makeFileSession();
    session.workingDirectory = work.path();
    ScenarioHost host(te.ed, session);
    te.ed.ui = &host;
    if (fileExists(file("clipboard"))) {
        te.clipboard.setText(readFile(file("clipboard")));
    }
    for (const std::string& answer : linesOf(readFile(file("answers"))))
        host.answer(std::stoi(answer));
    session.templatePath = writeTemplate(work);
    const std::string edited = work.file("in");
    if (fileExists(file("in"))) {
        fs::copy_file(file("in"), edited);
        ASSERT_EQ(loadFile(te.ed, session, edited, kEditBuffer), 0u);
    }

    ScriptEngine engine(te.ed, host);
    engine.setScriptDirectory(dir.string());
    ASSERT_TRUE(engine.loadFile(file("script")));
    ASSERT_TRUE(engine.requestRun(RunOrigin::Batch));
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            engine.serveRequests(std::chrono::milliseconds(10));
            return engine.runsEnded() > 0;
        },
        std::chrono::seconds(60)));

    std::vector<std::string> boxes;
    for (const std::string& box : host.boxes())
        boxes.push_back(escapedBox(box));
    EXPECT_EQ(boxes, linesOf(readFile(file("boxes"))));
    if (fileExists(file("out"))) {
        const TextBuffer& b = te.ed.buffers[kEditBuffer];
        EXPECT_EQ(toLineForm(b.text, 0, b.length - 1), readFile(file("out")));
    }
    if (fileExists(file("saved"))) {
        EXPECT_EQ(readFile(edited), readFile(file("saved")));
    }
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(SCRIPT_CASES))
        if (e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScriptScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptScenario, Case) {
    runCase(fs::path(SCRIPT_CASES) / GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptScenario, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

} // namespace
