// The command table: every menu command's id, its menu text and what it does, and the command
// dispatcher that the main window calls for each menu choice and posted command.
#pragma once

#include "editor/dispatch/commands_context.h"

#include <optional>
#include <string>
#include <vector>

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
inline constexpr int Undo = 2101;
inline constexpr int Cut = 2102;
inline constexpr int Copy = 2103;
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
inline constexpr int HelpContents = 2501;
inline constexpr int GeneralHelp = 2502;
inline constexpr int UsingHelp = 2503;
inline constexpr int KeysHelp = 2504;
inline constexpr int ProductInformation = 2505;
inline constexpr int ScriptEntryFirst = 10000; // 10000 + slot: the Script menu's scripts
} // namespace cmd

// The Tools menu's texts of item 2406 (string-table entries 27 and 28).
inline constexpr const char* kViewErrorListText = "~View Error List\tAlt+V";
inline constexpr const char* kViewFileText = "~View File\tAlt+V";
// String-table entry 26.
inline constexpr const char* kParseCommandMissing =
    "Error - Parse Command missing. Set Parse Profile";

using CommandHandler = void (*)(Dispatcher& d, int id);

// One row of the command table. `handler` is null for the commands whose features arrive with
// later parts of the editor: they stay in the menus, disabled, and their keys do nothing.
struct CommandInfo {
    int id;
    int last;         // the last id of a range of items built at run time (recent files, ...)
    const char* text; // the menu text ("~" marks the mnemonic, "\t" starts the shortcut)
    CommandHandler handler;
};

// Every command of the menus, in menu order.
const std::vector<CommandInfo>& commandTable();
// The row of `id` (ranges such as the recent files answer with their first row), or null.
const CommandInfo* findCommand(int id);
// Whether the command can be carried out in this build (its feature exists).
bool commandAvailable(int id);

// The WM_COMMAND handler: carries out command `id`; unknown and unavailable ids do nothing.
void dispatchCommand(Dispatcher& d, int id);

// View Error List / View File is allowed: the error buffer is current, or it holds text and
// neither De-Tab All nor a script runs.
bool viewErrorsAllowed(const Dispatcher& d);
// Option E loaded an error file: the list is present, First Error may go, Next and Previous not.
void errorListLoaded(Dispatcher& d);
// Parse File up to the runner's start: queryClose (cancel: nothing), the edit buffer made
// current and shown, the command built from the "Parse Command" setting. The command, or
// nothing (the box "Error - Parse Command missing. Set Parse Profile" was shown when it is
// missing; cancelled otherwise). The error navigation starts afresh when a command is given.
std::optional<std::string> prepareParse(Dispatcher& d);
// A button of the Extended Characters dialog: types character `code` (code page 850) at the
// cursor by insert mode, in the buffer's encoding.
void typeExtendedCharacter(Dispatcher& d, unsigned char code);

} // namespace quillet
