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
    for (Index& index : index_)
        index.clear();
    listOf_.clear();
    files_.clear();
    return area_.reserve(size, observer);
}

Entry& WorkArea::append(const Entry& entry) {
    if (!area_.ensure((count_ + 2) * sizeof(Entry))) {
        // The observer ends the work; should it return, the table stays as it was.
        overflow_ = entry;
        return overflow_;
    }
    Entry* slot = entries() + count_;
    *slot = entry;

    Space space = SpaceCount;
    std::string key;
    switch (entry.kind) {
    case EntryKind::Variable:
    case EntryKind::Action:
        space = Names;
        key = entry.nameText();
        break;
    case EntryKind::Target:
        space = Targets;
        key = entry.nameText();
        break;
    case EntryKind::File:
        space = Files;
        key = entry.valueText();
        files_.push_back(count_);
        break;
    case EntryKind::Menu:
        space = Menus;
        key = menuKey(entry.nameLength);
        break;
    }
    std::vector<std::uint32_t>* list = nullptr;
    if (space != SpaceCount) {
        list = &index_[space][std::move(key)]; // element addresses survive rehashing
        list->push_back(count_);
    }
    listOf_.push_back(list);
    ++count_;
    area_.setUsed(count_ * sizeof(Entry));
    return *slot;
}

void WorkArea::truncate(std::uint32_t count) {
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
    const std::vector<std::uint32_t>* list = positions(Files, path);
    return list && !list->empty() ? &at(list->front()) : nullptr;
}

Entry* WorkArea::findMenu(std::int32_t id) {
    const std::vector<std::uint32_t>* list = positions(Menus, menuKey(id));
    return list && !list->empty() ? &at(list->front()) : nullptr;
}

} // namespace anvil
