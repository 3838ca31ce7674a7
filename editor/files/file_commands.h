// The File menu's commands: New, Open, Save, Save As, and the check before the edit buffer's
// text is thrown away.
#pragma once

#include "platform/return_codes.h"

#include <cstdint>
#include <string>

namespace quillet {

struct Editor;
struct FileSession;

// What the commands answer when the user stopped them (a cancelled dialog or question).
inline constexpr platform::ReturnCode kCancelled = 2;

// The file type the Open dialog lists.
inline constexpr const char* kOpenDialogFileType = "Quillet Edited";

// Before the edit buffer is emptied or replaced: stores changed jump marks of an unmodified
// owned file, then asks whether to save a modified one. 1 when the text may be discarded (saved,
// or the user said No), 0 when the user cancelled or the save did not happen.
int queryClose(Editor& ed, FileSession& session);
// The same with the reason: 0 discard, 95 cancelled, else the failed save's code (shown).
platform::ReturnCode checkBeforeDiscard(Editor& ed, FileSession& session);

// New: after queryClose, an empty unnamed edit buffer; the working directory is the current one.
bool newFile(Editor& ed, FileSession& session);
// Open: after queryClose, the open dialog and a load into the edit buffer.
bool openFileDialog(Editor& ed, FileSession& session);
// Save of the current buffer: unnamed goes to Save As, unmodified asks first; success empties
// the undo store. 0, 2 when the user stopped, or the save's code (shown).
platform::ReturnCode saveCommand(Editor& ed, FileSession& session);
// Save As of the current buffer (see saveAsLoop).
platform::ReturnCode saveAsDialog(Editor& ed, FileSession& session);
// Save As of buffer `index`: the dialog until a name is written or the user stops. The buffer
// takes the new name, state and file only once the text is written; a cancelled or failed Save
// As leaves it exactly as it was. 0 written, 2 cancelled, else the last failure's code.
platform::ReturnCode saveAsLoop(Editor& ed, FileSession& session, int index);

// Writes buffer `index` as `path` (already absolute) and, on success, makes it the buffer's file.
// A name that does not exist is created as a new file, an existing regular file is written over
// (anything else there is refused with 5); `mustBeNew` refuses an existing name with 80. Nothing
// is shown but the refusal of writeBuffer's check, which `reported` (may be null) tells of.
platform::ReturnCode saveUnderName(Editor& ed, FileSession& session, int index,
                                   const std::string& path, bool mustBeNew,
                                   bool* reported = nullptr);

// The files of the command line, at program start (the window and batch mode alike).
// The file to edit, resolved against the working directory: an existing one is loaded into the
// edit buffer (and kept out of the recent files' count); a name that does not exist yet names the
// empty buffer as a new file, so that the first save creates it.
enum class StartFile : std::uint8_t { Unusable, Loaded, NotLoaded, NewName };
StartFile openStartFile(Editor& ed, FileSession& session, const std::string& name);
// The error file, resolved the same way, loaded into the error buffer when it exists; true when
// it was loaded.
bool openStartErrorFile(Editor& ed, FileSession& session, const std::string& name);

} // namespace quillet
