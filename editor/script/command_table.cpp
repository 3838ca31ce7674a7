// Assembling the command table from the groups' rows, with its index by name.
#include "editor/script/command_table.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace quillet::script {

namespace {

// The keys of byName view the rows' names, and its values point into `rows`, which never changes
// once built, so the pointers stay valid.
struct Table {
    std::vector<CommandRow> rows;
    std::unordered_map<std::string_view, const CommandRow*> byName;
};

const Table& table() {
    // Built once, on the first call; C++ makes that first initialization of a function-local
    // static thread-safe.
    static const Table t = [] {
        Table built;
        for (auto group : {flowCommands(), valueCommands(), stringCommands(), motionCommands(),
                           editingCommands(), systemCommands(), menuCommands(),
                           windowCommands(), dialogCommands()})
            built.rows.insert(built.rows.end(), group.begin(), group.end());
        for (const CommandRow& row : built.rows)
            built.byName.emplace(row.name, &row);
        return built;
    }();
    return t;
}

} // namespace

const CommandRow* findDialogCommand(std::string_view name) {
    // A linear search; these rows are not in the indexed table.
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
