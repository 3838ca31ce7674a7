// Test texts for the find tests: '[' and ']' mark the highlighted block, '|' the cursor, and '?'
// in a pattern stands for the wildcard byte.
#pragma once

#include "editor/core/editor.h"
#include "editor/find/find_pattern.h"
#include "test_editor.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace find_testing {

using quillet::Offset;

// Loads line-form text into the edit buffer; '[' ... ']' becomes the highlighted block
// (anchor at '[') and '|' the cursor.
inline void loadMarked(editor_testing::TestEditor& t, std::string_view marked) {
    std::string plain;
    Offset offset = 0, lo = 0, hi = 0;
    bool block = false;
    for (char c : marked) {
        if (c == '[') {
            lo = offset;
            block = true;
        } else if (c == ']') {
            hi = offset;
        } else {
            plain.push_back(c);
            if (c != '|') offset += c == '\n' ? 2 : 1;
        }
    }
    t.load(plain);
    quillet::TextBuffer& b = t.ed.buf();
    b.selectionStart = lo;
    b.selectionEnd = hi;
    b.selectionActive = block ? 1 : 0;
}

// The current buffer in line form with the block and the cursor marked as loadMarked reads them.
inline std::string marked(const quillet::Editor& ed) {
    const quillet::TextBuffer& b = ed.buf();
    bool block = b.selectionActive != 0;
    Offset lo = std::min(b.selectionStart, b.selectionEnd);
    Offset hi = std::max(b.selectionStart, b.selectionEnd);
    std::string out;
    for (Offset i = 0; i < b.length; ++i) {
        if (block && i == hi) out += ']';
        if (i == b.cursor) out += '|';
        if (block && i == lo) out += '[';
        if (i + 1 == b.length) break;
        if (b.text[i] == quillet::kCr && b.text[i + 1] == quillet::kLf) continue;
        out += b.text[i];
    }
    return out;
}

// A pattern with '?' written for the wildcard byte.
inline std::string pattern(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '?', quillet::kFindWildcard);
    return out;
}

} // namespace find_testing
