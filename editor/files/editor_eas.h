// The editor's extended attributes: the ".TYPE" that marks its own files, the jump marks in
// "KV.JUMPMK", and the attribute lists written when a file is saved.
//
// Failing system calls are shown with the window's system-error box under the captions the
// editor has always used ("@QueryEAsize", "@FindJumpEA", ...); the functions then answer false
// and the caller writes no attributes.
#pragma once

#include "editor/core/jump_marks.h"
#include "platform/ea.h"
#include "platform/return_codes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct Editor;
struct FileSession;

inline constexpr std::string_view kTypeEa = ".TYPE";
inline constexpr std::string_view kEditorFileType = "Quillet Edited";
// The attribute template's file name, in the user's script folder and in the shipped data.
inline constexpr std::string_view kTemplateName = "quillet.eas";
inline constexpr std::string_view kJumpMarksEa = "KV.JUMPMK";
// The jump-mark value: count (4) and 128 line numbers (4 each), behind the type and length words.
inline constexpr std::uint16_t kJumpMarksDataLength = 516;
// A list this small holds no attribute at all.
inline constexpr std::uint32_t kEmptyEaListSize = 31;

// Where attributes are read and written: the open file when there is one, else the path.
struct EaPlace {
    int fd = -1;
    std::string path;
};

// The data of `entry` when it is named `name` and holds a value of a known type: the bytes after
// the type and length words, or for the multi-valued types the first value. False for another
// name, an unknown type, or lengths that pass the bytes present.
bool findEA(const platform::EaEntry& entry, std::string_view name, std::string_view& data);
// Whether a ".TYPE" entry's value begins with "Quillet Edited" (its text ends at the value's end
// or its first NUL).
bool isEditorFileType(const platform::EaEntry& typeEntry);

// The "KV.JUMPMK" value of a mark list: binary type, length 516, count, 128 line numbers.
std::string jumpMarksValue(const JumpMarks& marks);
// Takes the marks from a list holding "KV.JUMPMK" with its 516-byte value (count cut to 128,
// zero and repeated lines dropped, sorted). False, marks untouched, when there is none.
bool takeJumpMarks(const std::vector<platform::EaEntry>& list, JumpMarks& marks);

// True when the file carries ".TYPE" = "Quillet Edited". `list`, when given, receives the
// ".TYPE" and "KV.JUMPMK" entries the file holds (empty when it has no attributes).
bool readEditorEAs(Editor& ed, const EaPlace& place,
                   std::vector<platform::EaEntry>* list = nullptr);
// The list for a new file: the template's attributes (16-bit list form) with the current jump
// marks as the last entry, in the 32-bit form. False when the template cannot be read.
bool buildNewFileEAs(Editor& ed, const std::string& templatePath, std::string& fea2List);
// The template the program ships: ".TYPE" = "Quillet Edited" (a one-value list of ASCII text,
// the form file types take) in the 16-bit list form.
std::string defaultTemplate();
// The template the installation ships (kTemplateName in the shipped data folder) that a new
// user's template is made from: the file at `path` when it can be read and holds a list of
// attributes, else defaultTemplate().
std::string shippedTemplate(const std::string& path);
// shippedTemplate() of the running program's installation.
std::string installedTemplate();
// buildNewFileEAs from the session's template. The user's own template that does not exist yet
// (a fresh installation) is first written with the installed template; when it cannot be
// written that serves all the same, so a new user never sees a box for a file he never made.
bool buildTemplateEAs(Editor& ed, const FileSession& session, std::string& fea2List);
// The file's complete attribute list with the jump marks replaced, or appended when absent. A
// "KV.JUMPMK" of another length fails with 276 ("@FindJumpEA").
bool buildUpdatedEAs(Editor& ed, const EaPlace& place, std::string& fea2List);
// Writes a prepared list (through the open file when there is one). 282: the file system keeps
// no user attributes.
platform::ReturnCode writeEAs(const EaPlace& place, std::string_view fea2List);

} // namespace quillet
