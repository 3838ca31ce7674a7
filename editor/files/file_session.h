// The file layer's own state beside the editor: working folder, history flag, template, autosave,
// the parse command's temporary copy, and the dialogs and listeners it reports to.
#pragma once

#include "platform/return_codes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

class FileDialogs;
class FileEvents;

// The temporary copy of the edit buffer that the parse command reads.
struct TemporaryCopy {
    std::string path;    // empty when none was written
    int exitRoutine = 0; // the exit-list routine that deletes it, 0 when none is registered
};

// Failures tests inject into the save path (0: none), as the regions let them fail commits.
struct SaveFaults {
    platform::ReturnCode textWrite = 0; // the text's writer fails after its first bytes
    platform::ReturnCode eaWrite = 0;   // writing the attributes fails
};

struct FileSession {
    // The base for relative names and the temporary copy: the current directory at start-up and
    // after New, else the folder of the last file loaded into the edit buffer.
    std::string workingDirectory;
    // Set by coded load 8 and the start-up load: the next New, Open, Save As or load does not
    // put the previous name on the recent-file list (and clears the flag).
    bool skipHistory = false;
    // The attribute template for new files ("quillet.eas").
    std::string templatePath;
    // The template is the user's own in the script directory (QLTE_INIPATH is not set): when
    // none is there yet, the default is written there on first use.
    bool personalTemplate = false;
    // Editing events before an automatic save (0: never), and its text as the dialog shows it.
    std::uint32_t autosaveCount = 0;
    std::string autosaveText = "0";
    TemporaryCopy temporaryCopy;
    SaveFaults faults;

    FileDialogs* dialogs = nullptr;
    FileEvents* events = nullptr;
};

// A name leaving the edit buffer goes to the recent-file list unless the skip-history flag is
// set; either way the flag is cleared.
void rememberPreviousName(FileSession& session, const std::string& previous);

// A session starting in the process's current directory.
FileSession makeFileSession();

// `name` made absolute against the working directory by the Linux path rules: absolute names as
// they are, an unusable name (empty, "..", "X/") empty.
std::string resolveName(const FileSession& session, const std::string& name);

// The process's current directory ("/" when it cannot be read).
std::string currentDirectory();
// The name without its folders.
std::string baseNameOf(const std::string& path);
// $QLTE_INIPATH: the administrator's attribute template, when it is set and not empty.
std::optional<std::string> administeredTemplatePath();
// The template's place: $QLTE_INIPATH (the template file itself) when set, else "quillet.eas"
// in the script directory.
std::string defaultTemplatePath(const std::string& scriptDirectory);
// Sets the session's template to its place for `scriptDirectory` and notes whether it is the
// user's own.
void placeTemplate(FileSession& session, const std::string& scriptDirectory);

} // namespace quillet
