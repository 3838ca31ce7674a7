// Autosave: the count, its text, and the save it triggers.
#include "editor/files/autosave.h"

#include "editor/core/editor.h"
#include "editor/files/file_session.h"
#include "editor/files/save_file.h"

#include <cstdint>

namespace quillet {

bool setAutosaveCount(FileSession& session, const std::string& text) {
    // Empty or over-long text is refused before parsing; ten digits at most (below 10^10) always
    // fit the 64-bit accumulator.
    if (text.empty() || text.size() > kAutosaveTextLimit) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + std::uint64_t(c - '0');
    }
    // "4294967295" is still taken, while "4294967296" is refused; the session is untouched in both
    // failing cases.
    if (value > UINT32_MAX) return false;
    // Count and text are stored together only after every check, so the Statistics text always
    // matches the count in use.
    session.autosaveCount = static_cast<std::uint32_t>(value);
    session.autosaveText = text;
    return true;
}

std::string autosaveDescription(const Editor& ed, const FileSession& session) {
    return ed.setting(setting::kAutosave) ? "Autosave after " + session.autosaveText
                                          : "Autosave off";
}

bool autosaveDue(const Editor& ed, const FileSession& session) {
    // A count of 0 is never due, even with autosave switched on.
    return ed.setting(setting::kAutosave) && session.autosaveCount != 0 &&
           ed.eventCounter >= session.autosaveCount;
}

platform::ReturnCode autosaveIfDue(Editor& ed, FileSession& session) {
    EditorLock::Guard guard(ed.lock);
    if (!autosaveDue(ed, session)) return platform::rc::NoError;
    const FileState& f = ed.files[kEditBuffer];
    // An unnamed, unmodified or read-only buffer is not saved, and the event counter is left
    // running in that case.
    if (!f.isNamed || f.modificationCount == 0 || (f.attributes & kAttributeReadOnly))
        return platform::rc::NoError;
    // The counter restarts before saving, so a failing save is not retried on the next event.
    ed.eventCounter = 0;
    bool shown = false;
    platform::ReturnCode code = saveFile(ed, session, f.name, kEditBuffer, &shown);
    // saveFile reports through shown whether it already put up a box, so the error is not shown
    // twice.
    if (code != platform::rc::NoError && !shown) ed.window().showSystemError(f.name, code);
    return code;
}

} // namespace quillet
