// The script store: loading files and texts, committing the variable table.
#include "editor/script/script_store.h"

#include "editor/core/editor.h"
#include "platform/files.h"
#include "platform/region.h"

#include <cstring>

namespace quillet::script {

namespace {

using platform::ReturnCode;
namespace rc = platform::rc;

} // namespace

// Nothing is committed here; the first load commits the pages.
ScriptStore::ScriptStore(Editor& ed) : region_(ed.region(RegionId::Script)) {}

const char* ScriptStore::text() const {
    return region_.base();
}

std::uint64_t ScriptStore::tableOffset() const {
    // This is the text length plus one, rounded up to a multiple of 8, so at least one byte always
    // lies between the text and the table. For example, a length of 10 gives 16, a length of 16
    // gives 24, and a length of 0 gives 8.
    return (std::uint64_t(length_) + 1 + 7) / 8 * 8;
}

char* ScriptStore::tableBase() const {
    return region_.base() + tableOffset();
}

LoadFailure ScriptStore::clear() {
    // The generation changes even when the decommit fails. The count is set to zero before the
    // pages are released.
    ++generation_;
    length_ = 0;
    const std::uint32_t committed = committed_.exchange(0);
    if (committed != 0) {
        if (ReturnCode code = region_.decommit(0, committed))
            return {code, "@ScriptLoad clearmem"};
    }
    return {};
}

LoadFailure ScriptStore::loadText(std::string_view text) {
    if (LoadFailure f = clear(); f.code) return f;
    // This makes room for the text, its NUL and one byte more. The NUL is counted in `length_`, so
    // `endPosition()` lands on the NUL. For example, "ab" gives a length of 3 and an end position
    // of 2.
    const std::uint64_t bytes = platform::wholePages(std::uint64_t(text.size()) + 2);
    if (text.size() + 1 >= 0xFFFFFFFFu || bytes > region_.size())
        return {rc::NotEnoughMemory, "@ScriptLoad getmem"};
    if (ReturnCode code = region_.commit(0, bytes)) return {code, "@ScriptLoad getmem"};
    committed_ = static_cast<std::uint32_t>(bytes);
    std::memcpy(region_.base(), text.data(), text.size());
    region_.base()[text.size()] = '\0';
    length_ = static_cast<std::uint32_t>(text.size() + 1);
    return {};
}

LoadFailure ScriptStore::loadFile(const std::string& path) {
    platform::File file;
    // Only regular files: a FIFO or a device could block the load forever.
    if (ReturnCode code = file.open(path, platform::openForReading())) {
        clear();
        return {code, path};
    }
    std::uint64_t size = 0;
    if (ReturnCode code = file.querySize(size)) {
        clear();
        return {code, path};
    }
    // The old script is cleared only after the file's size is known.
    if (LoadFailure f = clear(); f.code) return f;
    // One byte more than the text stays committed, so a NUL always follows it.
    const std::uint64_t bytes = platform::wholePages(size + 2);
    if (size >= 0xFFFFFFFEu || bytes > region_.size()) return {rc::NotEnoughMemory, path};
    if (ReturnCode code = region_.commit(0, bytes)) return {code, "@ScriptLoad getmem"};
    committed_ = static_cast<std::uint32_t>(bytes);
    std::size_t got = 0;
    if (ReturnCode code = file.read(region_.base(), size, &got)) {
        clear();
        return {code, path};
    }
    // The NUL goes after the bytes actually read, which may be fewer than `size`. Here `length_`
    // does not count it, so the last byte read is the end position.
    region_.base()[got] = '\0';
    length_ = static_cast<std::uint32_t>(got);
    return {};
}

bool ScriptStore::commitTable(std::uint64_t bytes) {
    // Only the pages between the committed size and the needed size are committed. For example,
    // with 4096-byte pages, an offset of 16 and 5000 table bytes need 8192 bytes in all.
    const std::uint64_t needed = platform::wholePages(tableOffset() + bytes);
    const std::uint32_t committed = committed_.load(std::memory_order_relaxed);
    if (needed <= committed) return true;
    if (needed > region_.size()) return false;
    if (region_.commit(committed, needed - committed) != rc::NoError) return false;
    committed_.store(static_cast<std::uint32_t>(needed), std::memory_order_relaxed);
    return true;
}

void ScriptStore::trimTable(std::uint64_t bytes) {
    // One page beyond those the table needs stays committed. Nothing is given back when the
    // committed size is already within that.
    const std::uint64_t keep = platform::wholePages(tableOffset() + bytes) + platform::kPageSize;
    const std::uint32_t committed = committed_.load(std::memory_order_relaxed);
    if (keep >= committed) return;
    region_.decommit(keep, committed - keep);
    committed_.store(static_cast<std::uint32_t>(keep), std::memory_order_relaxed);
}

} // namespace quillet::script
