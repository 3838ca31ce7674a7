// The main window's menu bar as data (submenus, items, texts) and the rules that decide, each
// time a submenu opens, which of its items are enabled, checked and how they read.
#pragma once

#include "editor/find/find_history.h"
#include "editor/settings/recent_files.h"
#include "platform/shared_menu_ids.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct Dispatcher;

namespace submenu {
inline constexpr int File = platform::menu_id::File;
inline constexpr int Edit = platform::menu_id::Edit;
inline constexpr int Script = 2200;
inline constexpr int Options = platform::menu_id::Options;
inline constexpr int Tools = 2400;
inline constexpr int Help = platform::menu_id::Help;
} // namespace submenu

inline constexpr int kMenuSeparator = 0;

struct MenuItemDefinition {
    int id;           // kMenuSeparator for a separator
    const char* text; // as commandTable() has it
    bool checkable;   // shows a check mark when on
    bool initiallyEnabled;
};

struct SubmenuDefinition {
    int id;
    const char* text;
    std::vector<MenuItemDefinition> items;
};

// The menu bar, left to right, each submenu's items top to bottom. Items built at run time go
// in as the update says: recent files after "~Open...", find history items above "~Find..."
// and "~Goto Line...", script entries at the end of the Script submenu.
const std::vector<SubmenuDefinition>& menuBar();

// A menu text for the window system: "~" marks the mnemonic ("&" there, a literal "&"
// doubled); the part after "\t" is the shortcut shown at the right.
struct MenuLabel {
    std::string label;
    std::string shortcut;
};
MenuLabel menuLabel(std::string_view text);

struct MenuItemState {
    int id = 0;
    bool enabled = false;
    std::optional<bool> checked;     // set for the checkable items
    std::optional<std::string> text; // set where the text depends on the state
};

// What initMenu decides for one submenu. Items it does not list keep their state (Undo, Redo
// and Undo List are kept up to date by the undo store).
struct SubmenuUpdate {
    int submenu = 0;
    std::vector<MenuItemState> items;
    // File: remove 2020-2023 and insert these after "~Open..." (newest first).
    bool rebuildRecentFiles = false;
    std::vector<RecentMenuItem> recentFiles;
    // Edit: remove 2120-2123 and 2130-2133 and insert these, each above its beforeId item.
    bool rebuildFindHistory = false;
    std::vector<FindHistoryMenuItem> findHistory;
};

// The WM_INITMENU handler for submenu `id`; an unknown id gives an empty update.
SubmenuUpdate initMenu(Dispatcher& d, int submenuId);

// The Script, Options and Tools submenus as a whole are enabled exactly while no script runs.
bool submenuEnabled(const Dispatcher& d, int submenuId);

} // namespace quillet
