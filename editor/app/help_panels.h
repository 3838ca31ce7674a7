// quillet's help: panels by number, the menu-item-to-panel table and the help window.
#pragma once

#include <QDialog>

#include <vector>

class QTextBrowser;

namespace quillet::app {

struct HelpPanel {
    int id;
    const char* title;
    const char* html; // links to other panels read "panel:<number>"
};

inline constexpr const char* kHelpTitle = "Quillet Help"; // string-table entry 51

inline constexpr int kHelpContents = 0; // the list of every panel
inline constexpr int kGeneralHelp = 1;  // the editor as a whole
inline constexpr int kProductHelp = 5;  // Product Information; items without a panel of their own
inline constexpr int kRecentFilesHelp = 102;
inline constexpr int kFindSharedHelp = 208;
inline constexpr int kDetabHelp = 210;
inline constexpr int kUndoListHelp = 214;
inline constexpr int kFindLocalHelp = 215;
inline constexpr int kScriptEntryHelp = 400;
inline constexpr int kFontHelp = 501;
inline constexpr int kAutosaveHelp = 504;
inline constexpr int kStatisticsHelp = 509;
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

// The help window: one panel at a time; links lead to other panels.
class HelpWindow : public QDialog {
public:
    explicit HelpWindow(QWidget* parent);
    void showPanel(int id);
    int panel() const { return panel_; }
    QString text() const;

private:
    QTextBrowser* browser_;
    int panel_ = -1;
};

} // namespace quillet::app
