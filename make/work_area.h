// The WorkArea: the entry table of variables, actions, menus, files and targets, with a name index.
#pragma once

#include "grow_area.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace anvil {

enum class EntryKind : std::int32_t { Variable = 1, Action = 2, Menu = 3, File = 4, Target = 5 };

// One entry. Texts point into the MakeBuffer or the StringBuffer and are not owned.
//   Variable/Action: name and raw value text.
//   Menu: name = the menu or item text, nameLength = the item id (a header: the menu id),
//         menuId = the id of the group, valueLength = the check state (a header: 1 for radio).
//   File: name = the extension part of the file text, value = the file text.
//   Target: name = value = the full target path.
struct Entry {
    EntryKind kind;
    const char* name;
    std::int32_t nameLength;
    union {
        const char* value;
        std::intptr_t menuId;
    };
    std::uint32_t valueLength;
    std::int32_t made;   // Target: rebuilt during the current make pass
    std::uint64_t stamp; // File: last-write time in nanoseconds when it was listed
    std::uint32_t disk;  // File: the archive's disk word (high half disk, low half restore mark)
    // Variable: the value came from the system (a folder name), not from the make text, so
    // it is used as it stands and never read as make language.
    bool literal;

    std::string_view nameText() const {
        return {name, static_cast<std::size_t>(nameLength < 0 ? 0 : nameLength)};
    }
    std::string_view valueText() const { return {value, valueLength}; }
    bool isMenuHeader() const { return kind == EntryKind::Menu && nameLength == menuId; }
};

// Which entries a name look-up considers.
enum class Selector { Variables = 1, VariablesActions = 2 };

// Entries are only appended; truncating to an earlier count discards the later ones. Look-ups
// return the first match in entry order (or the n-th), as a scan from the first entry would,
// but go through an index by name so that large make files stay linear.
class WorkArea {
public:
    WorkArea() : area_("WorkArea") {}

    platform::ReturnCode reserve(std::size_t size, AreaObserver* observer);

    Entry& append(const Entry& entry);
    void truncate(std::uint32_t count);
    std::uint32_t count() const { return count_; }
    Entry& at(std::uint32_t i) { return entries()[i]; }
    const Entry& at(std::uint32_t i) const { return entries()[i]; }

    // The n-th (from 0) Variable, or Variable or Action, with this name.
    Entry* findName(std::string_view name, Selector selector, unsigned n = 0);
    // The first Target whose path is `path`.
    Entry* findTarget(std::string_view path);
    // The first File whose file text is `path`.
    Entry* findFile(std::string_view path);
    // The first Menu entry (header or item) with this id.
    Entry* findMenu(std::int32_t id);
    // The positions of the File entries, in entry order.
    const std::vector<std::uint32_t>& files() const { return files_; }

    const GrowArea& area() const { return area_; }
    GrowArea& area() { return area_; }

private:
    enum Space { Names, Targets, Files, Menus, SpaceCount };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Index =
        std::unordered_map<std::string, std::vector<std::uint32_t>, Hash, std::equal_to<>>;

    Entry* entries() const { return reinterpret_cast<Entry*>(area_.base()); }
    const std::vector<std::uint32_t>* positions(Space space, std::string_view key) const;
    Space spaceOf(const Entry& entry) const;
    static std::string_view keyOf(const Entry& entry);
    std::vector<std::uint32_t>& listFor(Space space, std::string_view key);

    GrowArea area_;
    std::uint32_t count_ = 0;
    Index index_[SpaceCount];
    // For each entry, the index list it was added to (null when it has none), so truncation
    // does not depend on the entry's texts still being what they were.
    std::vector<std::vector<std::uint32_t>*> listOf_;
    std::vector<std::uint32_t> files_;
    bool filesIndexed_ = false; // File entries are indexed once a file was looked up
    Entry overflow_{};
};

} // namespace anvil
