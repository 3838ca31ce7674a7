// The command table: every menu command's id, its menu text and what it does, and the command
// dispatcher that the main window calls for each menu choice and posted command.
#pragma once

#include "editor/core/command_ids.h"
#include "editor/dispatch/commands_context.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet {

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
std::span<const CommandInfo> commandTable();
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
