// The command table: one row per command (name, class, argument counts, handler), found by its
// name. Each group of commands contributes its rows. The commands of script dialog boxes
// (control, ctrl*, dlgexit) are looked up apart: they are commands only inside a dialog box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillet::script {

class Interpreter;
class Slot;
struct CommandHead;

// Where a command may stand.
enum class CommandClass : std::uint8_t {
    Statement, // "command cannot be an argument" inside an argument
    Argument,  // "command must be an argument" as a statement
    Either,
};

namespace row_flag {
inline constexpr std::uint8_t kBlock = 0x01;        // followed by a block instead of ";"
inline constexpr std::uint8_t kCountFirst = 0x02;   // the count is checked before the class
inline constexpr std::uint8_t kNoChecks = 0x04;     // neither class nor count is checked
inline constexpr std::uint8_t kFewIsShort = 0x08;   // too few: "insufficient number of arguments"
inline constexpr std::uint8_t kKeepsStrings = 0x10; // its strings stay in the store (cat)
inline constexpr std::uint8_t kDialogBlock = 0x20;  // control: a statement of a dlgbox block
inline constexpr std::uint8_t kInActions = 0x40;    // a command only inside a control's action
} // namespace row_flag

using CommandHandler = void (*)(Interpreter& in, CommandHead& h, Slot& result);

struct CommandRow {
    std::string_view name;
    CommandClass cls = CommandClass::Statement;
    std::uint8_t minArgs = 0;
    std::uint8_t maxArgs = 0;
    std::uint8_t flags = 0;
    CommandHandler handler = nullptr; // null: not available in this build

    bool has(std::uint8_t flag) const { return (flags & flag) != 0; }
};

// The rows of each group.
std::span<const CommandRow> flowCommands();
std::span<const CommandRow> valueCommands();
std::span<const CommandRow> stringCommands();
std::span<const CommandRow> motionCommands();
std::span<const CommandRow> editingCommands();
std::span<const CommandRow> systemCommands();
std::span<const CommandRow> menuCommands();
std::span<const CommandRow> windowCommands();
std::span<const CommandRow> dialogCommands();
// control and the commands of actions, which are not in the table.
std::span<const CommandRow> dialogOnlyCommands();

// The row of a command name, or null for a name that is no command.
const CommandRow* findCommand(std::string_view name);
// The row of control or a command of actions, or null.
const CommandRow* findDialogCommand(std::string_view name);
// The assembled table: every group's rows.
std::span<const CommandRow> commandTable();

} // namespace quillet::script
