// The file behind a buffer: handle, sizes, modification count, flags, name, line ends, encoding.
#pragma once

#include "editor/core/text_encoding.h"
#include "platform/file_identity.h"

#include <cstdint>
#include <string>

namespace quillet {

// The line-end form a file was loaded with; it is written back in the same form. New files: LF.
enum class LineEndForm : std::uint8_t { Lf, CrLf, Cr };

inline constexpr int kNoFile = -1;
inline constexpr std::uint32_t kAttributeReadOnly = 0x1; // bit 0 of `attributes`

// One per buffer. The file layer owns the meaning of the fields; the core only resets them.
struct FileState {
    int fileHandle = kNoFile;           // open descriptor kept for share locking, else kNoFile
    std::uint64_t fileSize = 0;         // bytes read at load, bytes written at the last save
    std::int32_t modificationCount = 0; // 0: no change since load or save
    std::uint32_t attributes = 0;       // kAttributeReadOnly: opened read-only
    bool isNew = true;                  // not yet written once
    bool writeEAs = false;              // the editor's attributes go out with the next save
    bool isNamed = false;
    std::string name; // full path; empty when unnamed
    LineEndForm lineEnds = LineEndForm::Lf;
    TextEncoding encoding = TextEncoding::Utf8;
    // The file the name stood for when it was loaded or last saved: a save checks that the name
    // still names it. Unknown for a buffer that has no file yet.
    platform::FileIdentity identity;
};

} // namespace quillet
