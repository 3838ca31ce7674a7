// The window fixture: profiles, boxes, key words and buffer views.
#include "app_fixture.h"

#include "common/message_boxes.h"
#include "editor/app/edit_window.h"
#include "editor/core/line_model.h"
#include "key_words.h"
#include "platform/window_link.h"
#include "qt_fixture.h"
#include "test_editor.h"

#include <QApplication>
#include <QKeyEvent>

#include <unistd.h>

namespace app_testing {

using namespace quillet;
using quillet::app::MainWindow;

// While the recorder lives, every box shown through the common box call comes here instead of onto
// the screen. It is recorded as "caption | text" and answered with the front of the queue, or with
// `firstButton(style)` once the queue is empty. This lets a test script its answers in advance.
BoxRecorder::BoxRecorder() {
    common::setBoxPresenter(
        [this](QWidget*, std::string_view caption, std::string_view text, int style) {
            boxes.push_back(std::string(caption) + " | " + std::string(text));
            if (answers.empty()) return common::firstButton(style);
            int answer = answers.front();
            answers.pop_front();
            return answer;
        });
}

// An empty presenter removes the lambda, which captures `this`. Without this step, boxes shown
// after the fixture is gone would write into a destroyed recorder.
BoxRecorder::~BoxRecorder() {
    common::setBoxPresenter({});
}

WindowTest::WindowTest() {
    testing_support::ensureApplication();
    // The counter is static, so each fixture in the process gets a name of its own. The pid and a
    // rising number keep names apart; for example, the third test in process 4242 ends in
    // ".test.4242.3".
    static int counter = 0;
    sharedBlock = platform::linkFolderName() + "/QUILLET.SHM.test." + std::to_string(::getpid()) +
                  "." + std::to_string(++counter);
}

// Removes the shared block's file by name, so a later run cannot find a stale one with the same
// pid and counter.
WindowTest::~WindowTest() {
    ::unlink(sharedBlock.c_str());
}

app::WindowConfig WindowTest::config() {
    app::WindowConfig c;
    c.regionSize = 4u << 20;
    // Window numbers cycle through 1 to 14: `windows` 0 gives 1, 13 gives 14, and 14 gives 1
    // again. The post-increment counts each window given.
    c.windowNumber = 1 + windows++ % 14;
    c.sharedBlockName = sharedBlock;
    c.userProfilePath = dir.file("user.ini");
    std::string script = dir.file("MAIN.SCR");
    // Whatever it is asked, the asker answers with the test folder's MAIN.SCR, so starting up
    // never stops to ask for a script.
    c.askScriptPath = [script](const std::string&) { return std::optional<std::string>(script); };
    c.linkTimeoutMs = 5000;
    return c;
}

std::unique_ptr<MainWindow> WindowTest::open(StartOptions options) {
    auto window = std::make_unique<MainWindow>(std::move(options), config());
    window->show();
    // A failed start-up is recorded as a test failure, but the window is still settled and
    // returned.
    EXPECT_TRUE(window->startUp());
    settle();
    return window;
}

std::unique_ptr<MainWindow> WindowTest::openText(std::string_view text, std::string_view name) {
    std::string plain(text);
    // Only the first '|' is taken out. The cursor offset is `bufferSizeOf` the text before it, so
    // "ab|c" loads "abc" with the cursor measured over "ab".
    std::size_t bar = plain.find('|');
    if (bar != std::string::npos) plain.erase(bar, 1);
    StartOptions options;
    options.fileName = dir.write(name, plain);
    auto window = open(options);
    if (bar != std::string::npos) {
        Editor& ed = window->editor();
        // The editor lock is held while the cursor moves, as `state` and `bytes` also hold it
        // while reading.
        EditorLock::Guard guard(ed.lock);
        moveCursorTo(ed, static_cast<Offset>(bufferSizeOf(plain.substr(0, bar))));
    }
    return window;
}

void WindowTest::keys(MainWindow& window, std::string_view words) {
    QWidget* target = &window.editWindow();
    editor_testing::forEachKeyPress(words, [&](const quillet::KeyPress& k) {
        const auto modifiers = Qt::KeyboardModifiers::fromInt(static_cast<int>(k.modifiers));
        const QString text = QString::fromStdString(k.text);
        // A key marked as a release sends only its release event. Every other key sends a press,
        // then a release. Settling after each key runs its posted commands before the next key
        // arrives.
        if (!k.release) {
            QKeyEvent press(QEvent::KeyPress, k.key, modifiers, k.nativeScanCode, 0, 0, text);
            QApplication::sendEvent(target, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, k.key, modifiers, k.nativeScanCode, 0, 0, text);
        QApplication::sendEvent(target, &release);
        settle();
    });
}

void WindowTest::settle() {
    // Three passes, so events posted while earlier ones were handled also get their turn.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void WindowTest::paint(MainWindow& window) {
    // `repaint` paints at once rather than scheduling an update, so the mouse events applied
    // during painting are done when this returns.
    window.editWindow().viewport()->repaint();
}

std::string WindowTest::state(MainWindow& window) {
    Editor& ed = window.editor();
    EditorLock::Guard guard(ed.lock);
    return editor_testing::markedText(ed.buf());
}

std::string WindowTest::bytes(MainWindow& window) {
    Editor& ed = window.editor();
    EditorLock::Guard guard(ed.lock);
    // `length - 1` leaves out the buffer's last byte, the EOF character.
    return std::string(ed.buf().text, ed.buf().length - 1);
}

} // namespace app_testing
