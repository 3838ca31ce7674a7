// The file dialogs of New/Open/Save As: the desktop's file dialog, with a type filter that lists
// only the files carrying the editor's ".TYPE" attribute.
#pragma once

#include "editor/files/file_dialogs.h"

#include <string>

class QWidget;

namespace quillet::app {

// Whether the file at `path` carries ".TYPE" = `type` ("Quillet Edited") in its attributes.
bool hasFileType(const std::string& path, const std::string& type);

class FileChooser : public FileDialogs {
public:
    explicit FileChooser(QWidget* owner) : owner_(owner) {}
    std::optional<std::string> askOpenName(const std::string& initialName,
                                           const std::string& fileType) override;
    std::optional<std::string> askSaveAsName(const std::string& initialName) override;

private:
    QWidget* owner_;
};

} // namespace quillet::app
