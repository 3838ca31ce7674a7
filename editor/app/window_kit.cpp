// Text conversion, menu texts, box styles and dialog pieces shared by quillet's windows.
#include "editor/app/window_kit.h"

#include "common/dialog_placement.h"
#include "common/message_boxes.h"

#include "editor/app/icons.h"
#include "editor/dispatch/menu_state.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace quillet::app {

namespace {

// Watches a dialog's window state for hideWhileMinimized.
class MinimizedButtons : public QObject {
public:
    // The filter is a child of the dialog, so it is deleted with it; the buttons are kept as
    // QPointer so a button deleted earlier reads as null and is skipped rather than touched.
    MinimizedButtons(QDialog& dialog, std::vector<QWidget*> buttons, bool focusOnRestore)
        : QObject(&dialog), dialog_(dialog), focusOnRestore_(focusOnRestore) {
        for (QWidget* b : buttons)
            buttons_.emplace_back(b);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the dialog's own window-state changes matter; other watched objects and other
        // events pass untouched.
        if (watched == &dialog_ && event->type() == QEvent::WindowStateChange) {
            const bool minimized = dialog_.isMinimized();
            for (const QPointer<QWidget>& b : buttons_)
                if (b) b->setVisible(!minimized);
            if (!minimized && focusOnRestore_) {
                dialog_.raise();
                dialog_.activateWindow();
            }
        }
        // Returning false lets the dialog still handle the event itself.
        return false;
    }

private:
    // A reference is enough because the filter, being the dialog's child, cannot outlive it.
    QDialog& dialog_;
    std::vector<QPointer<QWidget>> buttons_;
    bool focusOnRestore_;
};

} // namespace

void hideWhileMinimized(QDialog& dialog, std::vector<QWidget*> buttons, bool focusOnRestore) {
    dialog.setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    // The filter is never deleted here: the dialog owns it as its parent.
    dialog.installEventFilter(new MinimizedButtons(dialog, std::move(buttons), focusOnRestore));
}

// For "~Copy\t Ctrl+C" the label part comes from menuLabel and the key part is trimmed, giving the
// label, a tab, then "Ctrl+C". Without a tab in the raw text, only the label is returned.
QString menuText(std::string_view text) {
    MenuLabel parts = menuLabel(text);
    QString out = qtText(parts.label);
    // The resources sometimes put blanks around the key ("\t Ctrl+A").
    if (text.find('\t') != std::string_view::npos)
        out += QLatin1Char('\t') + qtText(parts.shortcut).trimmed();
    return out;
}

QString buttonText(std::string_view text) {
    return qtText(menuLabel(text).label);
}

QPushButton* addButton(QWidget* parent, QBoxLayout& row, std::string_view text, int id) {
    auto* button = new QPushButton(buttonText(text), parent);
    button->setObjectName(QString::number(id));
    // With auto-default off, a focused button does not take over Enter; only the button made
    // default (OK in FormDialog) answers it.
    button->setAutoDefault(false);
    row.addWidget(button);
    return button;
}

QCheckBox* addCheckBox(QWidget* parent, QBoxLayout& column, std::string_view text, int id) {
    auto* box = new QCheckBox(buttonText(text), parent);
    box->setObjectName(QString::number(id));
    column.addWidget(box);
    return box;
}

QPushButton* addHelpButton(QWidget* parent, QBoxLayout& row, const HelpShower& help, int panel) {
    QPushButton* button = addButton(parent, row, "~Help", 0);
    // Added with id 0, then renamed so the Help button is found by "help" rather than by an id.
    button->setObjectName("help");
    QObject::connect(button, &QPushButton::clicked, parent, [help, panel] {
        // An empty HelpShower makes the click do nothing.
        if (help) help(panel);
    });
    return button;
}

void prepareDialog(QDialog& dialog, int id, std::string_view title) {
    dialog.setObjectName(QString::number(id));
    dialog.setWindowTitle(qtText(title));
    dialog.setWindowIcon(quillPixmap(32));
}

// Both inner layouts are created without a parent and handed to the top layout, which owns them;
// the body sits above the button row.
FormDialog::FormDialog(QWidget* parent, int id, std::string_view title)
    : QDialog(parent), body_(new QVBoxLayout), buttons_(new QHBoxLayout) {
    prepareDialog(*this, id, title);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body_);
    layout->addLayout(buttons_);
}

QPushButton* FormDialog::addOk(const std::function<bool()>& accepted, std::string_view text) {
    QPushButton* ok = addButton(this, *buttons_, text, mb::IdOk);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this, accepted] {
        // With no check given, OK always accepts.
        if (!accepted || accepted())
            accept();
        else
            QApplication::beep();
    });
    return ok;
}

QPushButton* FormDialog::addCancel(std::string_view text) {
    QPushButton* cancel = addButton(this, *buttons_, text, mb::IdCancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return cancel;
}

QPushButton* FormDialog::addHelp(const HelpShower& help, int panel) {
    return addHelpButton(this, *buttons_, help, panel);
}

int FormDialog::run() {
    // The stretch goes after every button added so far, so the buttons must be added before run;
    // each call adds another stretch.
    buttons_->addStretch();
    // The size is settled first so that centring uses the final size.
    adjustSize();
    common::centreOnScreen(*this);
    return exec();
}

bool nobodyCanSee() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

} // namespace quillet::app
