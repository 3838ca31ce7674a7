// The recent-file ring kept in the private profile ("Open0" … "Open3" and "OpenSE"), the File
// menu items it gives, and opening one of its files.
//
// Every operation reads the profile afresh, so copies sharing the profile see one list.
#pragma once

#include "platform/profile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

struct Editor;
struct FileSession;

inline constexpr int kRecentSlots = 4;
// Slot i is menu item cmd::RecentFirst + i; the items stand after "~Open...\tCtrl+O".
// The longest path a slot keeps (its 260-byte field less the NUL); a longer one is not added.
inline constexpr std::size_t kLongestRecentPath = 259;

// "OpenSE": the start index in the low word, the end index in the high word. Stored indexes are
// masked to 0-3: any other value would send the ring's walks round for ever.
struct RecentRing {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    static RecentRing fromWord(std::uint32_t word);
    std::uint32_t word() const { return start | end << 16; }
    bool operator==(const RecentRing&) const = default;
};

struct RecentMenuItem {
    int id = 0;       // 2020 + slot
    std::string text; // "%d: %s", number and path
    bool operator==(const RecentMenuItem&) const = default;
};

class RecentFiles {
public:
    // The private profile the ring lives in; without one every operation does nothing.
    void attach(platform::Profile* profile) { profile_ = profile; }

    // addRecentFile: an empty path, one already in a slot, or one longer than its field changes
    // nothing; otherwise it replaces the oldest entry.
    void add(const std::string& path);
    // compactRecentFiles: entries whose files are gone drop out, the rest close up from the
    // start index; slots left behind are emptied (so a name that dropped out can come back).
    void compact();
    // rebuildRecentMenu's items after compacting, top to bottom (newest first, numbered from 1);
    // none when `show` is false. The window removes 2020-2023 and inserts these after 2002.
    std::vector<RecentMenuItem> menuItems(bool show);
    // readRecentFile: the path in slot 0-3, empty when there is none.
    std::string read(int slot);
    RecentRing ring();

private:
    void write(int slot, const std::string& path);
    void writeRing(const RecentRing& ring);

    platform::Profile* profile_ = nullptr;
};

enum class RecentOpen {
    Unavailable, // the slot is empty or its file is gone: nothing happened
    Cancelled,   // the user kept the current text: nothing happened
    Loaded,      // the edit buffer holds the file: set the loaded-from-list flag
    Failed,      // the load failed (shown); the title was refreshed
};

// Opening a recent file (menu 2020-2023): asks queryClose first and loads nothing when the user
// cancels; otherwise loads the slot's file into the edit buffer.
RecentOpen openRecentFile(Editor& ed, FileSession& session, RecentFiles& recent, int slot);

} // namespace quillet
