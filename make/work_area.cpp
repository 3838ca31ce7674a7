// WorkArea storage and its index: first-match look-ups without scanning from the first entry.
#include "work_area.h"

namespace anvil {

namespace {

std::string_view menuKey(const std::int32_t& id) {
    return {reinterpret_cast<const char*>(&id), sizeof id};
}

} // namespace

platform::ReturnCode WorkArea::reserve(std::size_t size, AreaObserver* observer) {
    count_ = 0;
    filesIndexed_ = false;
    for (Index& index : index_)
        index.clear();
    listOf_.clear();
    files_.clear();
    return area_.reserve(size, observer);
}

WorkArea::Space WorkArea::spaceOf(const Entry& entry) const {
    switch (entry.kind) {
    case EntryKind::Variable:
    case EntryKind::Action:
        return Names;
    case EntryKind::Target:
        return Targets;
    case EntryKind::File:
        // Files are looked up only when the project's files are collected: a make pass lists
        // thousands of dependencies that nobody looks up, so their index is built on demand.
        return filesIndexed_ ? Files : SpaceCount;
    case EntryKind::Menu:
        return Menus;
    }
    return SpaceCount;
}

std::string_view WorkArea::keyOf(const Entry& entry) {
    switch (entry.kind) {
    case EntryKind::File:
        return entry.valueText();
    case EntryKind::Menu:
        return menuKey(entry.nameLength);
    default:
        return entry.nameText();
    }
}

// The list of `key`, made when it has none; a key seen before costs no allocation. List
// addresses survive rehashing.
std::vector<std::uint32_t>& WorkArea::listFor(Space space, std::string_view key) {
    Index& index = index_[space];
    if (auto it = index.find(key); it != index.end()) return it->second;
    return index.emplace(std::string(key), std::vector<std::uint32_t>{}).first->second;
}

Entry& WorkArea::append(const Entry& entry) {
    if (!area_.ensure((count_ + 2) * sizeof(Entry))) {
        // The observer ends the work; should it return, the table stays as it was.
        overflow_ = entry;
        return overflow_;
    }
    Entry* slot = entries() + count_;
    *slot = entry;

    std::vector<std::uint32_t>* list = nullptr;
    if (entry.kind == EntryKind::File) files_.push_back(count_);
    if (Space space = spaceOf(entry); space != SpaceCount) {
        list = &listFor(space, keyOf(entry));
        list->push_back(count_);
    }
    listOf_.push_back(list);
    ++count_;
    area_.setUsed(count_ * sizeof(Entry));
    return *slot;
}

void WorkArea::truncate(std::uint32_t count) {
    if (count == 0 && filesIndexed_) {
        // A new variables pass: the files are not indexed until they are looked up again.
        index_[Files].clear();
        filesIndexed_ = false;
        for (std::uint32_t i : files_)
            listOf_[i] = nullptr;
    }
    while (count_ > count) {
        --count_;
        if (std::vector<std::uint32_t>* list = listOf_[count_]) list->pop_back();
        listOf_.pop_back();
    }
    while (!files_.empty() && files_.back() >= count_)
        files_.pop_back();
    area_.setUsed(count_ * sizeof(Entry));
}

const std::vector<std::uint32_t>* WorkArea::positions(Space space, std::string_view key) const {
    auto it = index_[space].find(key);
    return it == index_[space].end() ? nullptr : &it->second;
}

Entry* WorkArea::findName(std::string_view name, Selector selector, unsigned n) {
    const std::vector<std::uint32_t>* list = positions(Names, name);
    if (!list) return nullptr;
    for (std::uint32_t i : *list) {
        Entry& e = at(i);
        if (selector == Selector::Variables && e.kind != EntryKind::Variable) continue;
        if (n-- == 0) return &e;
    }
    return nullptr;
}

Entry* WorkArea::findTarget(std::string_view path) {
    const std::vector<std::uint32_t>* list = positions(Targets, path);
    return list && !list->empty() ? &at(list->front()) : nullptr;
}

Entry* WorkArea::findFile(std::string_view path) {
    if (!filesIndexed_) {
        filesIndexed_ = true;
        for (std::uint32_t i : files_) {
            std::vector<std::uint32_t>& list = listFor(Files, at(i).valueText());
            list.push_back(i);
            listOf_[i] = &list;
        }
    }
    const std::vector<std::uint32_t>* list = positions(Files, path);
    return list && !list->empty() ? &at(list->front()) : nullptr;
}

Entry* WorkArea::findMenu(std::int32_t id) {
    const std::vector<std::uint32_t>* list = positions(Menus, menuKey(id));
    return list && !list->empty() ? &at(list->front()) : nullptr;
}

} // namespace anvil
