// quillet's help: panels by number, the menu-item-to-panel table and the help window.
#pragma once

#include "common/help_window.h"

#include <vector>

namespace quillet::app {

using common::HelpPanel;

inline constexpr const char* kHelpTitle = "Quillet Help"; // string-table entry 51

using common::kHelpContents;           // the list of every panel
inline constexpr int kGeneralHelp = 1; // the editor as a whole
inline constexpr int kProductHelp = 5; // Product Information; items without a panel of their own
inline constexpr int kRecentFilesHelp = 102;
inline constexpr int kPrintHelp = 106;
inline constexpr int kPrintSetupHelp = 107;
inline constexpr int kFindSharedHelp = 208;
inline constexpr int kDetabHelp = 210;
inline constexpr int kUndoListHelp = 214;
inline constexpr int kFindLocalHelp = 215;
inline constexpr int kScriptEntryHelp = 400;
inline constexpr int kFontHelp = 501;
inline constexpr int kAutosaveHelp = 504;
inline constexpr int kStatisticsHelp = 509;
inline constexpr int kPrinterFontHelp = 513;
inline constexpr int kGotoLineHelp = 209;
inline constexpr int kUsingHelp = 602;
inline constexpr int kKeysHelp = 604;
inline constexpr int kExtendedCharactersHelp = 707;

// The panel with that number, or null.
const HelpPanel* findHelpPanel(int id);
// Every panel, in number order.
const std::vector<HelpPanel>& helpPanels();
// F1 on a menu item: the item's panel from the help table; script entries (10000 and up) 400,
// the find history items 208, the recent files 102, anything else 5.
int helpPanelForItem(int itemId);

// The help window over these panels; a number without a panel shows the contents.
class HelpWindow : public common::HelpWindow {
public:
    explicit HelpWindow(QWidget* parent);
};

} // namespace quillet::app
