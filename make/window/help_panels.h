// anvil's help: panels by number, the menu-to-panel table and the help window.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace anvil {

struct HelpPanel {
    int id;
    const char* title;
    const char* html; // links to other panels read "panel:<number>"
};

inline constexpr int kHelpContents = 0; // the list of every panel
inline constexpr int kGeneralHelp = 1;  // the main window
inline constexpr int kUsingHelp = 602;  // how the help window works
inline constexpr int kKeysHelp = 601;

// The panel with that number, or null.
const HelpPanel* findHelpPanel(int id);
// The panel that explains a menu or item (the item's own, else its menu's).
int helpPanelForMenu(int menuId);

// The help window: one panel at a time, links lead to other panels.
class HelpWindow : public QDialog {
public:
    explicit HelpWindow(QWidget* parent);
    void showPanel(int id);
    int panel() const { return panel_; }

private:
    QTextBrowser* browser_;
    int panel_ = -1;
};

} // namespace anvil
