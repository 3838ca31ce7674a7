// The file dialogs the New/Open/Save As commands show, behind an interface the window implements.
//
// Like EditorUi, it may be called with the editor lock held: an implementation that waits for
// another thread releases the lock for the wait (EditorLock::Released).
#pragma once

#include <optional>
#include <string>

namespace quillet {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The open dialog, starting in `initialName` (a folder ending in "/", or empty) and listing
    // only files of type `fileType` where the file system keeps types. The chosen path, or
    // nothing when cancelled.
    virtual std::optional<std::string> askOpenName(const std::string& initialName,
                                                   const std::string& fileType) = 0;
    // The save-as dialog with its file list, proposing `initialName` (the current path).
    virtual std::optional<std::string> askSaveAsName(const std::string& initialName) = 0;
};

} // namespace quillet
