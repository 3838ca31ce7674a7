// Atom tables kept under one mutex; names found by a folded key when case is ignored.
#include "atoms.h"

namespace platform {

// Only ASCII A to Z are lowered, and only when the table ignores case. Other bytes, including
// those of multibyte UTF-8 letters, stay as they are, so two names differing only in such letters
// get different keys.
std::string AtomTable::key(std::string_view name) const {
    std::string k(name);
    if (rule_ == AtomCase::Ignore) {
        for (char& c : k) {
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        }
    }
    return k;
}

Atom AtomTable::add(std::string_view name) {
    if (name.empty()) return 0;
    std::string k = key(name);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = byKey_.find(k);
    if (found != byKey_.end()) {
        ++items_[found->second].uses;
        return found->second;
    }
    // After the value 0xFFFFFFFF is given out, next_ wraps to 0. From then on a new name gets 0,
    // while names already in the table still return their atom and count up.
    if (next_ == 0) return 0; // every value has been given out once
    Atom atom = next_++;
    // The spelling of the first add is kept. With case ignored, "Foo" then "FOO" give the same
    // atom, its count becomes 2, and name() returns "Foo".
    items_.emplace(atom, Item{std::string(name), 1});
    byKey_.emplace(std::move(k), atom);
    return atom;
}

Atom AtomTable::find(std::string_view name) const {
    if (name.empty()) return 0;
    std::string k = key(name);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = byKey_.find(k);
    return found == byKey_.end() ? 0 : found->second;
}

std::string AtomTable::name(Atom atom) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = items_.find(atom);
    return found == items_.end() ? std::string() : found->second.name;
}

std::uint32_t AtomTable::useCount(Atom atom) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = items_.find(atom);
    return found == items_.end() ? 0 : found->second.uses;
}

ReturnCode AtomTable::remove(Atom atom) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = items_.find(atom);
    if (found == items_.end()) return rc::InvalidHandle;
    if (--found->second.uses == 0) {
        // The key is rebuilt from the stored spelling, which folds to the same key that add
        // stored.
        byKey_.erase(key(found->second.name));
        items_.erase(found);
    }
    return rc::NoError;
}

AtomTable& systemAtomTable() {
    // A function-local static: built on the first call, with its initialisation safe across
    // threads.
    static AtomTable table(AtomCase::Ignore);
    return table;
}

AtomTable& pathAtomTable() {
    static AtomTable table(AtomCase::Exact);
    return table;
}

} // namespace platform
