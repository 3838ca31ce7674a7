// A buffer's open file: closing it, and telling whether it is the file a path names.
#pragma once

#include "editor/core/file_state.h"

#include <string>

namespace quillet {

// Closes the buffer's kept file (dropping its share lock) and forgets it.
void closeFileHandle(FileState& file);
// Whether the open descriptor `fd` and `path` are the same file (links followed).
bool isSameFile(int fd, const std::string& path);

} // namespace quillet
