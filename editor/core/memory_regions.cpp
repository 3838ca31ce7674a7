// Page commits of the reserved regions: growth with its warning and refusal, trimming, fatal boxes.
#include "editor/core/memory_regions.h"

#include "editor/core/editor.h"

namespace quillet {

namespace {

using platform::ReturnCode;

// Commits `size` bytes after the committed part. Growth past the region's end, or a commit the
// system refuses, is reported with code 8 and refused; growth near the end only warns.
ReturnCode grow(Editor& ed, platform::Region& region, std::uint64_t size,
                std::uint32_t& committed) {
    std::uint64_t after = std::uint64_t(committed) + size;
    if (after > region.size()) {
        ed.window().showSystemError(memoryMessageCaption(ed), platform::rc::NotEnoughMemory);
        return platform::rc::NotEnoughMemory;
    }
    if (region.commit(committed, size) != platform::rc::NoError) {
        ed.window().showSystemError(memoryMessageCaption(ed), platform::rc::NotEnoughMemory);
        return platform::rc::NotEnoughMemory;
    }
    committed = static_cast<std::uint32_t>(after);
    // The warning comes once the pages are there, so the caller's figures stay true.
    if (after + kWarningMargin >= region.size())
        ed.window().showSystemError(memoryMessageCaption(ed), platform::rc::NotEnoughMemory);
    return platform::rc::NoError;
}

} // namespace

ReturnCode ensureCommitted(Editor& ed, platform::Region& region, std::uint64_t neededLength,
                           std::uint32_t& committed) {
    if (committed > neededLength + 1) return platform::rc::NoError;
    std::uint64_t size =
        ((neededLength + 1 - committed) / platform::kPageSize + 1) * platform::kPageSize;
    return grow(ed, region, size, committed);
}

ReturnCode trimCommitted(platform::Region& region, std::uint64_t length, std::uint32_t& committed) {
    if (committed == 0 || length + platform::kPageSize >= committed) return platform::rc::NoError;
    std::uint32_t size = static_cast<std::uint32_t>((committed - length) / platform::kPageSize *
                                                    platform::kPageSize);
    if (size == 0) return platform::rc::NoError;
    committed -= size;
    return region.decommit(committed, size);
}

ReturnCode decommitAll(platform::Region& region, std::uint32_t& committed) {
    ReturnCode rc = committed ? region.decommit(0, committed) : platform::rc::NoError;
    committed = 0;
    return rc;
}

ReturnCode commitFor(Editor& ed, platform::Region& region, std::uint64_t byteCount,
                     std::uint32_t& committed) {
    return grow(ed, region, (byteCount / platform::kPageSize + 1) * platform::kPageSize, committed);
}

std::string memoryMessageCaption(const Editor& ed) {
    const std::string& name = ed.files[kEditBuffer].name;
    return name.empty() ? "UNTITLED" : name;
}

void fatalAllocateFailure(Editor& ed, ReturnCode code) {
    ed.window().messageBox("FATAL Error rc = " + std::to_string(code),
                           "Memory allocate Failed! Exit", Buttons::Ok, Icon::Error);
    ed.window().requestClose();
}

void fatalCommitFailure(Editor& ed, ReturnCode code) {
    ed.window().messageBox("FATAL Error rc = " + std::to_string(code), "Memory commit Failed! Exit",
                           Buttons::Ok, Icon::Error);
    ed.window().requestClose();
}

} // namespace quillet
