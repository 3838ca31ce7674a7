// Atom tables: names kept once with a use count and known by a small non-zero number.
#pragma once

#include "return_codes.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

using Atom = std::uint32_t;

enum class AtomCase { Ignore, Exact };

// A process-local, thread-safe atom table. Adding a name that is already there returns its atom
// and raises its use count; deleting lowers the count and forgets the name at zero. Atom values
// start at 0xC000, are never 0 and are not given out again while the process lives.
class AtomTable {
public:
    explicit AtomTable(AtomCase rule = AtomCase::Ignore) : rule_(rule) {}

    // 0 for an empty name.
    Atom add(std::string_view name);
    // 0 when the name is not in the table.
    Atom find(std::string_view name) const;
    // The name as first added; empty for an unknown atom.
    std::string name(Atom atom) const;
    std::uint32_t useCount(Atom atom) const;
    // 0 when the use count was lowered, 6 for an unknown atom.
    ReturnCode remove(Atom atom);

private:
    struct Item {
        std::string name;
        std::uint32_t uses = 0;
    };
    std::string key(std::string_view name) const;

    AtomCase rule_;
    mutable std::mutex mutex_;
    std::unordered_map<Atom, Item> items_;
    std::unordered_map<std::string, Atom> byKey_;
    Atom next_ = 0xC000;
};

// The process's system atom table: names compared without regard to case.
AtomTable& systemAtomTable();
// A table for file names, compared exactly: Linux names that differ only in case are different
// files, so a path must never come back spelt as another file's path.
AtomTable& pathAtomTable();

} // namespace platform
