// Result slots keep copies of their text.
#include "editor/script/script_value.h"

namespace quillet::script {

void Slot::setText(const char* text, std::uint32_t length) {
    if (length == 0)
        own_.clear();
    else if (text != own_.data() || length != own_.size())
        own_.assign(text, length); // the bytes may lie in own_ itself: assign copes
    value_ = {ValueKind::Text, 0, own_.data(), length, nullptr};
}

void Slot::set(const ScriptValue& v) {
    if (v.kind == ValueKind::Text)
        setText(v.text, v.length);
    else
        value_ = v;
}

} // namespace quillet::script
