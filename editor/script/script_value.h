// Script values: the kinds a value can have, the value itself and the slot that owns its text.
#pragma once

#include <cstdint>
#include <string>

namespace quillet::script {

struct NameSite;

// The codes are the ones the trace log and the "arguments must match" boxes show.
enum class ValueKind : std::int32_t {
    Unset = -1,   // an array element never assigned (variable table only)
    Flag = 0,     // outcome of a test or an action; true, false
    Literal = 1,  // a string literal in the script text, at its opening quote, escapes unprocessed
    Number = 2,   // numerals, expressions, most named values
    Text = 3,     // bytes held elsewhere, escapes processed
    Name = 8,     // a name in the script text, not yet resolved
    Function = 9, // a user function (variable table only)
};

inline bool isInteger(ValueKind k) {
    return k == ValueKind::Flag || k == ValueKind::Number;
}
inline bool isString(ValueKind k) {
    return k == ValueKind::Literal || k == ValueKind::Text;
}

// A value as a view: text kinds point at bytes that someone else keeps.
struct ScriptValue {
    ValueKind kind = ValueKind::Flag;
    std::int32_t number = 0;      // flag and number
    const char* text = nullptr;   // literal (with its quotes), text, name (with its index)
    std::uint32_t length = 0;     // bytes at `text`
    const NameSite* site = nullptr; // a name's resolution, when known

    static ScriptValue flag(std::int32_t n) { return {ValueKind::Flag, n, nullptr, 4, nullptr}; }
    static ScriptValue numberValue(std::int32_t n) {
        return {ValueKind::Number, n, nullptr, 4, nullptr};
    }
};

// A result slot: holds one value and keeps its own copy of text, so what it holds never points
// into memory that a later command releases, moves or overwrites.
class Slot {
public:
    Slot() = default;
    // Copies and moves point the text at the new slot's own bytes.
    Slot(const Slot& other) { set(other.value_); }
    Slot(Slot&& other) noexcept : value_(other.value_), own_(std::move(other.own_)) {
        if (value_.kind == ValueKind::Text) value_.text = own_.data();
    }
    Slot& operator=(const Slot& other) {
        assign(other);
        return *this;
    }
    Slot& operator=(Slot&& other) noexcept {
        if (this == &other) return *this;
        value_ = other.value_;
        own_ = std::move(other.own_);
        if (value_.kind == ValueKind::Text) value_.text = own_.data();
        return *this;
    }

    const ScriptValue& value() const { return value_; }
    ValueKind kind() const { return value_.kind; }

    void setFlag(std::int32_t n) { value_ = ScriptValue::flag(n); }
    void setNumber(std::int32_t n) { value_ = ScriptValue::numberValue(n); }
    // Literals and names point into the script text, which does not change during a run.
    void setLiteral(const char* text, std::uint32_t length) {
        value_ = {ValueKind::Literal, 0, text, length, nullptr};
    }
    void setName(const char* text, std::uint32_t length, const NameSite* site) {
        value_ = {ValueKind::Name, 0, text, length, site};
    }
    // Copies the bytes.
    void setText(const char* text, std::uint32_t length);
    // Takes any value; text is copied.
    void set(const ScriptValue& v);
    void assign(const Slot& other) {
        if (&other != this) set(other.value_);
    }

private:
    ScriptValue value_ = ScriptValue::flag(1);
    std::string own_;
};

} // namespace quillet::script
