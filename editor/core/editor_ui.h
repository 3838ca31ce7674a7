// The engine's window interface: message boxes, title, menu items, beep and close requests.
//
// The main window implements it; tests use a recorder. The engine may call it with the editor
// lock held: an implementation that hands a call to another thread and waits for the answer
// must release the lock while it waits (EditorLock::Released).
#pragma once

#include "platform/box_codes.h"
#include "platform/return_codes.h"

#include <string>

namespace quillet {

// Box styles and the ids of the buttons that close a box (platform/box_codes.h).
namespace mb = platform::mb;

// The engine asks for a box by its buttons and icon; their values are the box style's bits.
enum class Buttons : int {
    Ok = mb::Ok,
    OkCancel = mb::OkCancel,
    YesNo = mb::YesNo,
    YesNoCancel = mb::YesNoCancel,
    RetryCancel = mb::RetryCancel,
    Cancel = mb::Cancel,
};
enum class Icon : int {
    None = 0,
    Information = mb::Information,
    Question = mb::Question,
    Warning = mb::Warning,
    Error = mb::Error,
};
// The style of a box with `buttons` and `icon`.
constexpr int boxStyle(Buttons buttons, Icon icon) {
    return static_cast<int>(buttons) | static_cast<int>(icon);
}

class EditorUi {
public:
    virtual ~EditorUi() = default;

    // Shows a modal box and returns the id of the button that closed it.
    virtual int messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                           Icon icon) = 0;
    // The same box with a Help button that shows help panel `helpPanel` and leaves the box
    // open. Where no help can be shown it is the plain box.
    virtual int messageBoxWithHelp(const std::string& caption, const std::string& text,
                                   Buttons buttons, Icon icon, int helpPanel) {
        (void)helpPanel;
        return messageBox(caption, text, buttons, icon);
    }
    // Whether a question reaches someone who answers it. Batch mode answers every box with its
    // first button, so where that answer could cost data (writing over a file that is no longer
    // the one loaded) the engine does not ask there but refuses and says why.
    virtual bool asksUser() const { return true; }
    // The system-error box: "rc = %d " and the code's text, OK, error icon. The main window
    // overrides it to stop a running script as well.
    virtual void showSystemError(const std::string& caption, platform::ReturnCode code);
    // Rebuilds the window title (name and modified mark) for the current buffer.
    virtual void refreshTitle() = 0;
    virtual void setMenuItemText(int id, const std::string& text) = 0;
    virtual void enableMenuItem(int id, bool enabled) = 0;
    // The undo chain changed: an open, idle Undo List refills itself.
    virtual void undoListChanged() = 0;
    virtual void beep() = 0;
    // Asks the main window to close (as the fatal paths do).
    virtual void requestClose() = 0;

    // The system's text for a code alone, with Retry and Cancel; returns the button.
    int askRetrySystemError(const std::string& caption, platform::ReturnCode code);
    // An error box with the caption "Error".
    void showError(const std::string& text);
};

// "rc = %d " followed by the code's text.
std::string systemErrorText(platform::ReturnCode code);

// A window interface that shows nothing and answers every question with OK.
class SilentUi : public EditorUi {
public:
    int messageBox(const std::string&, const std::string&, Buttons, Icon) override {
        return mb::IdOk;
    }
    void refreshTitle() override {}
    void setMenuItemText(int, const std::string&) override {}
    void enableMenuItem(int, bool) override {}
    void undoListChanged() override {}
    void beep() override {}
    void requestClose() override {}
};

} // namespace quillet
