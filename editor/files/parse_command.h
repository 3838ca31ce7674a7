// The parse command's file: the temporary copy of the edit buffer, and the command line naming it.
#pragma once

#include "platform/return_codes.h"

#include <string>

namespace quillet {

struct Editor;
struct FileSession;

// The placeholder for the file's name in the parse command.
inline constexpr const char* kFilePlaceholder = "$$(file)";

// "<folder>/QLET<pid, at least four lower-case hex digits><extension of the edited file>"; the
// extension is taken from the last name of the path, dot included (none without a dot).
std::string temporaryCopyName(const std::string& folder, const std::string& editedPath,
                              unsigned processId);
// Writes the edit buffer to its temporary copy in the working directory: a fresh private file
// (mode 0600, never through a link), in the file's line-end form, with the EOF character only
// when that setting is on. The first copy registers an exit routine that deletes it.
platform::ReturnCode writeTemporaryCopy(Editor& ed, FileSession& session);
// Deletes the copy, if one was written, and its exit routine.
void deleteTemporaryCopy(FileSession& session);

// The command for `/bin/sh -c`: `command` with every "$$(file)" replaced by the edit buffer's
// path, or by the temporary copy's when the parse reads a copy (temporary-file and share-locking
// settings both on; the copy is written first), quoted for the shell. 1 when built; 0 for an
// empty command, an unnamed edit buffer, or a copy that could not be written (that is shown).
int buildParseCommand(Editor& ed, FileSession& session, const std::string& command,
                      std::string& out);

} // namespace quillet
