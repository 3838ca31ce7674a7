// Interaction and system commands.
#include "editor/script/command_table.h"

namespace quillet::script {

std::span<const CommandRow> systemCommands() {
    return {};
}

} // namespace quillet::script
