// Extended Characters: a grid of code page 850 glyph buttons.
#include "editor/app/extended_characters.h"

#include "common/dialog_placement.h"

#include "editor/app/help_panels.h"
#include "editor/dispatch/display_glyphs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet::app {

namespace {

// Sixteen buttons per row.
constexpr int kColumns = 16;

} // namespace

ExtendedCharactersDialog::ExtendedCharactersDialog(QWidget* parent,
                                                   std::function<void(unsigned char)> type,
                                                   const HelpShower& help)
    : QDialog(parent) {
    prepareDialog(*this, kExtendedCharactersDialog, "Extended Characters");
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    int cell = 0;
    // At code 32 the loop jumps to 128. That gives 31 + 127 = 158 buttons, laid out as nine full
    // rows and a tenth row of 14.
    for (int code = 1; code <= 254; ++code) {
        if (code == 32) code = 128; // 32-127 are on the keyboard
        char32_t glyph = cp850Glyph(static_cast<unsigned char>(code));
        auto* button = new QPushButton(QString::fromUcs4(&glyph, 1), this);
        // Each button is named from its code, so code 200 is "4500". Its tooltip reads "200
        // (0xc8)".
        button->setObjectName(QString::number(kCharacterButtonBase + code));
        button->setToolTip(QString("%1 (0x%2)").arg(code).arg(code, 2, 16, QLatin1Char('0')));
        button->setFixedSize(28, 26);
        button->setAutoDefault(false);
        // The buttons take no focus and are never auto-default. Clicking one leaves the keyboard
        // focus where it was, and Enter never presses a character.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this,
                [type, code] { type(static_cast<unsigned char>(code)); });
        // cell counts buttons placed, not codes, so the jump from 31 to 128 leaves no gap in the
        // grid.
        grid->addWidget(button, cell / kColumns, cell % kColumns);
        ++cell;
    }
    auto* row = new QHBoxLayout;
    QPushButton* cancel = addButton(this, *row, "~Cancel", mb::IdCancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    hideWhileMinimized(*this, {cancel}, false);
    addHelpButton(this, *row, help, kExtendedCharactersHelp);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row);
    adjustSize();
    common::centreOnScreen(*this);
}

} // namespace quillet::app
