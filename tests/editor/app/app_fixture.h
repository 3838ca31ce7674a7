// A fixture for quillet's window: windows with their own profiles and shared block, boxes
// answered from a queue, real Qt key events from a small key language, and buffer views.
#pragma once

#include "editor/app/main_window.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app_testing {

// Shows no box: records it as "caption | text" and answers from `answers` (the box's first
// button once they run out).
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    std::vector<std::string> boxes;
    std::deque<int> answers;
};

class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    // The configuration of a window of this test: small regions, its own window number, the
    // test's shared block and its own profiles.
    quillet::app::WindowConfig config();
    // A window over `options`, shown and started.
    std::unique_ptr<quillet::app::MainWindow> open(quillet::StartOptions options = {});
    // A window editing a file of `text` (LF line ends; '|' places the cursor) in the test's
    // folder; the bytes decide the encoding as a load does.
    std::unique_ptr<quillet::app::MainWindow> openText(std::string_view text,
                                                       std::string_view name = "text.c");
    // Presses keys (words separated by blanks, in the key language of the dispatcher's tests:
    // "a", "é", "C-f", "S-Right", "A-KP1", "~Alt", "Enter", ...) as Qt key events on the edit
    // window, then carries out the commands they posted.
    void keys(quillet::app::MainWindow& window, std::string_view words);
    // Lets the window handle what is queued (posted commands, repaints).
    void settle();
    // Paints the edit window now (its mouse events are applied there).
    void paint(quillet::app::MainWindow& window);
    // The current buffer with '|' at the cursor and '[' ']' around an active block (CR LF shown
    // as "\n", the EOF character left out).
    std::string state(quillet::app::MainWindow& window);
    // The current buffer's bytes before the EOF character.
    std::string bytes(quillet::app::MainWindow& window);

    testing_support::TempDir dir;
    BoxRecorder boxes;
    std::string sharedBlock;
    unsigned windows = 0; // window numbers given so far
};

} // namespace app_testing
