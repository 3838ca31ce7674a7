// Finding the shipped data folder from the running program's own folder.
#include "shared_data.h"

#include "paths.h"
#include "window_program.h"

#include <sys/stat.h>

// The build sets both from the install layout; these are its defaults.
#ifndef WESTHOLM_DATA_FROM_BIN
#define WESTHOLM_DATA_FROM_BIN "../share/westholm"
#endif
#ifndef WESTHOLM_DATA_FROM_LIBEXEC
#define WESTHOLM_DATA_FROM_LIBEXEC "../../share/westholm"
#endif

namespace platform {

std::string sharedDataFolderFrom(std::string_view programFolder) {
    if (programFolder.empty()) return {};
    for (std::string_view relative : {WESTHOLM_DATA_FROM_BIN, WESTHOLM_DATA_FROM_LIBEXEC}) {
        std::string candidate = joinPath(programFolder, relative);
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return candidate;
    }
    return {};
}

std::string sharedDataFolder() {
    return sharedDataFolderFrom(programFolder());
}

std::string sharedDataFile(std::string_view name) {
    std::string folder = sharedDataFolder();
    return folder.empty() ? std::string() : joinPath(folder, name);
}

} // namespace platform
