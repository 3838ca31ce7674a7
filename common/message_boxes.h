// Message boxes shared by both windowed programs: styles and answers, system errors, the save
// prompts and the fatal memory boxes.
#pragma once

#include "platform/box_codes.h"
#include "platform/return_codes.h"

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace common {

// Box styles and answers: the suite's numbers (platform/box_codes.h).
namespace mb = platform::mb;

// Shows a box and returns the id of the button that closed it. The default shows a modal Qt
// box on the GUI thread (call it there); a replacement (batch runs, tests) may do anything.
using BoxPresenter =
    std::function<int(QWidget* owner, std::string_view caption, std::string_view text, int style)>;
// An empty presenter brings back the Qt boxes.
void setBoxPresenter(BoxPresenter presenter);

int messageBox(QWidget* owner, std::string_view caption, std::string_view text, int style);
// The same box with a Help button besides its own: pressing it calls `help` (which shows a help
// panel) and leaves the box open. A replacement presenter gets the box as without Help.
int messageBoxWithHelp(QWidget* owner, std::string_view caption, std::string_view text, int style,
                       const std::function<void()>& help);

// The same box, which also closes by itself once `done` answers true, as if its first button
// was pressed. `done` is asked on the GUI thread every 250 ms while the box is open. A
// replacement presenter gets the box as without the condition.
int messageBoxUntil(QWidget* owner, std::string_view caption, std::string_view text, int style,
                    const std::function<bool()>& done);

// The first button of a style's set: the answer of a box nobody can see (OK, Retry, Abort, Yes,
// or Cancel for the Cancel-only box).
int firstButton(int style);
// A box as one line of text, for standard error: "caption: text" and a newline.
std::string boxLine(std::string_view caption, std::string_view text);

// The system-error box: the editor shows "rc = %d " before the code's text; the make utility
// shows the text alone.
enum class SystemErrorForm { WithCode, TextOnly };
std::string systemErrorText(platform::ReturnCode code, SystemErrorForm form);
void showSystemError(QWidget* owner, std::string_view caption, platform::ReturnCode code,
                     SystemErrorForm form);
// The code's text alone with Retry and Cancel; returns the button.
int askRetrySystemError(QWidget* owner, std::string_view caption, platform::ReturnCode code);

// The save prompts. Each returns the button pressed.
// "File not saved, save now ?" over the file's name: Yes, No, Cancel.
int askSaveNow(QWidget* owner, std::string_view fileName);
// "Already saved, save anyway ?" over the name: OK, Cancel.
int askSaveAnyway(QWidget* owner, std::string_view name);
// "Nothing to save": Cancel only.
int showNothingToSave(QWidget* owner);
// "Warning - File Exists, save anyway ?" over the path: Yes, No, Cancel.
int askOverwrite(QWidget* owner, std::string_view path);

// The fatal boxes: "FATAL Error rc = %d" over "Memory allocate Failed! Exit" or
// "Memory commit Failed! Exit". The caller ends the program afterwards.
std::string fatalCaption(platform::ReturnCode code);
void showFatalAllocate(QWidget* owner, platform::ReturnCode code);
void showFatalCommit(QWidget* owner, platform::ReturnCode code);

} // namespace common
