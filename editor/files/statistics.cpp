// The Statistics dialog's figures: buffers, stores, memory, the file's state and the settings.
#include "editor/files/statistics.h"

#include "editor/core/editor.h"
#include "editor/files/autosave.h"
#include "editor/files/file_session.h"
#include "editor/files/window_title.h"
#include "platform/region.h"
#include "platform/shared_block.h"

#include <cstdio>

namespace quillet {

std::string statisticsBytes(std::uint64_t bytes) {
    char text[32];
    // At least eight hex digits, padded with zeros: 4096 gives "0x00001000", and 2^32 gives
    // "0x100000000". The 32-byte buffer holds the longest 64-bit value.
    std::snprintf(text, sizeof text, "0x%.8llx", static_cast<unsigned long long>(bytes));
    return text;
}

std::vector<StatisticsField> statisticsFields(const Editor& ed, const FileSession& session,
                                              const StoreSizes& stores, std::string_view version,
                                              bool remoteLink) {
    namespace id = statistics_field;
    // Both buffers are read by their fixed indexes whatever buffer is current; the file state is
    // always the edit buffer's.
    const TextBuffer& edit = ed.buffers[kEditBuffer];
    const TextBuffer& error = ed.buffers[kErrorBuffer];
    const FileState& f = ed.files[kEditBuffer];
    // The shared block every copy of the editor attaches counts as in use.
    const std::uint64_t inUse = platform::kNamedBlockSize + stores.dictionary + edit.committed +
                                error.committed + stores.strings + stores.script + stores.undo +
                                stores.print;
    // Line counts and the tab size appear in decimal; byte counts go through statisticsBytes.
    auto count = [](std::uint64_t n) { return std::to_string(n); };
    // The file kind checks read-only before new, so a new read-only file shows "Read-only". Memory
    // in use adds committed sizes, not lengths, and the remote-link field's text is empty when
    // there is no link.
    return {
        {id::kPath, f.isNamed ? f.name : std::string(kUntitled)},
        {id::kEof, ed.setting(setting::kSaveEofCharacter) ? "Set EOF" : "Strip EOF"},
        {id::kEditLength, statisticsBytes(edit.length)},
        {id::kEditCommitted, statisticsBytes(edit.committed)},
        {id::kEditLines, count(edit.lineCount)},
        {id::kErrorLength, statisticsBytes(error.length)},
        {id::kErrorCommitted, statisticsBytes(error.committed)},
        {id::kErrorLines, count(error.lineCount)},
        {id::kScriptStore, statisticsBytes(stores.script)},
        {id::kStringStore, statisticsBytes(stores.strings)},
        {id::kUndoStore, statisticsBytes(stores.undo)},
        {id::kDictionary, statisticsBytes(stores.dictionary)},
        {id::kMemoryInUse, statisticsBytes(inUse)},
        {id::kMaxPrivateMemory, statisticsBytes(platform::kMaxPrivateMemory)},
        {id::kRegionSize, statisticsBytes(ed.regionSize)},
        {id::kVersion, "Version:_" + std::string(version)},
        {id::kModified, f.modificationCount != 0 ? "Modified" : "Unmodified"},
        {id::kFileKind, (f.attributes & kAttributeReadOnly) ? "Read-only"
                        : f.isNew                           ? "New File"
                                                            : "Update File"},
        {id::kTabSize, count(workingTabSize(ed))},
        {id::kAutosave, autosaveDescription(ed, session)},
        {id::kRemoteLink, remoteLink ? "Remote link" : ""},
    };
}

} // namespace quillet
