// Editing commands on the current buffer.
#include "editor/script/command_table.h"

namespace quillet::script {

std::span<const CommandRow> editingCommands() {
    return {};
}

} // namespace quillet::script
