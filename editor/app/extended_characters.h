// The Extended Characters dialog (4200): a button for each code page 850 character that the
// keyboard lacks (codes 1-31 and 128-254); pressing one types it at the cursor.
#pragma once

#include "editor/app/window_kit.h"

#include <functional>

namespace quillet::app {

inline constexpr int kExtendedCharactersDialog = 4200;
// A character's button: 4300 + its code.
inline constexpr int kCharacterButtonBase = 4300;

class ExtendedCharactersDialog : public QDialog {
public:
    // `type` types a code; afterwards the focus goes back to the edit window.
    ExtendedCharactersDialog(QWidget* parent, std::function<void(unsigned char)> type,
                             const HelpShower& help);
};

} // namespace quillet::app
