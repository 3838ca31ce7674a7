// The dispatcher fixture: recording window, key words, buffer views.
#include "commands_fixture.h"

#include "editor/core/line_model.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/key_dispatch.h"
#include "key_words.h"

namespace dispatch_testing {

using namespace quillet;

// Each post is both logged and queued. The queue is consumed only by runPosted.
void RecordingWindow::postCommand(int id) {
    events.push_back("post " + std::to_string(id));
    posted.push_back(id);
}

void RecordingWindow::openDialog(Dialog dialog) {
    events.push_back("dialog " + std::to_string(static_cast<int>(dialog)));
}

void RecordingWindow::showHelp(HelpRequest request) {
    events.push_back("help " + std::to_string(static_cast<int>(request)));
}

// Swapping out the log leaves it empty, so each check sees only the events since the last take.
// Repaints are counted separately and never appear here.
std::vector<std::string> RecordingWindow::take() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
}

// The dispatcher gets its collaborators through pointers wired here. session.events points at it
// so that file-layer notices reach it. The UI log is cleared so that start-up events do not show
// up in the tests.
DispatchTest::DispatchTest()
    : ed(te.ed), session(makeFileSession()), undo(te.ed), d(te.ed, session) {
    d.settings = &settings;
    d.undo = &undo;
    d.find = &find;
    d.window = &window;
    session.events = &d;
    ed.scroll.visibleLines = 10;
    ed.scroll.visibleColumns = 40;
    te.ui.events.clear();
}

// Strips '[' and ']', recording their positions in the text that still holds '|'. offset() drops
// the '|' before measuring and counts each line end as CR LF, so for "[ab]|cd" the block is 0 to
// 2. A block is set only when both markers are present.
void DispatchTest::load(std::string_view text, TextEncoding encoding) {
    std::string plain;
    std::size_t anchor = std::string::npos, end = std::string::npos;
    for (char c : text) {
        if (c == '[')
            anchor = plain.size();
        else if (c == ']')
            end = plain.size();
        else
            plain.push_back(c);
    }
    te.load(plain, kEditBuffer, encoding);
    TextBuffer& b = ed.buffers[kEditBuffer];
    auto offset = [&](std::size_t at) {
        std::string before = plain.substr(0, at);
        std::erase(before, '|');
        return static_cast<Offset>(bufferSizeOf(before));
    };
    if (anchor != std::string::npos && end != std::string::npos) {
        b.selectionStart = offset(anchor);
        b.selectionEnd = offset(end);
        b.selectionActive = 1;
    }
    // Undo is reset after loading so that the load itself cannot be undone, and the editing modes
    // start from known values.
    undo.resetUndo();
    ed.insertMode = true;
    ed.keypadEntry = false;
    d.shiftSelecting = false;
    te.ui.events.clear();
}

std::string DispatchTest::state() const {
    return editor_testing::markedText(ed.buf());
}

bool DispatchTest::keys(std::string_view words) {
    bool used = false;
    // used is reset for each press, so the result reflects only the last one. One press can
    // translate into several events, and the commands they post run before the next press.
    editor_testing::forEachKeyPress(words, [&](const KeyPress& press) {
        used = false;
        for (const KeyEvent& e : translator.translate(press))
            used = dispatchKey(d, e) || used;
        runPosted();
    });
    return used;
}

void DispatchTest::runPosted() {
    // The loop checks the queue again after each command, so commands posted while others run are
    // also run, in the order they were posted.
    while (!window.posted.empty()) {
        int id = window.posted.front();
        window.posted.pop_front();
        dispatchCommand(d, id);
    }
}

} // namespace dispatch_testing
