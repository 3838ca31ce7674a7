// Finding and starting a program's window executable beside it or in its installed place.
#include "window_program.h"

#include "paths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace platform {

std::string programFolder() {
    std::string exe(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    // readlink writes no NUL and cuts a long target short without saying so, so a result that
    // fills the whole buffer may be truncated and counts as unknown, as does a failed call.
    if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) return {};
    exe.resize(static_cast<std::size_t>(n));
    return folderOf(exe);
}

std::string findWindowProgram(std::string_view name, std::string_view installFolder) {
    std::string folder = programFolder();
    if (folder.empty()) return {};
    // The folder beside the running program is tried first, so a build tree's own program wins
    // over an installed one; a candidate counts only when this process may execute it.
    for (const std::string& candidate :
         {joinPath(folder, name), joinPath(joinPath(folder, installFolder), name)})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    return {};
}

ReturnCode execWindowProgram(std::string_view name, std::string_view installFolder, char** argv,
                             std::string* path) {
    std::string program = findWindowProgram(name, installFolder);
    // When nothing is found the reported path is the bare name, so the caller's message still says
    // what was sought.
    if (path) *path = program.empty() ? std::string(name) : program;
    if (program.empty()) return rc::FileNotFound;
    std::vector<char*> args;
    args.push_back(program.data());
    // Copies argv from its second entry up to its terminating null, so argv must hold a non-null
    // argv[0] before that null.
    for (char** a = argv + 1; *a; ++a)
        args.push_back(*a);
    args.push_back(nullptr);
    ::execv(program.c_str(), args.data());
    // execv returns only when it failed, leaving the cause in errno.
    return fromErrno(errno);
}

bool displayAvailable() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("QT_QPA_PLATFORM");
}

int becomeWindowProgram(std::string_view program, std::string_view name,
                        std::string_view installFolder, char** argv) {
    const std::string label(program);
    if (!displayAvailable()) {
        std::fprintf(stderr, "%s: there is no display; use -B to work without a window\n",
                     label.c_str());
        return 1;
    }
    std::string path;
    const ReturnCode code = execWindowProgram(name, installFolder, argv, &path);
    std::fprintf(stderr, "%s: cannot start the window program %s: %s\n", label.c_str(),
                 path.c_str(), returnCodeText(code).c_str());
    return 1;
}

} // namespace platform
