// The menu ids both windowed programs' menu tables share: the submenus of the same name and the
// items that mean the same in both (the Edit menu's first three, the whole Help menu). Each
// program names its other items in its own table.
#pragma once

namespace platform::menu_id {

inline constexpr int File = 2000;
inline constexpr int Edit = 2100;
inline constexpr int Undo = 2101;
inline constexpr int Cut = 2102;
inline constexpr int Copy = 2103;
inline constexpr int Options = 2300;
inline constexpr int Help = 2500;
inline constexpr int HelpContents = 2501;
inline constexpr int GeneralHelp = 2502;
inline constexpr int UsingHelp = 2503;
inline constexpr int KeysHelp = 2504;
inline constexpr int ProductInformation = 2505;

} // namespace platform::menu_id
