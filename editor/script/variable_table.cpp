// The variable table.
#include "editor/script/variable_table.h"

#include "editor/script/script_store.h"

#include <cstring>

namespace quillet::script {

void VariableTable::reset(ScriptStore& store) {
    store_ = &store;
    // The entries live directly in the store's table area, not in a vector, so growth depends on
    // commitTable.
    entries_ = reinterpret_cast<VariableEntry*>(store.tableBase());
    count_ = 0;
    texts_.clear();
    freeTexts_.clear();
    store.trimTable(0);
}

std::uint32_t VariableTable::find(const char* script, std::uint32_t nameOffset,
                                  std::uint32_t nameLength, std::uint32_t index) const {
    const char* name = script + nameOffset;
    // The search is linear from the start, so the oldest entry with the name wins. An entry with
    // the same offset matches without comparing bytes.
    for (std::uint32_t i = 0; i < count_; ++i) {
        const VariableEntry& e = entries_[i];
        if (e.nameLength != nameLength || e.index != index) continue;
        if (e.nameOffset == nameOffset || std::memcmp(script + e.nameOffset, name, nameLength) == 0)
            return i;
    }
    return kNoEntry;
}

bool VariableTable::append(std::uint32_t nameOffset, std::uint32_t nameLength, ValueKind kind,
                           std::uint64_t n) {
    const std::uint64_t total = std::uint64_t(count_) + n;
    // Totals of kNoEntry or more are refused so that no index can collide with the not-found
    // value. The table is committed before any entry is written.
    if (total >= kNoEntry || !store_->commitTable(total * sizeof(VariableEntry))) return false;
    for (std::uint64_t i = 0; i < n; ++i) {
        VariableEntry& e = entries_[count_ + i];
        e = VariableEntry{};
        e.nameOffset = nameOffset;
        e.nameLength = nameLength;
        e.kind = static_cast<std::int32_t>(kind);
        // Each of the n entries shares the name, and its index numbers it 0 to n - 1.
        e.index = static_cast<std::uint32_t>(i);
    }
    count_ = static_cast<std::uint32_t>(total);
    return true;
}

bool VariableTable::truncate(std::uint32_t count) {
    if (count >= count_) return false;
    // Text slots are returned to the free list before the entries vanish. Otherwise those slots
    // could not be reused.
    for (std::uint32_t i = count; i < count_; ++i)
        dropText(entries_[i]);
    count_ = count;
    store_->trimTable(std::uint64_t(count_) * sizeof(VariableEntry));
    return true;
}

void VariableTable::dropText(VariableEntry& e) {
    if (e.valueKind() != ValueKind::Text) return;
    std::string& t = texts_[e.payload];
    t.clear();
    // shrink_to_fit gives the slot's memory back while its number is kept for reuse.
    t.shrink_to_fit();
    freeTexts_.push_back(e.payload);
    // Marking the entry as a number keeps a second drop from pushing the same slot onto the free
    // list twice.
    e.kind = static_cast<std::int32_t>(ValueKind::Number);
}

ScriptValue VariableTable::value(std::uint32_t i, const char* script) const {
    const VariableEntry& e = entries_[i];
    ScriptValue v;
    v.kind = e.valueKind();
    v.length = e.length;
    switch (v.kind) {
    case ValueKind::Literal: v.text = script + static_cast<std::uint32_t>(e.payload); break;
    case ValueKind::Text: v.text = texts_[e.payload].data(); break;
    default: v.number = e.payload; break;
    }
    return v;
}

void VariableTable::store(std::uint32_t i, const ScriptValue& v, const char* script) {
    VariableEntry& e = entries_[i];
    if (v.kind == ValueKind::Text) {
        // The bytes may be this entry's own: copy them before anything is reused.
        std::string copy(v.text, v.length);
        if (e.valueKind() != ValueKind::Text) {
            if (freeTexts_.empty()) {
                e.payload = static_cast<std::int32_t>(texts_.size());
                texts_.emplace_back();
            } else {
                e.payload = freeTexts_.back();
                freeTexts_.pop_back();
            }
        }
        texts_[e.payload] = std::move(copy);
        e.kind = static_cast<std::int32_t>(ValueKind::Text);
        e.length = v.length;
        return;
    }
    dropText(e);
    e.kind = static_cast<std::int32_t>(v.kind);
    e.length = v.length;
    // A literal is kept as its offset from the script start, which value() adds back to the script
    // pointer.
    e.payload = v.kind == ValueKind::Literal
                    ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v.text - script))
                    : v.number;
}

} // namespace quillet::script
