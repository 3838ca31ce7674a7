// The Open and Save As dialogs, and the "Quillet Edited" type filter of the Open dialog.
#include "editor/app/file_chooser.h"

#include "common/dialog_placement.h"

#include "editor/app/window_kit.h"
#include "editor/files/editor_eas.h"
#include "platform/ea.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace quillet::app {

namespace {

// The second name filter; choosing it turns the type filter off.
constexpr char kAllFiles[] = "All files (*)";

// Lists folders and, while the type filter is chosen, only files of that type.
class FileTypeFilter : public QSortFilterProxyModel {
public:
    explicit FileTypeFilter(QObject* parent) : QSortFilterProxyModel(parent) {}
    void setType(std::string type) {
        type_ = std::move(type);
        invalidateFilter();
    }

protected:
    // An empty type accepts every row, as does a source that is not a file system model. Folders
    // always pass so the user can still move through them. Each file's attributes are read as its
    // row is filtered.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (type_.empty()) return true;
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files) return true;
        QModelIndex index = files->index(row, 0, parent);
        if (files->isDir(index)) return true;
        return hasFileType(stdText(files->filePath(index)), type_);
    }

private:
    std::string type_;
};

} // namespace

// A failed read or a missing ".TYPE" attribute gives false. The editor's own type is checked by
// isEditorFileType. Any other type compares the attribute's data up to its first NUL.
bool hasFileType(const std::string& path, const std::string& type) {
    platform::EaEntry entry;
    entry.name = std::string(kTypeEa);
    bool found = false;
    if (platform::readEa(path, kTypeEa, entry.value, &found) != 0 || !found) return false;
    if (type == kEditorFileType) return isEditorFileType(entry);
    std::string_view data;
    return findEA(entry, kTypeEa, data) && data.substr(0, data.find('\0')) == type;
}

std::optional<std::string> FileChooser::askOpenName(const std::string& initialName,
                                                    const std::string& fileType) {
    QFileDialog dialog(owner_, "Open");
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the type filter needs our own list
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(qtText(initialName));
    auto* filter = new FileTypeFilter(&dialog);
    dialog.setProxyModel(filter);
    // The pattern "(*)" matches every name, so the proxy does the real filtering. The dialog opens
    // with the type filter chosen.
    QString typeFilter = qtText(fileType) + " (*)";
    dialog.setNameFilters({typeFilter, kAllFiles});
    filter->setType(fileType);
    // Filters are told apart by their text: the type filter restores the type, and any other
    // filter clears it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, filter,
                     [filter, typeFilter, fileType](const QString& chosen) {
                         filter->setType(chosen == typeFilter ? fileType : std::string());
                     });
    common::centreOnScreen(dialog);
    // Cancel, or an accept with no file selected, gives no name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return stdText(dialog.selectedFiles().first());
}

std::optional<std::string> FileChooser::askSaveAsName(const std::string& initialName) {
    QFileDialog dialog(owner_, "Save As");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The editor asks "Warning - File Exists, save anyway ?" itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // An empty name leaves the dialog's own starting folder and name.
    if (!initialName.empty()) dialog.selectFile(qtText(initialName));
    common::centreOnScreen(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return stdText(dialog.selectedFiles().first());
}

} // namespace quillet::app
