// The data the suite ships with its programs (templates and the like that a program copies into
// a new user's folders), found relative to the running program as its window program is.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The shipped data folder for a program in `programFolder`: share/westholm of the installed tree
// the program sits in (the program in bin/, or a window program in libexec/westholm/); a build
// tree mirrors it in its own share/westholm, two levels above the programs. Empty when neither
// place is a folder.
std::string sharedDataFolderFrom(std::string_view programFolder);
// The same for the running program.
std::string sharedDataFolder();
// The path of the shipped file `name`, or empty when there is no shipped data folder.
std::string sharedDataFile(std::string_view name);

} // namespace platform
