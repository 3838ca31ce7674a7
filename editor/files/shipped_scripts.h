// The script library that comes with the program: the start-up script MAIN.SCR, the parse
// profile's find scripts and a few everyday scripts. They are installed beside the program and
// copied into the user's script directory the first time the editor (window or batch) starts
// with a script directory that holds none of them; a file of the user's is never written over.
// The English spelling dictionary is installed with them and copied the same way when the
// script directory has no file of its name, so the default dictionary is there for a new user.
#pragma once

#include <string>
#include <vector>

namespace quillet {

// The parse profile a new user starts with: the system's C compiler checks the file being
// edited (its messages on standard error), and GCCERR.SCR finds their places.
inline constexpr const char* kDefaultParseCommand = "cc -c -Wall -o /dev/null $$(file)";
inline constexpr const char* kDefaultParseScript = "GCCERR.SCR";
// The shipped dictionary, and the default dictionary's name in the script directory.
inline constexpr const char* kShippedDictionaryName = "english.dic";

// Where the installed library is: quillet-scripts in the shipped data folder of the installation
// (or build tree) the running program belongs to. Empty when there is none.
std::string shippedScriptFolder();

// The library's files in `folder` (regular files whose names end in ".SCR", sorted).
std::vector<std::string> shippedScriptNames(const std::string& folder);

// Copies the library from `from` into `scriptDirectory` when that holds none of its files. Each
// copy is created exclusively (an existing file is never replaced, not even one another copy of
// the editor has just written); a copy that fails is removed again. Returns how many were copied.
int installShippedScripts(const std::string& from, const std::string& scriptDirectory);
// Copies the dictionary kShippedDictionaryName from `from` into `scriptDirectory` when that has
// no file of the name, created exclusively; a copy that fails is removed. True when copied.
bool installShippedDictionary(const std::string& from, const std::string& scriptDirectory);

} // namespace quillet
