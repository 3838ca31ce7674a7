// anvil's help: panels by number, the menu-to-panel table and the help window.
#pragma once

#include "common/help_window.h"

namespace anvil {

using common::HelpPanel;

using common::kHelpContents;           // the list of every panel
inline constexpr int kGeneralHelp = 1; // the main window
inline constexpr int kUsingHelp = 602; // how the help window works
inline constexpr int kKeysHelp = 601;

// The panel with that number, or null.
const HelpPanel* findHelpPanel(int id);
// The panel that explains a menu or item (the item's own, else its menu's).
int helpPanelForMenu(int menuId);

// The help window over these panels; a number without a panel shows the contents.
class HelpWindow : public common::HelpWindow {
public:
    explicit HelpWindow(QWidget* parent);
};

} // namespace anvil
