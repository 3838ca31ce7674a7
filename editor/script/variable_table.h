// The variable table of a run (entries after the script text in the script store), the
// parameters of the running user function, and the thirty registers.
#pragma once

#include "editor/script/script_value.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillet::script {

class ScriptStore;

// One entry as stored: six 32-bit fields. Names are offsets into the script text. An integer's
// payload is its value, a literal's is its offset in the script text, and a text's is the number
// of the entry's own copy of the bytes (variables keep copies of their text).
struct VariableEntry {
    std::uint32_t nameOffset = 0;
    std::uint32_t nameLength = 0;
    std::int32_t payload = 0;
    std::uint32_t length = 0;
    std::int32_t kind = 0;
    std::uint32_t index = 0;

    ValueKind valueKind() const { return static_cast<ValueKind>(kind); }
};
static_assert(sizeof(VariableEntry) == 24);

inline constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;

class VariableTable {
public:
    // Empties the table at the start of a run; it lives after the text of `store`.
    void reset(ScriptStore& store);

    std::uint32_t size() const { return count_; }
    VariableEntry& operator[](std::uint32_t i) { return entries_[i]; }
    const VariableEntry& operator[](std::uint32_t i) const { return entries_[i]; }

    // The oldest entry with this name (offset and length in the script text) and index.
    std::uint32_t find(const char* script, std::uint32_t nameOffset, std::uint32_t nameLength,
                       std::uint32_t index) const;
    // Appends `n` entries with this name, kind and indexes 0 ... n - 1; false when the store
    // cannot hold them.
    bool append(std::uint32_t nameOffset, std::uint32_t nameLength, ValueKind kind,
                std::uint64_t n);
    // Gives back the entries from `count` on; true when any went.
    bool truncate(std::uint32_t count);

    // The value of entry i as a view (text views last until the entry changes).
    ScriptValue value(std::uint32_t i, const char* script) const;
    // Stores a value (text is copied; a literal must lie in the script text).
    void store(std::uint32_t i, const ScriptValue& v, const char* script);

private:
    void dropText(VariableEntry& e);

    ScriptStore* store_ = nullptr;
    VariableEntry* entries_ = nullptr;
    std::uint32_t count_ = 0;
    std::vector<std::string> texts_;
    std::vector<std::int32_t> freeTexts_;
};

// A parameter of the running user function: its name in the declaration and its value.
struct Parameter {
    std::uint32_t nameOffset = 0;
    std::uint32_t nameLength = 0;
    Slot value;
};
using ParameterTable = std::vector<Parameter>;

// hp0-hp9, vp0-vp9, scr0-scr9: numbers that outlive runs.
struct Registers {
    std::array<std::int32_t, 30> cells{};
    Registers() { cells[10] = 1; } // vp0 starts as 1
};

} // namespace quillet::script
