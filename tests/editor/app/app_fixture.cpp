// The window fixture: profiles, boxes, key words and buffer views.
#include "app_fixture.h"

#include "commands_fixture.h"
#include "common/message_boxes.h"
#include "editor/app/edit_window.h"
#include "editor/core/line_model.h"
#include "qt_fixture.h"

#include <QApplication>
#include <QKeyEvent>

#include <sys/mman.h>
#include <unistd.h>

namespace app_testing {

using namespace quillet;
using quillet::app::MainWindow;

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

BoxRecorder::~BoxRecorder() {
    common::setBoxPresenter({});
}

WindowTest::WindowTest() {
    anvil_testing::ensureApplication();
    static int counter = 0;
    sharedBlock =
        "/QUILLET.SHM.test." + std::to_string(::getpid()) + "." + std::to_string(++counter);
}

WindowTest::~WindowTest() {
    ::shm_unlink(sharedBlock.c_str());
}

app::WindowConfig WindowTest::config() {
    app::WindowConfig c;
    c.regionSize = 4u << 20;
    c.windowNumber = 1 + windows++ % 14;
    c.sharedBlockName = sharedBlock;
    c.userProfilePath = dir.file("user.ini");
    std::string script = dir.file("MAIN.SCR");
    c.askScriptPath = [script](const std::string&) { return std::optional<std::string>(script); };
    c.linkTimeoutMs = 5000;
    return c;
}

std::unique_ptr<MainWindow> WindowTest::open(StartOptions options) {
    auto window = std::make_unique<MainWindow>(std::move(options), config());
    window->show();
    EXPECT_TRUE(window->startUp());
    settle();
    return window;
}

std::unique_ptr<MainWindow> WindowTest::openText(std::string_view text, std::string_view name) {
    std::string plain(text);
    std::size_t bar = plain.find('|');
    if (bar != std::string::npos) plain.erase(bar, 1);
    StartOptions options;
    options.fileName = dir.write(name, plain);
    auto window = open(options);
    if (bar != std::string::npos) {
        Editor& ed = window->editor();
        EditorLock::Guard guard(ed.lock);
        moveCursorTo(ed, static_cast<Offset>(bufferSizeOf(plain.substr(0, bar))));
    }
    return window;
}

void WindowTest::keys(MainWindow& window, std::string_view words) {
    QWidget* target = &window.editWindow();
    while (!words.empty()) {
        std::size_t blank = words.find(' ');
        std::string_view word = words.substr(0, blank);
        words = blank == std::string_view::npos ? std::string_view{} : words.substr(blank + 1);
        if (word.empty()) continue;
        quillet::KeyPress k = dispatch_testing::keyPress(word);
        const auto modifiers = Qt::KeyboardModifiers::fromInt(static_cast<int>(k.modifiers));
        const QString text = QString::fromStdString(k.text);
        if (!k.release) {
            QKeyEvent press(QEvent::KeyPress, k.key, modifiers, k.nativeScanCode, 0, 0, text);
            QApplication::sendEvent(target, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, k.key, modifiers, k.nativeScanCode, 0, 0, text);
        QApplication::sendEvent(target, &release);
        settle();
    }
}

void WindowTest::settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void WindowTest::paint(MainWindow& window) {
    window.editWindow().viewport()->repaint();
}

std::string WindowTest::state(MainWindow& window) {
    Editor& ed = window.editor();
    EditorLock::Guard guard(ed.lock);
    const TextBuffer& b = ed.buf();
    Offset lo = 0, hi = 0;
    if (b.selectionActive) {
        lo = std::min(b.selectionStart, b.selectionEnd);
        hi = std::max(b.selectionStart, b.selectionEnd);
    }
    std::string out;
    for (Offset i = 0; i < b.length; ++i) {
        if (hi > lo && i == hi) out.push_back(']');
        if (hi > lo && i == lo) out.push_back('[');
        if (i == b.cursor) out.push_back('|');
        if (i == b.length - 1) break;
        if (b.text[i] == '\r' && b.text[i + 1] == '\n') continue;
        out.push_back(b.text[i]);
    }
    return out;
}

std::string WindowTest::bytes(MainWindow& window) {
    Editor& ed = window.editor();
    EditorLock::Guard guard(ed.lock);
    return std::string(ed.buf().text, ed.buf().length - 1);
}

} // namespace app_testing
