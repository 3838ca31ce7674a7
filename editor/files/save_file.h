// Saving a text buffer: its text in the file's line-end form, then the editor's attributes.
//
// The previous file is never destroyed: an existing file is replaced by a flushed new one (or,
// where that cannot be, written in place after its contents were copied aside). A new file is
// created exclusively and removed again when its text cannot be written, so a later save is not
// refused because a half-written file now exists.
#pragma once

#include "editor/core/file_state.h"
#include "editor/files/line_ends.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/return_codes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

struct Editor;
struct FileSession;
struct EaPlace;

// Hands buffer `index`'s text to `sink` as a file holds it: in the file's line-end form, with the
// EOF character only when the setting asks for it.
platform::ReturnCode writeBufferText(const Editor& ed, int index, const ByteSink& sink,
                                     std::uint64_t* written = nullptr);

// Where and how a save writes, independent of the buffer's own file, so Save As can try a name
// without touching the buffer's state.
struct SaveTarget {
    std::string path;
    bool isNew = false;    // create it (80 when it exists); its attributes come from the template
    bool writeEAs = false; // bring the editor's attributes on the existing file up to date
    // The file the buffer was loaded from, when `path` is the buffer's own name: the save then
    // checks that the name still names that file, and writes only there (see writeBuffer).
    const platform::FileIdentity* loaded = nullptr;
};

// What a write leaves behind.
struct SaveOutcome {
    std::uint64_t bytesWritten = 0;
    int handle = kNoFile;            // the target, kept open deny-write when share locking is on
    bool marksStored = false;        // the jump marks are now in the file's attributes
    platform::FileIdentity identity; // the file written, for the next save's check
    // The save was refused, and why was shown (the name no longer names the loaded file).
    bool refusalShown = false;
};

// The question asked when a save finds that its name no longer names the file that was loaded,
// and the notice given instead where nobody can answer (batch mode).
inline constexpr const char* kReplacedQuestion = "File replaced since it was loaded, save anyway ?";
inline constexpr const char* kReplacedRefusal = "File replaced since it was loaded, not saved";

// Writes buffer `index` to `target` and leaves the buffer's state alone. Returns 0 or the first
// error met: 24 for a buffer without its EOF character, 80 when a new file's name exists, 32
// when another program holds the file deny-write, 5 for anything but a regular file, or the
// write's code. Once the text is written the result is 0 even when the attributes could not be
// (that is shown to the user; a file system without user attributes simply keeps none).
// With `target.loaded`: when the name now leads elsewhere, or another file or a link stands
// where the loaded file was, the user is asked (kReplacedQuestion); Yes writes the text at the
// loaded file's place, replacing what stands there without following it. Where nobody can answer,
// or on No, the save is refused with 5 and `outcome.refusalShown` is set.
platform::ReturnCode writeBuffer(Editor& ed, FileSession& session, int index,
                                 const SaveTarget& target, SaveOutcome& outcome);
// Takes a successful write into the buffer's state: written size, unmodified, no longer new,
// the kept handle (the previous one closed when it was another file).
void takeSavedState(Editor& ed, int index, const SaveOutcome& outcome);

// Saves buffer `index` to `path` with its own state (new or existing, attributes or not). A
// read-only buffer is refused with 5 before anything is written. `reported` (may be null) tells
// whether the failure has been shown already.
platform::ReturnCode saveFile(Editor& ed, FileSession& session, const std::string& path, int index,
                              bool* reported = nullptr);

// Writes a prepared attribute list (through the open file when there is one), or fails with the
// attribute fault a test injected into the session.
platform::ReturnCode writeAttributeList(const FileSession& session, const EaPlace& place,
                                        std::string_view fea2List);

// Opens the buffer's own file deny-write for writing its attributes: at the place it was loaded
// from, without following a link, and only when it is still that file (5 otherwise); by its name
// when the buffer knows no such file.
platform::ReturnCode openOwnFile(const FileState& f, platform::File& held);

// Writes only the edit buffer's jump marks into its file's attributes (through the kept handle,
// or opening the file deny-write for the moment). Failures are shown; true when stored.
bool storeJumpMarks(Editor& ed, FileSession& session);

} // namespace quillet
