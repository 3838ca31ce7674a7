// What the file layer tells the rest of the editor: names leaving the buffer, the error buffer
// emptied.
#pragma once

#include <string>

namespace quillet {

class FileEvents {
public:
    virtual ~FileEvents() = default;
    // The edit buffer's previous file, for the recent-file list (which refuses names it cannot
    // keep whole).
    virtual void recentFile(const std::string& path) = 0;
    // The error buffer was emptied or reloaded: the error navigation starts afresh.
    virtual void errorListReset() = 0;
};

} // namespace quillet
