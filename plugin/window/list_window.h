// libanvbuild-window.so: the list window "List of Errors" (dialog 100) in Qt, made and driven on
// the GUI thread for the plug-in, whose logic runs on its own thread.
#pragma once

#include "plugin/list_view.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace anvbuild {

// Asks the window manager to activate program `process`'s main window (X11 only).
void activateProgramWindow(unsigned long process);

// The list of files: typed letters find a file by its name, not by its whole path.
class FileList : public QListWidget {
public:
    using QListWidget::QListWidget;
    void keyboardSearch(const QString& search) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QElapsedTimer typing_; // since the last letter typed
    QString typed_;        // the letters typed in quick succession
};

class ListWindow : public QDialog {
public:
    explicit ListWindow(ListActions* actions);

    void setFiles(const std::vector<std::string>& files);
    void setMessages(const std::vector<std::string>& lines);
    void selectFile(int index);
    void setCompiler(const std::string& name);
    void setWaiting(bool waiting);
    // Asks the window manager to activate program `process`'s main window, unless the last
    // choice here came by moving through a list with the keys (the keys go on in the list).
    void focusProgram(unsigned long process);
    // Shown at the top right corner of the screen (its frame, title bar included), raised, with
    // the focus.
    void showAtCorner();

    QListWidget& fileList() { return *files_; }
    QPushButton& editButton() { return *edit_; }

protected:
    // Closing the window (Esc, its close button) is "Done".
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeAtCorner();

    ListActions* actions_;
    FileList* files_;
    QListWidget* messages_;
    QPushButton* edit_;
    QPushButton* done_;
    QLabel* compiler_;
    QTimer* framed_; // places the window again once the window manager has framed it
    bool quiet_ = false;   // a selection made for the logic, not by the user
    bool waiting_ = false; // for the host: the file list stays usable, the rest waits
    bool browsing_ = false; // the last choice moved a list's selection with the keys
    QWidget* refocus_ = nullptr; // had the focus when the wait disabled it
};

} // namespace anvbuild

// The window module's exports (see plugin/list_view.h).
extern "C" __attribute__((visibility("default"))) anvbuild::ListView*
anvbuildCreateListView(anvbuild::ListActions* actions);
extern "C" __attribute__((visibility("default"))) void
anvbuildDestroyListView(anvbuild::ListView* view);
