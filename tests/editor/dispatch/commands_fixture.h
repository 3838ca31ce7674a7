// A dispatcher over a test editor, with a recording main window, a key language that goes
// through the key translator and the real dispatcher, and a view of the buffer with its block.
#pragma once

#include "editor/dispatch/commands_context.h"
#include "editor/dispatch/key_translation.h"
#include "editor/files/file_session.h"
#include "editor/find/find_slots.h"
#include "editor/settings/settings_profile.h"
#include "editor/undo/undo_store.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace dispatch_testing {

// The main window as the dispatchers see it: one line per call ("post 2107", "repaint",
// "busy 1", "busy 0", "dialog 3100", "find 3", "help 0", "close tools"); posted commands wait
// in `posted` until the fixture runs them.
class RecordingWindow : public quillet::CommandWindow {
public:
    std::vector<std::string> events;
    std::deque<int> posted;

    void postCommand(int id) override;
    void requestRepaint() override { repaints++; }
    void setBusy(bool busy) override { events.push_back(busy ? "busy 1" : "busy 0"); }
    void openDialog(quillet::Dialog dialog) override;
    void openFindDialog(int slot) override { events.push_back("find " + std::to_string(slot)); }
    void showHelp(quillet::HelpRequest request) override;
    void closeToolDialogs() override { events.push_back("close tools"); }
    // Everything but the repaints, taken and forgotten.
    std::vector<std::string> take();
    int repaints = 0;
};

class DispatchTest : public ::testing::Test {
public:
    DispatchTest();

    // Loads the edit buffer ('|' marks the cursor; '[' and ']' a block, anchor at '[').
    void load(std::string_view text, quillet::TextEncoding encoding = quillet::TextEncoding::Utf8);
    // The current buffer with '|' at the cursor and '[' ']' around an active block (CR LF
    // shown as "\n", the EOF character left out).
    std::string state() const;

    // Presses keys given as words separated by blanks (key_words.h), each through the key
    // translator and dispatchKey, running the commands they post as the window would: "a" types
    // a, "C-f" is Ctrl+F, "S-Right" Shift+Right, "A-KP1" Alt with keypad 1, "~Alt" lets Alt go.
    // Returns whether the last key was used.
    bool keys(std::string_view words);
    // Runs the commands posted so far.
    void runPosted();

    editor_testing::TestEditor te;
    quillet::Editor& ed;
    quillet::FileSession session;
    quillet::UndoStore undo;
    quillet::FindState find;
    quillet::Settings settings;
    RecordingWindow window;
    quillet::Dispatcher d;
    quillet::KeyTranslator translator;
};

} // namespace dispatch_testing
