// The user menu dialog: one check box (or radio button) per item of a menu the make file defined.
#pragma once

#include "make/make_engine.h"

#include <QDialog>

#include <functional>
#include <vector>

class QAbstractButton;

namespace anvil {

inline constexpr int kUserMenuDialogId = 3000;
inline constexpr int kUserMenuBase = 8000; // menu and item ids are shown as 8000 + id

// Where a check box's (or radio button's) text starts within it: its indicator and the space
// after it.
int labelOffset(const QAbstractButton& button, bool radio);

// Buttons of 120 x 10 dialog units at x = 4, the first item at the top, in a dialog that grows
// 10 units per item; an item's text longer than its button ends in an ellipsis, the whole text
// in its tool tip. Every click copies the state of all buttons into their items at once.
class UserMenuDialog : public QDialog {
public:
    using StateSink = std::function<void(int itemId, int state)>;
    UserMenuDialog(const UserMenu& menu, StateSink setState, QWidget* parent);

    const std::vector<QAbstractButton*>& buttons() const { return buttons_; }
    // The dialog's height without items, in dialog units.
    static constexpr double kTemplateHeight = 30;

private:
    void copyStates();

    StateSink setState_;
    std::vector<QAbstractButton*> buttons_;
};

} // namespace anvil
