// The recent-file ring: adding, compacting, the menu items, and opening an entry.
#include "editor/settings/recent_files.h"

#include "editor/core/command_ids.h"
#include "editor/core/editor.h"
#include "editor/files/file_commands.h"
#include "editor/files/file_session.h"
#include "editor/files/load_file.h"
#include "editor/settings/settings_records.h"
#include "platform/file_info.h"

namespace quillet {

namespace {

constexpr const char* kRingKey = "OpenSE";

std::uint32_t next(std::uint32_t i) {
    return (i + 1) % kRecentSlots;
}

std::string slotKey(int slot) {
    return "Open" + std::to_string(slot);
}

// A file that a directory search for normal files would find.
bool fileExists(const std::string& path) {
    platform::FileInfo info;
    return platform::queryPathInfo(path, info) == platform::rc::NoError &&
           (info.attributes & (platform::attr::Directory | platform::attr::System)) == 0;
}

// The number of slots a walk from the start visits: all four when start and end meet.
std::uint32_t walkLength(const RecentRing& ring) {
    return ring.start == ring.end ? kRecentSlots
                                  : (ring.end + kRecentSlots - ring.start) % kRecentSlots;
}

} // namespace

RecentRing RecentRing::fromWord(std::uint32_t word) {
    return RecentRing{word & 3, (word >> 16) & 3};
}

RecentRing RecentFiles::ring() {
    if (!profile_) return {};
    std::optional<std::string> raw = profile_->queryData(kSettingsApplication, kRingKey);
    std::optional<std::uint32_t> word = raw ? wordFromBytes(*raw) : std::nullopt;
    return RecentRing::fromWord(word.value_or(0));
}

std::string RecentFiles::read(int slot) {
    if (!profile_ || slot < 0 || slot >= kRecentSlots) return {};
    std::string path = profile_->queryString(kSettingsApplication, slotKey(slot));
    // A longer value was not written by the editor; it is not trusted to name the right file.
    return path.size() > kLongestRecentPath ? std::string() : path;
}

void RecentFiles::write(int slot, const std::string& path) {
    profile_->writeString(kSettingsApplication, slotKey(slot), path);
}

void RecentFiles::writeRing(const RecentRing& ring) {
    profile_->writeData(kSettingsApplication, kRingKey, wordBytes(ring.word()));
}

void RecentFiles::add(const std::string& path) {
    if (!profile_ || path.empty() || path.size() > kLongestRecentPath) return;
    for (int slot = 0; slot < kRecentSlots; ++slot)
        if (read(slot) == path) return;
    RecentRing r = ring();
    if (r.start == r.end) r.start = next(r.start);
    write(int(r.end), path);
    r.end = next(r.end);
    writeRing(r);
}

void RecentFiles::compact() {
    if (!profile_) return;
    const RecentRing r = ring();
    const std::uint32_t visited = walkLength(r);
    std::uint32_t a = r.start, b = r.start, kept = 0;
    bool changed = false;
    for (std::uint32_t step = 0; step < visited; ++step, b = next(b)) {
        std::string path = read(int(b));
        if (path.empty() || !fileExists(path)) {
            changed = changed || !path.empty();
            continue;
        }
        if (a != b) {
            write(int(a), path);
            changed = true;
        }
        a = next(a);
        ++kept;
    }
    // The slots the survivors moved out of still hold their old names.
    for (std::uint32_t i = kept, slot = a; i < visited; ++i, slot = next(slot))
        if (!read(int(slot)).empty()) write(int(slot), "");
    const RecentRing compacted{r.start, a};
    // Only a real change is written: the menu compacts every time it opens.
    if (changed || !(compacted == r)) writeRing(compacted);
}

std::vector<RecentMenuItem> RecentFiles::menuItems(bool show) {
    compact();
    std::vector<RecentMenuItem> items;
    if (!show || !profile_) return items;
    const RecentRing r = ring();
    std::uint32_t number = walkLength(r);
    // Walked oldest first; each goes directly after Open, so the newest ends up on top.
    for (std::uint32_t slot = r.start, step = 0; step < walkLength(r);
         ++step, slot = next(slot), --number) {
        std::string path = read(int(slot));
        if (!path.empty())
            items.insert(items.begin(), RecentMenuItem{cmd::RecentFirst + int(slot),
                                                       std::to_string(number) + ": " + path});
    }
    return items;
}

RecentOpen openRecentFile(Editor& ed, FileSession& session, RecentFiles& recent, int slot) {
    const std::string path = recent.read(slot);
    if (path.empty() || !fileExists(path)) return RecentOpen::Unavailable;
    EditorLock::Guard guard(ed.lock);
    if (!queryClose(ed, session)) return RecentOpen::Cancelled;
    if (openFile(ed, session, path, kEditBuffer)) return RecentOpen::Loaded;
    ed.window().refreshTitle();
    return RecentOpen::Failed;
}

} // namespace quillet
