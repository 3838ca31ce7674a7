// A window interface for editor tests: records every call and answers questions from a queue.
#pragma once

#include "editor/core/editor_ui.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace editor_testing {

class RecordingUi : public quillet::EditorUi {
public:
    // One line per call: "box <caption> | <text>", "title", "menu <id> <text>",
    // "enable <id> <0|1>", "list", "beep", "close".
    std::vector<std::string> events;
    // Buttons returned by the next questions; OK once they run out.
    std::deque<int> answers;
    // The menu items as the engine last left them.
    std::map<int, std::string> menuText;
    std::map<int, bool> menuEnabled;
    // False: behaves as batch mode's console, where nobody answers the questions.
    bool interactive = true;

    int messageBox(const std::string& caption, const std::string& text, quillet::Buttons buttons,
                   quillet::Icon icon) override;
    bool asksUser() const override { return interactive; }
    void refreshTitle() override { events.push_back("title"); }
    void setMenuItemText(int id, const std::string& text) override;
    void enableMenuItem(int id, bool enabled) override;
    void undoListChanged() override { events.push_back("list"); }
    void beep() override { events.push_back("beep"); }
    void requestClose() override { events.push_back("close"); }

    // The message boxes shown so far ("<caption> | <text>").
    std::vector<std::string> boxes() const;
    // Returns the events so far and forgets them.
    std::vector<std::string> take();
};

} // namespace editor_testing
