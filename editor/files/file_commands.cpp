// The File menu's commands and the save question asked before the edit buffer is discarded.
#include "editor/files/file_commands.h"

#include "editor/core/editor.h"
#include "editor/core/undo_recorder.h"
#include "editor/files/editor_eas.h"
#include "editor/files/file_dialogs.h"
#include "editor/files/file_session.h"
#include "editor/files/load_file.h"
#include "editor/files/save_file.h"
#include "editor/files/window_title.h"
#include "platform/file_info.h"
#include "platform/paths.h"

namespace quillet {

namespace {

using platform::ReturnCode;
namespace rc = platform::rc;

bool exists(const std::string& path) {
    platform::FileInfo info;
    // Any successful query counts as existing, whatever kind of file system entry it is.
    return platform::queryPathInfo(path, info) == rc::NoError;
}

// A save under another name succeeded: the buffer now stands for that file.
void takeNewName(Editor& ed, FileSession& session, int index, const SaveTarget& target,
                 const SaveOutcome& outcome, bool saveAs) {
    FileState& f = ed.files[index];
    const std::string previous = f.name;
    // The saved state is taken first; attributes are cleared since the buffer now stands for a
    // different file.
    takeSavedState(ed, index, outcome);
    f.attributes = 0;
    // A new file got the template's attributes, which make it the editor's own.
    f.writeEAs = target.writeEAs || target.isNew;
    f.name = target.path;
    f.isNamed = true;
    // Only Save As of the edit buffer remembers the old name and restarts undo; saveUnderName
    // passes false and does neither.
    if (saveAs && index == kEditBuffer) {
        rememberPreviousName(session, previous);
        undoRecorder(ed).resetUndo();
    }
    ed.window().refreshTitle();
}

} // namespace

ReturnCode checkBeforeDiscard(Editor& ed, FileSession& session) {
    EditorLock::Guard guard(ed.lock);
    const FileState& f = ed.files[kEditBuffer];
    // Changed jump marks of an unmodified, named, existing file that carries the editor's
    // attributes are stored now, as no save will follow to write them.
    if (ed.jumpMarks.changed && !f.isNew && f.writeEAs && f.modificationCount == 0 && f.isNamed)
        storeJumpMarks(ed, session);
    // An unmodified buffer needs no question.
    if (f.modificationCount == 0) return rc::NoError;
    int answer = ed.window().messageBox("File not saved, save now ?",
                                        f.isNamed ? f.name : std::string(kUntitled),
                                        Buttons::YesNoCancel, Icon::Warning);
    // No discards the changes; Cancel or a closed box answers Interrupt, so the caller keeps the
    // buffer.
    if (answer == mb::IdNo) return rc::NoError;
    if (answer != mb::IdYes) return rc::Interrupt;
    if (!f.isNamed) {
        // An unnamed buffer needs a name first; a cancelled Save As is answered as Interrupt, like
        // Cancel in the box.
        ReturnCode code = saveAsLoop(ed, session, kEditBuffer);
        return code == kCancelled ? rc::Interrupt : code;
    }
    bool shown = false;
    ReturnCode code = saveFile(ed, session, f.name, kEditBuffer, &shown);
    // saveFile reports whether it already showed a box, so an error is never shown twice.
    if (code != rc::NoError && !shown) ed.window().showSystemError(f.name, code);
    return code;
}

int queryClose(Editor& ed, FileSession& session) {
    // 1 lets the window close only when the buffer was saved, or its changes may be dropped.
    return checkBeforeDiscard(ed, session) == rc::NoError ? 1 : 0;
}

bool newFile(Editor& ed, FileSession& session) {
    EditorLock::Guard guard(ed.lock);
    if (queryClose(ed, session) != 1) return false;
    const std::string previous = ed.files[kEditBuffer].name;
    // The old name is read before clearBuffer and remembered after it, once the working directory
    // is taken.
    clearBuffer(ed, kEditBuffer);
    session.workingDirectory = currentDirectory();
    rememberPreviousName(session, previous);
    return true;
}

bool openFileDialog(Editor& ed, FileSession& session) {
    EditorLock::Guard guard(ed.lock);
    if (!session.dialogs || queryClose(ed, session) != 1) return false;
    const FileState& f = ed.files[kEditBuffer];
    std::string folder = f.isNamed ? platform::folderOf(f.name) : session.workingDirectory;
    // The dialog gets a folder ending in "/": "docs" becomes "docs/", and an empty folder becomes
    // "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::optional<std::string> chosen = session.dialogs->askOpenName(folder, kOpenDialogFileType);
    if (!chosen) return false;
    return openFile(ed, session, *chosen, kEditBuffer);
}

ReturnCode saveCommand(Editor& ed, FileSession& session) {
    EditorLock::Guard guard(ed.lock);
    const int index = ed.current;
    const FileState& f = ed.files[index];
    if (!f.isNamed) {
        // An unnamed buffer with changes goes to Save As; one without changes only gets a notice
        // and answers kCancelled.
        if (f.modificationCount != 0) return saveAsLoop(ed, session, index);
        ed.window().messageBox("Nothing to save", " until you type something.", Buttons::Cancel,
                               Icon::Warning);
        return kCancelled;
    }
    // An unmodified named buffer is saved again only when the user confirms with OK.
    if (f.modificationCount == 0 &&
        ed.window().messageBox("Already saved, save anyway ?", baseNameOf(f.name),
                               Buttons::OkCancel, Icon::Question) != mb::IdOk)
        return kCancelled;
    bool shown = false;
    ReturnCode code = saveFile(ed, session, f.name, index, &shown);
    if (code != rc::NoError) {
        if (!shown) ed.window().showSystemError(f.name, code);
    } else if (index == kEditBuffer)
        undoRecorder(ed).resetUndo();
    return code;
}

ReturnCode saveAsDialog(Editor& ed, FileSession& session) {
    return saveAsLoop(ed, session, ed.current);
}

ReturnCode saveAsLoop(Editor& ed, FileSession& session, int index) {
    EditorLock::Guard guard(ed.lock);
    // Without dialogs no name can be asked for, so nothing is saved.
    if (!session.dialogs) return kCancelled;
    std::string proposal = ed.files[index].name;
    for (;;) {
        std::optional<std::string> chosen = session.dialogs->askSaveAsName(proposal);
        if (!chosen) return kCancelled;
        // A name that does not exist yet is written as a new file with the template's attributes.
        SaveTarget target{resolveName(session, *chosen), true, true};
        // The resolved name is offered again if the user answers No or asks to retry.
        proposal = target.path;
        if (exists(target.path)) {
            int answer = ed.window().messageBox("Warning - File Exists, save anyway ?", target.path,
                                                Buttons::YesNoCancel, Icon::Warning);
            // No asks for another name; Cancel or a closed box ends the loop.
            if (answer == mb::IdNo) continue;
            if (answer != mb::IdYes) return kCancelled;
            target.isNew = false;
            // Over an existing file, attributes are written only when it already carries the
            // editor's file type.
            target.writeEAs = readEditorEAs(ed, EaPlace{kNoFile, target.path});
        }
        SaveOutcome outcome;
        ReturnCode code = writeBuffer(ed, session, index, target, outcome);
        if (code == rc::NoError) {
            takeNewName(ed, session, index, target, outcome, true);
            return rc::NoError;
        }
        // Retry repeats the whole dialog with the same proposal; any other answer returns the
        // error.
        if (ed.window().askRetrySystemError(target.path, code) != mb::IdRetry) return code;
    }
}

ReturnCode saveUnderName(Editor& ed, FileSession& session, int index, const std::string& path,
                         bool mustBeNew, bool* reported) {
    EditorLock::Guard guard(ed.lock);
    if (reported) *reported = false;
    const FileState& f = ed.files[index];
    const bool there = exists(path);
    // With mustBeNew, an existing path is refused before anything is written.
    if (mustBeNew && there) return rc::FileExists;
    // An existing name is written over (a FIFO, device, folder or the like is refused with 5 as
    // no file to write); the buffer's own name is checked against the file it was loaded from.
    SaveTarget target{path, !there, f.writeEAs, path == f.name && !f.isNew ? &f.identity : nullptr};
    SaveOutcome outcome;
    ReturnCode code = writeBuffer(ed, session, index, target, outcome);
    if (code == rc::NoError) takeNewName(ed, session, index, target, outcome, false);
    // refusalShown tells the caller that writeBuffer already showed its refusal.
    if (reported) *reported = outcome.refusalShown;
    return code;
}

StartFile openStartFile(Editor& ed, FileSession& session, const std::string& name) {
    const std::string path = resolveName(session, name);
    // A name that cannot be resolved leaves the buffer as it is.
    if (path.empty()) return StartFile::Unusable;
    if (exists(path)) {
        if (!openFile(ed, session, path, kEditBuffer)) return StartFile::NotLoaded;
        // A file loaded from the start name is kept out of the history.
        session.skipHistory = true;
        return StartFile::Loaded;
    }
    EditorLock::Guard guard(ed.lock);
    FileState& f = ed.files[kEditBuffer];
    // A name that does not exist yet becomes the buffer's name as a new file, and nothing is
    // created on disk until a save.
    f.name = path;
    f.isNamed = true;
    f.isNew = true;
    return StartFile::NewName;
}

bool openStartErrorFile(Editor& ed, FileSession& session, const std::string& name) {
    const std::string path = resolveName(session, name);
    // The error buffer is loaded only for an existing file, and only a load that answers NoError
    // counts.
    return !path.empty() && exists(path) &&
           loadFile(ed, session, path, kErrorBuffer) == rc::NoError;
}

} // namespace quillet
