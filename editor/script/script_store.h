// The script store: the loaded script text at the start of its region, the variable table after it.
//
// Loading happens while no run is in progress (the main thread, or the script thread between the
// runs of one cycle). The committed size is read by the statistics from any thread.
#pragma once

#include "platform/return_codes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Region;
}

namespace quillet {
struct Editor;
}

namespace quillet::script {

// A failed load: the code and the subject of its system-error box.
struct LoadFailure {
    platform::ReturnCode code = 0;
    std::string subject;
};

class ScriptStore {
public:
    explicit ScriptStore(Editor& ed);

    // Reads the whole file. On a failure the script is empty and the failure is returned (its
    // subject is the file name, or "@ScriptLoad clearmem" / "@ScriptLoad getmem").
    LoadFailure loadFile(const std::string& path);
    // Stores the text and a terminating NUL, so all of its characters count.
    LoadFailure loadText(std::string_view text);

    const char* text() const;
    // L: the bytes loaded.
    std::uint32_t length() const { return length_; }
    // L - 1: positions at or beyond it are the end of the script.
    std::uint32_t endPosition() const { return length_ ? length_ - 1 : 0; }
    // Changes with every load, so what was worked out from the text can be forgotten.
    std::uint64_t generation() const { return generation_; }

    // The variable table: it starts after the text (8-byte aligned) and grows by commits.
    char* tableBase() const;
    // Makes `bytes` of table usable; false (nothing shown) when the region cannot hold them.
    bool commitTable(std::uint64_t bytes);
    // Gives back the whole pages beyond `bytes` of table.
    void trimTable(std::uint64_t bytes);

    std::uint32_t committed() const { return committed_.load(std::memory_order_relaxed); }

private:
    LoadFailure clear();
    std::uint64_t tableOffset() const;

    platform::Region& region_;
    std::uint32_t length_ = 0;
    std::atomic<std::uint32_t> committed_{0};
    std::uint64_t generation_ = 0;
};

} // namespace quillet::script
