// The start-up script path: its default place, the script directory it gives, and script names
// resolved against that directory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet {

// The longest start-up script path and resolved script name (the 260-byte field less its NUL).
inline constexpr std::size_t kLongestScriptPath = 259;

// $XDG_CONFIG_HOME/quillet/MAIN.SCR (XDG_CONFIG_HOME defaulting to ~/.config).
std::string defaultScriptPath();

// The script directory: the path up to, not including, its last "/" ("" for a file in the
// root); a path without "/" is used whole.
std::string scriptDirectoryOf(std::string_view scriptPath);

// A script name made absolute against the script directory (the Linux path rules). Empty for a
// name that is not usable and for a result longer than kLongestScriptPath (a path is never cut,
// so a cut name can never name another script).
std::string resolveScriptName(std::string_view scriptDirectory, std::string_view name);

// Why a start-up script path typed into its dialog cannot be taken, or "" when it can: it must
// be a full path (the profile keeps it for starts from any folder) that names a file, not a
// folder.
std::string scriptPathFault(std::string_view path);

struct StartOptions;

// The script the program start runs, in the window and in batch mode alike: the -S script
// resolved against the script directory, else the start-up script path. Empty when the start
// runs nothing: a start-up script path that names no file is passed over without a box (a new
// user has none yet, and would otherwise be told so at every start), unless -@ named it for
// this run. A -S script that cannot be loaded is shown by the load's box, as any other.
std::string startupScriptToRun(const StartOptions& options, std::string_view scriptDirectory,
                               const std::string& scriptPath);

} // namespace quillet
