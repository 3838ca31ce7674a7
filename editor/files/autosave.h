// Autosave: the count of editing events after which a modified, named edit buffer is saved.
#pragma once

#include "platform/return_codes.h"

#include <string>

namespace quillet {

struct Editor;
struct FileSession;

// The longest count the Autosave dialog's entry field takes.
inline constexpr std::size_t kAutosaveTextLimit = 10;

// Takes the dialog's count: decimal digits only, at most 10 of them and below 2^32. False (and
// nothing changed) for anything else.
bool setAutosaveCount(FileSession& session, const std::string& text);
// The Statistics line: "Autosave after <count>" when autosave is on, else "Autosave off".
std::string autosaveDescription(const Editor& ed, const FileSession& session);
// Whether autosave is on with a count and the edit buffer has seen that many editing events
// since it was last loaded or written.
bool autosaveDue(const Editor& ed, const FileSession& session);
// Saves the edit buffer when autosave is due and it is named, modified and writable; called
// after editing events. The event count starts again whatever the outcome, so a failing save is
// shown once per count, not on every key. 0 when nothing was due or the save worked.
platform::ReturnCode autosaveIfDue(Editor& ed, FileSession& session);

} // namespace quillet
