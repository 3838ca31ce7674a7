// The recording window interface for editor tests.
#include "recording_ui.h"

namespace editor_testing {

// The box is recorded before it is answered; answers are taken front first, and an empty queue
// gives IdOk whatever buttons and icon were asked for.
int RecordingUi::messageBox(const std::string& caption, const std::string& text, quillet::Buttons,
                            quillet::Icon) {
    events.push_back("box " + caption + " | " + text);
    if (answers.empty()) return quillet::mb::IdOk;
    int answer = answers.front();
    answers.pop_front();
    return answer;
}

void RecordingUi::setMenuItemText(int id, const std::string& text) {
    events.push_back("menu " + std::to_string(id) + " " + text);
    // `events` keeps every call while `menuText` keeps only the last text per id.
    menuText[id] = text;
}

void RecordingUi::enableMenuItem(int id, bool enabled) {
    events.push_back("enable " + std::to_string(id) + " " + (enabled ? "1" : "0"));
    menuEnabled[id] = enabled;
}

std::vector<std::string> RecordingUi::boxes() const {
    std::vector<std::string> shown;
    for (const std::string& e : events)
        if (e.rfind("box ", 0) == 0) shown.push_back(e.substr(4));
    return shown;
}

std::vector<std::string> RecordingUi::take() {
    std::vector<std::string> taken;
    // Swapping leaves `events` empty, so the next take returns only later calls.
    taken.swap(events);
    return taken;
}

} // namespace editor_testing
