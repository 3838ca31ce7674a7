// Assembling the command table in the dispatcher's order.
#include "editor/script/command_table.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillet::script {

namespace {

// The order of the table (the dispatcher finds names by a hash map; the order decides nothing
// else).
constexpr std::array<std::string_view, 96> kDispatchOrder = {
    "if",       "do",       "dlgbox",   "until",      "while",    "else",     "elseif",
    "loop",     "break",    "return",   "nul",        "paste",    "instxt",   "cut",
    "clear",    "copy",     "lastmark", "nextmark",   "setmark",  "freemark", "substr",
    "freeundo", "cat",      "copycat",  "freecat",    "chpos",    "strf",     "find",
    "istxt",    "get_time", "sleep",    "abs",        "line",     "detab",    "hilst",
    "hilend",   "hilall",   "hilite",   "left",       "right",    "leftwrd",  "rightwrd",
    "home",     "txthome",  "txtend",   "end",        "up",       "down",     "tabmov",
    "print",    "ins",      "ovr",      "toupper",    "tolower",  "_ltoa",    "del",
    "backsp",   "tabset",   "tabins",   "tabovr",     "backtab",  "tabdel",   "exec",
    "ischar",   "strlen",   "_atol",    "txtset",     "sysptr",   "freekey",  "setkey",
    "setmenu",  "freemenu", "paint",    "alarm",      "pc_bar",   "pc_set",   "pc_done",
    "ok_box",   "cancel_box", "set",    "s",          "inc",      "dec",      "indent",
    "trace",    "array",    "cmp",      "suspend",    "close",    "buffer",   "errlist",
    "version",  "file",     "system",   "ls",         "exit",
};

struct Table {
    std::vector<CommandRow> rows;
    std::unordered_map<std::string_view, const CommandRow*> byName;
};

const Table& table() {
    static const Table t = [] {
        Table built;
        std::unordered_map<std::string_view, CommandRow> provided;
        for (auto group : {flowCommands(), valueCommands(), stringCommands(), motionCommands(),
                           editingCommands(), systemCommands(), menuCommands(),
                           windowCommands(), dialogCommands()})
            for (const CommandRow& row : group)
                provided.emplace(row.name, row);
        built.rows.reserve(kDispatchOrder.size());
        for (std::string_view name : kDispatchOrder) {
            auto it = provided.find(name);
            if (it != provided.end()) {
                built.rows.push_back(it->second);
            } else {
                // Not built yet: no checks, and the run ends with a clear error.
                CommandRow missing;
                missing.name = name;
                missing.cls = CommandClass::Either;
                missing.flags = row_flag::kNoChecks;
                built.rows.push_back(missing);
            }
        }
        for (const CommandRow& row : built.rows)
            built.byName.emplace(row.name, &row);
        return built;
    }();
    return t;
}

} // namespace

const CommandRow* findDialogCommand(std::string_view name) {
    for (const CommandRow& row : dialogOnlyCommands())
        if (row.name == name) return &row;
    return nullptr;
}

const CommandRow* findCommand(std::string_view name) {
    const auto& byName = table().byName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

std::span<const CommandRow> commandTable() {
    return table().rows;
}

} // namespace quillet::script
