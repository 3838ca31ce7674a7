// The make-data viewer with its own Edit and Options menus.
#include "make/window/make_data_viewer.h"

#include "make/window/byte_text.h"
#include "make/window/window_kit.h"

#include "common/menu_text.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace anvil {

namespace {

// The mark is only ever looked for as the last byte of the make text.
constexpr char kEofMark = '\x1A';
// The Edit items get consecutive ids from here, in kEditItems order; refreshEditMenu counts the
// same way to find them again through action(), so both loops must walk the list alike.
constexpr int kEditMenuFirstId = 10201;
constexpr int kWordWrapId = 10301;

} // namespace

MakeDataViewer::MakeDataViewer(const std::string& makeText,
                               std::function<bool(std::string)> useAltered,
                               std::function<void()> help, QWidget* parent)
    : QDialog(parent), field_(new QPlainTextEdit(this)), use_(new QPushButton("Use Altered Data")),
      menuBar_(new QMenuBar(this)), useAltered_(std::move(useAltered)) {
    // The dialog and its controls carry numeric ids as their object names.
    setObjectName(QString::number(kViewerDialogId));
    setWindowTitle("Anvil - View Make Data");
    field_->setObjectName("10001");
    field_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The EOF mark that ends the text is the engine's, not the user's: it comes back on use.
    std::string_view shown = makeText;
    // Only one trailing mark is dropped, and empty text is shown as it is; for "ab" followed by
    // the mark, the field shows "ab".
    if (!shown.empty() && shown.back() == kEofMark) shown.remove_suffix(1);
    // decodeExact here and encodeExact in text() are the pair that turns the bytes into the
    // field's text and back.
    field_->setPlainText(decodeExact(shown));

    QMenu* edit = menuBar_->addMenu(common::menuText("~Edit"));
    int id = kEditMenuFirstId;
    // Each item's command is captured by value, so every lambda keeps its own command after the
    // loop ends.
    for (const EditItem& item : kEditItems) {
        QAction* action = edit->addAction(common::menuText(item.text));
        action->setData(id++);
        connect(action, &QAction::triggered, this,
                [this, command = item.command] { runEditCommand(*field_, command); });
    }
    // Enabling is worked out each time the menu opens, from the field's state at that moment, not
    // tracked as the field changes.
    connect(edit, &QMenu::aboutToShow, this, &MakeDataViewer::refreshEditMenu);
    // The field knows the other keys the Edit items show; this one is the menu's own.
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace), this, [this] { field_->undo(); });
    QMenu* options = menuBar_->addMenu(common::menuText("~Options"));
    QAction* wrap = options->addAction(common::menuText("~Word Wrap"));
    wrap->setData(kWordWrapId);
    wrap->setCheckable(true);
    // The action starts unchecked, which matches the NoWrap mode set above.
    connect(wrap, &QAction::toggled, this, [this](bool on) {
        field_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });

    use_->setObjectName("1");
    auto* exit = new QPushButton("Exit Viewer");
    exit->setObjectName("2");
    auto* helpButton = new QPushButton("Help");
    helpButton->setObjectName("10003");
    connect(use_, &QPushButton::clicked, this, [this] {
        // When the callback refuses, the viewer stays open with the user's edits still in the
        // field.
        if (useAltered_(text())) close();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    connect(helpButton, &QPushButton::clicked, this, [help] { help(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(use_);
    buttons->addWidget(exit);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar_);
    layout->addWidget(field_);
    layout->addLayout(buttons);
    resize(640, 480);
}

// Walks each menu of the bar and then that menu's actions, matching the id stored in the action's
// data; returns null when nothing matches. Every bar action here has a menu, since both bar
// entries are made with addMenu.
QAction* MakeDataViewer::action(int id) const {
    for (QAction* menu : menuBar_->actions())
        for (QAction* action : menu->menu()->actions())
            if (action->data().toInt() == id) return action;
    return nullptr;
}

void MakeDataViewer::setBusy(bool busy) {
    use_->setEnabled(!busy);
}

std::string MakeDataViewer::text() const {
    return encodeExact(field_->toPlainText());
}

// action(id++) is dereferenced without a check, so the ids must be the ones the constructor gave
// out.
void MakeDataViewer::refreshEditMenu() {
    int id = kEditMenuFirstId;
    for (const EditItem& item : kEditItems)
        action(id++)->setEnabled(editCommandAvailable(*field_, item.command));
}

} // namespace anvil
