// Ownership claiming: the template's attributes and the jump marks written to an existing file.
#include "editor/files/ownership_claim.h"

#include "editor/core/editor.h"
#include "editor/files/editor_eas.h"
#include "editor/files/file_session.h"
#include "editor/files/save_file.h"
#include "platform/files.h"

namespace quillet {

// The template list is built before any file is opened, so a template that cannot be built costs
// no open. Without a kept handle, openOwnFile opens the file into `held` just for this write.
platform::ReturnCode claimOwnershipQuietly(Editor& ed, FileSession& session, int index) {
    EditorLock::Guard guard(ed.lock);
    FileState& f = ed.files[index];
    if (!f.isNamed || f.isNew) return platform::rc::FileNotFound;
    std::string list;
    if (!buildTemplateEAs(ed, session, list)) return platform::rc::EaValueUnsupportable;
    platform::File held;
    if (f.fileHandle == kNoFile) {
        platform::ReturnCode code = openOwnFile(f, held);
        if (code != platform::rc::NoError) return code;
    }
    // The buffer's kept handle is used when there is one, else the handle just opened into `held`;
    // the name goes along with either.
    EaPlace place{f.fileHandle != kNoFile ? f.fileHandle : held.fd(), f.name};
    platform::ReturnCode code = writeAttributeList(session, place, list);
    if (code != platform::rc::NoError) return code;
    // Only a successful write sets writeEAs, and only then are the edit buffer's jump marks
    // counted as unchanged.
    f.writeEAs = true;
    if (index == kEditBuffer) ed.jumpMarks.changed = false;
    return platform::rc::NoError;
}

// The path is copied under the lock and the lock is released before the question is asked.
// claimOwnershipQuietly takes the lock again and checks the name and newness anew.
platform::ReturnCode claimOwnership(Editor& ed, FileSession& session) {
    std::string path;
    {
        EditorLock::Guard guard(ed.lock);
        const FileState& f = ed.files[kEditBuffer];
        if (!f.isNamed || f.isNew) return platform::rc::NoError;
        path = f.name;
    }
    const int answer =
        ed.window().messageBoxWithHelp("Claim Ownership of this file ?", baseNameOf(path),
                                       Buttons::OkCancel, Icon::Question, kClaimHelpPanel);
    if (answer != mb::IdOk) return platform::rc::NoError;
    const platform::ReturnCode code = claimOwnershipQuietly(ed, session, kEditBuffer);
    if (code != platform::rc::NoError) ed.window().showSystemError(path, code);
    return code;
}

} // namespace quillet
