// Small pieces every window of quillet uses: text conversion, menu texts, box styles, dialogs.
#pragma once

#include "common/qt_text.h"

#include "editor/core/editor_ui.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quillet::app {

// Texts of the editor's string table that its dialogs show.
inline constexpr const char* kDictionaryFormatError = "dictionary format error";             // 98
inline constexpr const char* kInsufficientMemory = "insufficient memory to fulfill request"; // 99

using common::qtText;
inline std::string stdText(const QString& text) {
    return text.toUtf8().toStdString();
}

// A menu or button text as the resources write it (the engine's menuLabel: "~" the mnemonic, a
// literal "&" doubled); the key after "\t" is shown without the blanks the resources sometimes
// put around it.
QString menuText(std::string_view text);
// The same without the key part (buttons and check boxes).
QString buttonText(std::string_view text);

// Whether anyone can see the windows: not on the offscreen platform, where a question that
// waits for a person would wait for ever (the boxes then answer with their first button).
bool nobodyCanSee();

// The Escape key as long work reads it between its steps: whether it is held down, and how often
// it was pressed (a quick press and release can both pass between two looks at `held`). The main
// window keeps it from every key event of the program.
struct EscapeKey {
    std::atomic<bool> held{false};
    std::atomic<unsigned> presses{0};

    void seen(bool pressed) {
        held = pressed;
        if (pressed) ++presses;
    }
};

// Shows help panel n (a dialog's Help button).
using HelpShower = std::function<void(int panel)>;

// Dialog pieces whose object name is their control id, so each control can be found by id.
QPushButton* addButton(QWidget* parent, QBoxLayout& row, std::string_view text, int id);
QCheckBox* addCheckBox(QWidget* parent, QBoxLayout& column, std::string_view text, int id);
// The usual buttons carry the box answers' ids: OK mb::IdOk, Cancel mb::IdCancel.
// "~Help" (object name "help") showing `panel`.
QPushButton* addHelpButton(QWidget* parent, QBoxLayout& row, const HelpShower& help, int panel);
// A dialog named by its resource id, with a title and the program's icon.
void prepareDialog(QDialog& dialog, int id, std::string_view title);

// A modeless dialog that may be minimized: `buttons` are hidden while it is, and shown again
// when it is restored; with `focusOnRestore` the restored dialog also takes the focus.
void hideWhileMinimized(QDialog& dialog, std::vector<QWidget*> buttons, bool focusOnRestore);

// A dialog of controls above a row of buttons.
class FormDialog : public QDialog {
public:
    FormDialog(QWidget* parent, int id, std::string_view title);
    QVBoxLayout& body() { return *body_; }
    QHBoxLayout& buttons() { return *buttons_; }
    // "~Ok" (id 1, the default button); it only accepts the dialog when `accepted` answers true
    // (a beep otherwise, and the dialog stays).
    QPushButton* addOk(const std::function<bool()>& accepted = {}, std::string_view text = "~Ok");
    // "~Cancel" (id 2) closes the dialog.
    QPushButton* addCancel(std::string_view text = "~Cancel");
    QPushButton* addHelp(const HelpShower& help, int panel);
    // Centred and modal; the QDialog result.
    int run();

private:
    QVBoxLayout* body_;
    QHBoxLayout* buttons_;
};

} // namespace quillet::app
