// Loading a file into a text buffer (line ends normalised, encoding decided), and emptying a
// buffer.
#pragma once

#include "platform/return_codes.h"

#include <string>

namespace quillet {

struct Editor;
struct FileSession;

// The question asked when a load finds the copy an interrupted write in place kept aside
// (platform/aside_copy.h), and the notice given instead where nobody can answer (batch mode).
inline constexpr const char* kAsideQuestion =
    "A save of this file was interrupted: restore the text it had before ?";
inline constexpr const char* kAsideRefusal =
    "A save of this file was interrupted: its previous text is kept aside";

// Loads `path` (relative names are taken from the working directory) into buffer `index`.
// Returns 0 when the buffer holds the file, else the code; `reported` tells whether the user
// has already been shown the failure. Only regular files are opened (anything else gives 5 and
// never blocks). A file another program holds deny-write is offered read-only. A file whose write
// in place never ended is offered back as it was before (kAsideQuestion), or in batch mode not
// loaded (kAsideRefusal, 5). A failure before the old text was dropped leaves the buffer as it
// was; a later one leaves it empty and unnamed.
platform::ReturnCode loadFile(Editor& ed, FileSession& session, const std::string& path, int index,
                              bool* reported = nullptr);
// The same, answering whether the buffer now holds the file.
bool openFile(Editor& ed, FileSession& session, const std::string& path, int index);

// Empties buffer `index` and forgets its file: closed, unnamed, new, unmodified, UTF-8, LF. The
// edit buffer's undo steps and jump marks go too.
void clearBuffer(Editor& ed, int index);

} // namespace quillet
