// The window interface's shared boxes: system errors and the error box.
#include "editor/core/editor_ui.h"

namespace quillet {

// Joins "rc = ", the code in decimal, one space and the platform's text for the code;
// showSystemError uses this text.
std::string systemErrorText(platform::ReturnCode code) {
    return "rc = " + std::to_string(code) + " " + platform::returnCodeText(code);
}

void EditorUi::showSystemError(const std::string& caption, platform::ReturnCode code) {
    messageBox(caption, systemErrorText(code), Buttons::Ok, Icon::Error);
}

// Unlike showSystemError, this box carries only the platform's text, without the "rc = " prefix,
// and hands back the id of the button that closed it.
int EditorUi::askRetrySystemError(const std::string& caption, platform::ReturnCode code) {
    return messageBox(caption, platform::returnCodeText(code), Buttons::RetryCancel, Icon::Error);
}

void EditorUi::showError(const std::string& text) {
    messageBox("Error", text, Buttons::Ok, Icon::Error);
}

} // namespace quillet
