// The ids of quillet's menu commands, defined once for every layer that names one: the undo
// store and the find engine enable their Edit menu items, the find histories and the recent-file
// list build items in their ranges, the command table and the key map carry them out. The ids
// that anvil's menus share come from platform/shared_menu_ids.h.
#pragma once

#include "platform/shared_menu_ids.h"

namespace quillet {

namespace cmd {
inline constexpr int New = 2001;
inline constexpr int Open = 2002;
inline constexpr int Save = 2003;
inline constexpr int SaveAs = 2004;
inline constexpr int ClaimOwnership = 2005;
inline constexpr int Print = 2006;
inline constexpr int PrintSetup = 2007;
inline constexpr int RecentFirst = 2020; // 2020-2023
inline constexpr int RecentLast = 2023;
inline constexpr int Undo = platform::menu_id::Undo;
inline constexpr int Cut = platform::menu_id::Cut;
inline constexpr int Copy = platform::menu_id::Copy;
inline constexpr int InsertText = 2104;
inline constexpr int Paste = 2105;
inline constexpr int Clear = 2106;
inline constexpr int Find = 2107;
inline constexpr int GotoLine = 2108;
inline constexpr int DeTabAll = 2109;
inline constexpr int Jump = 2110;
inline constexpr int Redo = 2111;
inline constexpr int SelectAll = 2112;
inline constexpr int UndoList = 2114;
inline constexpr int NextFind = 2115;
inline constexpr int LocalHistoryFirst = 2120; // 2120-2123
inline constexpr int LocalHistoryLast = 2123;
inline constexpr int SharedHistoryFirst = 2130; // 2130-2133
inline constexpr int SharedHistoryLast = 2133;
inline constexpr int ExecuteScript = 2201;
inline constexpr int ScriptKeycodes = 2202;
inline constexpr int TraceLog = 2203;
inline constexpr int SpellOptions = 2302;
inline constexpr int Font = 2303;
inline constexpr int Tabs = 2304;
inline constexpr int Autosave = 2305;
inline constexpr int FileManagement = 2306;
inline constexpr int ScriptPath = 2307;
inline constexpr int ParseProfile = 2308;
inline constexpr int Statistics = 2309;
inline constexpr int AutoIndent = 2310;
inline constexpr int ExpandTabs = 2311;
inline constexpr int CheckSpelling = 2401;
inline constexpr int ParseFile = 2402;
inline constexpr int FirstError = 2403;
inline constexpr int NextError = 2404;
inline constexpr int PreviousError = 2405;
inline constexpr int ViewErrors = 2406;
inline constexpr int ExtendedCharacters = 2407;
inline constexpr int SearchFiles = 2408;
inline constexpr int HelpContents = platform::menu_id::HelpContents;
inline constexpr int GeneralHelp = platform::menu_id::GeneralHelp;
inline constexpr int UsingHelp = platform::menu_id::UsingHelp;
inline constexpr int KeysHelp = platform::menu_id::KeysHelp;
inline constexpr int ProductInformation = platform::menu_id::ProductInformation;
inline constexpr int ScriptEntryFirst = 10000; // 10000 + slot: the Script menu's scripts
inline constexpr int ScriptEntryLast = 10015;
} // namespace cmd

} // namespace quillet
