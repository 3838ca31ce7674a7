// What the Find dialog does with its controls: the buttons, the refresh and the idle check, on
// the slot's record, with the dialog's window behind a small interface.
//
// The window layer builds the dialog, reads its fields into FindDialogFields and calls these
// from the dialog's thread; tests drive them with a recorder.
#pragma once

#include "editor/core/editor_ui.h"
#include "platform/return_codes.h"

#include <memory>
#include <string>

namespace quillet {

struct Editor;
struct FindState;
class ChangeAllRun;

// Controls of dialog 3000 "Find".
inline constexpr int kFindField = 3001;
inline constexpr int kChangeField = 3005;
inline constexpr int kCaseSensitiveBox = 3004;
inline constexpr int kBackwardsBox = 3012;
inline constexpr int kFindButton = 3009;
inline constexpr int kChangeButton = 3011;
inline constexpr int kChangeThenFindButton = 3010;
inline constexpr int kChangeAllButton = 3002;
inline constexpr int kCancelButton = 3003;
inline constexpr int kHelpButton = 3008;

inline constexpr const char* kCannotFindCaption = "Warning - Cannot find String";

// The dialog's window as the operations use it.
class FindDialogView {
public:
    virtual ~FindDialogView() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void enableButton(int id, bool enabled) = 0;
    virtual void setCheckBox(int id, bool checked) = 0;
    virtual void setFieldText(int id, const std::string& text, bool selectAll) = 0;
    // A box owned by the dialog; returns the button that closed it.
    virtual int messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                           Icon icon) = 0;
    // The edit window shows the buffer anew.
    virtual void repaintEditWindow() = 0;
};

// The dialog's controls as read when a button is pressed (texts longer than 254 bytes are cut).
struct FindDialogFields {
    std::string findText;
    std::string changeText;
    bool caseSensitive = false;
    bool backwards = false;
};

// "~Find": searches with the fields; a first search of a new text from a local-history dialog
// puts it into the local history. Not found: the warning box with the find text.
void dialogFind(FindState& state, Editor& ed, int slot, const FindDialogFields& fields,
                FindDialogView& view);
// "Cha~nge": the highlighted block becomes the change text.
platform::ReturnCode dialogChange(FindState& state, Editor& ed, int slot,
                                  const FindDialogFields& fields, FindDialogView& view);
// "C~hange, then find": as Change, then as Find (not when the change failed).
platform::ReturnCode dialogChangeThenFind(FindState& state, Editor& ed, int slot,
                                          const FindDialogFields& fields, FindDialogView& view);
// "Change ~all": every match from the cursor on, in the record's direction.
platform::ReturnCode dialogChangeAll(FindState& state, Editor& ed, int slot,
                                     const FindDialogFields& fields, FindDialogView& view);
// "Change ~all" a slice at a time: reads the fields as dialogChangeAll does and returns the run
// (none when the find text is empty); the window takes its slices and then ends it, which
// clears the highlight and repaints the edit window.
std::unique_ptr<ChangeAllRun> startDialogChangeAll(FindState& state, int slot,
                                                   const FindDialogFields& fields, Editor& ed,
                                                   FindDialogView& view);
platform::ReturnCode endDialogChangeAll(ChangeAllRun& run, FindDialogView& view);
// "~Cancel" and closing the dialog: a changed record goes into a history, and the slot ends.
void dialogCancel(FindState& state, int slot, const FindDialogFields& fields);

// The refresh when the dialog opens or is opened again: controls, title and buttons from the
// slot's record and found flag.
void refreshFindDialog(FindState& state, int slot, FindDialogView& view);
// The dialog's idle check: once the current buffer has no highlighted block, the Change
// buttons are disabled and the found flag is cleared.
void pollFindDialog(FindState& state, Editor& ed, int slot, FindDialogView& view);

} // namespace quillet
