// The user menu dialog: the items of one menu as check boxes or radio buttons, states kept live.
#include "make/window/user_menu_dialog.h"

#include "make/window/window_kit.h"

#include "common/menu_text.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace anvil {

int labelOffset(const QAbstractButton& button, bool radio) {
    QStyleOptionButton option;
    option.initFrom(&button);
    const QStyle* style = button.style();
    return style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                    : QStyle::PM_IndicatorWidth,
                              &option, &button) +
           style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                    : QStyle::PM_CheckBoxLabelSpacing,
                              &option, &button);
}

UserMenuDialog::UserMenuDialog(const UserMenu& menu, StateSink setState, QWidget* parent)
    : QDialog(parent), setState_(std::move(setState)) {
    setObjectName(QString::number(kUserMenuDialogId));
    setWindowTitle(common::plainMenuText(menu.title));
    DialogUnits du(font());
    const int n = static_cast<int>(menu.items.size());
    // Measured from the top: item i starts 10 + 10 i units down, above the Ok button.
    for (int i = 0; i < n; ++i) {
        const UserMenuItem& item = menu.items[static_cast<std::size_t>(i)];
        // "~" marks the mnemonic and "&" stands for itself, as in the Menus menu.
        QString text = common::menuText(item.text);
        QAbstractButton* button = menu.radio
                                      ? static_cast<QAbstractButton*>(new QRadioButton(text, this))
                                      : new QCheckBox(text, this);
        button->setObjectName(QString::number(kUserMenuBase + item.id));
        button->setProperty("itemId", item.id);
        button->setChecked(item.state != 0);
        button->setGeometry(du.across(4), du.down(10 + 10 * i), du.across(120), du.down(10));
        // A text longer than the button shows where it is cut, and whole in the tool tip.
        const int room = du.across(120) - labelOffset(*button, menu.radio);
        const QString shown =
            button->fontMetrics().elidedText(text, Qt::ElideRight, room, Qt::TextShowMnemonic);
        if (shown != text) {
            button->setText(shown);
            // As rich text, escaped, so the user's text is never read as markup.
            button->setToolTip("<p>" + common::plainMenuText(item.text).toHtmlEscaped() + "</p>");
        }
        connect(button, &QAbstractButton::clicked, this, [this] { copyStates(); });
        buttons_.push_back(button);
    }
    auto* ok = new QPushButton("Ok", this);
    ok->setDefault(true);
    ok->setGeometry(du.across(4), du.down(kTemplateHeight + 10 * n - 16), du.across(40),
                    du.down(12));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(du.across(128), du.down(kTemplateHeight + 10 * n));
}

void UserMenuDialog::copyStates() {
    for (QAbstractButton* b : buttons_)
        setState_(b->property("itemId").toInt(), b->isChecked() ? 1 : 0);
}

} // namespace anvil
