// The script dialogs: "Set Execute Script" (3500), where the user types a script, and "Script
// Key Assignments" (3560), which lists the Ctrl+Shift keys' scripts or every script file.
#pragma once

#include "editor/app/window_kit.h"
#include "editor/script/script_library.h"

#include <functional>
#include <string>

class QWidget;

namespace quillet::app {

inline constexpr int kExecuteScriptDialog = 3500;
inline constexpr int kExecuteScriptHelp = 411;
inline constexpr int kExecuteScriptField = 3503;
inline constexpr int kExecuteScriptButton = 3502;
inline constexpr int kKeyAssignmentsDialog = 3560;
inline constexpr int kKeyAssignmentsHelp = 412;
inline constexpr int kKeyAssignmentsList = 3561;
inline constexpr int kAllScriptsBox = 3563;

// "Set Execute Script": "~Execute" keeps the text as the typed script and answers true (the
// caller runs it), "~Ok" keeps it without running, "~Cancel" leaves the typed script as it was.
bool runExecuteScriptDialog(QWidget* parent, script::ScriptDialogState& state,
                            const HelpShower& help);

// "Script Key Assignments". `load` is given the chosen script's name (resolved by the caller)
// and answers whether it loaded; the dialog then closes and answers true (the caller runs it).
// Without a choice, or when the load fails, the error alarm sounds and the dialog stays. A
// failed search of the script directory is shown through `showError`.
using ScriptLoader = std::function<bool(const std::string& name)>;
using SystemErrorShower = std::function<void(const std::string& subject, platform::ReturnCode)>;
struct ScriptListSource {
    const script::ScriptLibrary& library;
    std::string scriptDirectory;
};
bool runKeyAssignmentsDialog(QWidget* parent, script::ScriptDialogState& state,
                             const ScriptListSource& source, const ScriptLoader& load,
                             const SystemErrorShower& showError, const HelpShower& help);

} // namespace quillet::app
