// The start-up script path's default, its directory, and script name resolution.
#include "editor/settings/settings_script_path.h"

#include "editor/settings/command_line.h"

#include "platform/file_info.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace quillet {

std::string defaultScriptPath() {
    // The user profile is <configuration folder>/westholm/user.ini; the editor's own folder
    // stands beside westholm/.
    std::string profile = platform::Profile::userProfilePath();
    // Keeps everything before the last "/westholm/": /home/u/.config/westholm/user.ini gives
    // /home/u/.config/quillet/MAIN.SCR.
    std::string config = profile.substr(0, profile.rfind("/westholm/"));
    return platform::joinPath(platform::joinPath(config, "quillet"), "MAIN.SCR");
}

std::string scriptDirectoryOf(std::string_view scriptPath) {
    std::size_t slash = scriptPath.rfind('/');
    // A path with no slash is returned as its own directory; "/MAIN.SCR" gives the empty string.
    if (slash == std::string_view::npos) return std::string(scriptPath);
    return std::string(scriptPath.substr(0, slash));
}

std::string scriptPathFault(std::string_view path) {
    // The checks run in order (full path, length, folder) and only the first fault is returned; an
    // empty result means the path is accepted.
    if (path.empty() || path.front() != '/')
        return "The start-up script path must be a full path, beginning with /";
    if (path.size() > kLongestScriptPath) return "The start-up script path is too long";
    platform::FileInfo info;
    // A trailing slash counts as a folder even when nothing exists there. A path that cannot be
    // queried passes this check.
    if (path.back() == '/' ||
        (platform::queryPathInfo(std::string(path), info) == platform::rc::NoError &&
         (info.attributes & platform::attr::Directory) != 0))
        return std::string(path) + " is a folder: name the start-up script in it";
    return {};
}

std::string resolveScriptName(std::string_view scriptDirectory, std::string_view name) {
    std::string path = platform::resolvePath(scriptDirectory, name);
    if (path.size() > kLongestScriptPath) return {};
    return path;
}

std::string startupScriptToRun(const StartOptions& options, std::string_view scriptDirectory,
                               const std::string& scriptPath) {
    // A named script is tried first, resolved against the script directory. A given script path is
    // returned next, without checking that it exists. Otherwise the stored path is returned only
    // when it exists.
    if (options.script) return resolveScriptName(scriptDirectory, *options.script);
    if (options.scriptPath) return scriptPath;
    platform::FileInfo info;
    if (scriptPath.empty() || platform::queryPathInfo(scriptPath, info) != platform::rc::NoError)
        return {};
    return scriptPath;
}

} // namespace quillet
