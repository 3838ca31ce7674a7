// The coded file operations: save, close, clear, load, save as, claim.
#include "editor/files/file_operation.h"

#include "editor/core/editor.h"
#include "editor/files/file_commands.h"
#include "editor/files/file_events.h"
#include "editor/files/file_session.h"
#include "editor/files/load_file.h"
#include "editor/files/ownership_claim.h"
#include "editor/files/save_file.h"
#include "platform/file_info.h"

namespace quillet {

namespace {

using platform::ReturnCode;
namespace rc = platform::rc;

// Forwards to the listener only when one is set; without one, the callers still clear the buffer
// as usual.
void errorListReset(FileSession& session) {
    if (session.events) session.events->errorListReset();
}

// The error buffer is emptied without asking and its navigation restarts. The edit buffer must
// first pass checkBeforeDiscard, and its name reaches the recent list only after a discard is
// allowed. `shown` is true for any refusal except Interrupt, so a cancelled question still leaves
// fileOperation to show its code.
ReturnCode closeBuffer(Editor& ed, FileSession& session, bool& shown) {
    if (ed.current == kErrorBuffer) {
        errorListReset(session);
        clearBuffer(ed, kErrorBuffer);
        return rc::NoError;
    }
    ReturnCode code = checkBeforeDiscard(ed, session);
    if (code != rc::NoError) {
        shown = code != rc::Interrupt; // a failed save has been reported
        return code;
    }
    rememberPreviousName(session, ed.files[kEditBuffer].name);
    clearBuffer(ed, kEditBuffer);
    return rc::NoError;
}

// Refuses with OpenFailed while the current buffer has modifications, and with FileNotFound when
// queryPathInfo fails, so loadFile runs only for an existing path. The error buffer's navigation
// restarts whatever the load answered. A successful load elsewhere without keepHistory sets
// skipHistory, so the next name leaving the buffer skips the recent list.
ReturnCode loadNamed(Editor& ed, FileSession& session, const std::string& name, bool keepHistory,
                     bool& shown) {
    const int index = ed.current;
    if (ed.files[index].modificationCount != 0) return rc::OpenFailed;
    const std::string path = resolveName(session, name);
    platform::FileInfo info;
    if (platform::queryPathInfo(path, info) != rc::NoError) return rc::FileNotFound;
    ReturnCode code = loadFile(ed, session, path, index, &shown);
    if (index == kErrorBuffer) {
        errorListReset(session);
    } else if (code == rc::NoError && !keepHistory) {
        session.skipHistory = true;
    }
    return code;
}

// `f` refers into ed.files and is read before each operation runs. In the default case, an unnamed
// buffer answers FileNotFound and an unmodified one answers 0 without writing.
ReturnCode run(Editor& ed, FileSession& session, const std::string& name, std::uint32_t code,
               bool& shown) {
    const int index = ed.current;
    const FileState& f = ed.files[index];
    switch (code) {
    case file_op::kSave:
        return f.isNamed ? saveFile(ed, session, f.name, index, &shown) : rc::FileNotFound;
    case file_op::kClose:
        return closeBuffer(ed, session, shown);
    case file_op::kClear:
        if (index == kErrorBuffer) errorListReset(session);
        clearBuffer(ed, index);
        return rc::NoError;
    case file_op::kLoad:
    case file_op::kLoadKeep:
        return loadNamed(ed, session, name, code == file_op::kLoadKeep, shown);
    case file_op::kSaveAs:
    case file_op::kSaveAsNew:
        return saveUnderName(ed, session, index, resolveName(session, name),
                             code == file_op::kSaveAsNew, &shown);
    case file_op::kClaim:
        // Claim is refused with AccessDenied for a read-only file or when ownership claiming is
        // switched off.
        if ((f.attributes & kAttributeReadOnly) || !ed.setting(setting::kOwnershipClaiming))
            return rc::AccessDenied;
        return claimOwnershipQuietly(ed, session, index);
    default:
        if (!f.isNamed) return rc::FileNotFound;
        if (f.modificationCount == 0) return rc::NoError;
        return saveFile(ed, session, f.name, index, &shown);
    }
}

} // namespace

// The lock covers the operation and the title refresh, and the title is refreshed on success and
// failure alike. The box appears only when `shown` stayed false. For example, a close whose
// question was cancelled shows its code, while a save that already reported its failure does not.
ReturnCode fileOperation(Editor& ed, FileSession& session, const std::string& name,
                         std::uint32_t code) {
    EditorLock::Guard guard(ed.lock);
    bool shown = false;
    ReturnCode result = run(ed, session, name, code, shown);
    ed.window().refreshTitle();
    if (result != rc::NoError && !shown)
        ed.window().showSystemError(name.empty() ? "Script @file()" : name, result);
    return result;
}

} // namespace quillet
