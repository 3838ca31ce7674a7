// The Options menu's settings dialogs: Tab Size (3200), Autosave (3300), "Set Script Startup
// Path and File" (3600), Setup Parse Profile (3700) and File management (3810). Each shows the
// engine's view of its settings and hands the user's choices to the engine's accept functions.
#pragma once

#include "editor/app/window_kit.h"

#include <optional>
#include <string>

class QWidget;

namespace quillet {
struct Editor;
struct FileSession;
struct Settings;
class EditorUi;
} // namespace quillet

namespace quillet::app {

inline constexpr int kAutosaveDialog = 3300;
inline constexpr int kAutosaveEnableBox = 3301;
inline constexpr int kAutosaveField = 3303;
inline constexpr int kScriptPathField = 3601;
inline constexpr int kParseCommandField = 3701;
inline constexpr int kParseScriptBox = 3702;
inline constexpr int kStandardOutputButton = 3704;
inline constexpr int kStandardErrorButton = 3705;
inline constexpr int kTemporaryCopyBox = 3706;

// Each returns true when "~Ok" stored the settings.
bool runTabSizeDialog(QWidget* parent, Editor& ed, Settings& settings, const HelpShower& help);
bool runAutosaveDialog(QWidget* parent, Editor& ed, FileSession& session, Settings& settings,
                       const HelpShower& help);
bool runFileManagementDialog(QWidget* parent, Editor& ed, Settings& settings,
                             const HelpShower& help);
bool runParseProfileDialog(QWidget* parent, Editor& ed, Settings& settings,
                           const std::string& scriptDirectory, EditorUi& ui,
                           const HelpShower& help);
bool runScriptPathDialog(QWidget* parent, Editor& ed, Settings& settings, const HelpShower& help);
// At start-up, when the user profile names no start-up script: the same dialog proposing
// `proposed`; the path entered, or nothing when cancelled. Its Help button calls `help`.
std::optional<std::string> askStartupScriptPath(QWidget* parent, const std::string& proposed,
                                                const HelpShower& help);

} // namespace quillet::app
