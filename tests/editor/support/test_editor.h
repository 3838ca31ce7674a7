// A small test editor (recording window, memory clipboard) and text helpers; '|' marks the cursor.
// Texts are written in line form ("ab\ncd").
#pragma once

#include "editor/core/clipboard.h"
#include "editor/core/editor.h"
#include "recording_ui.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace editor_testing {

inline constexpr std::size_t kTestRegionSize = 1 << 20;

struct TestEditor {
    explicit TestEditor(std::size_t regionSize = kTestRegionSize);

    // Replaces buffer `index` with `text` (each LF becomes CR LF, a '|' places the cursor) in
    // the given encoding, as a load would leave it.
    void load(std::string_view text, int index = quillet::kEditBuffer,
              quillet::TextEncoding encoding = quillet::TextEncoding::Utf8);
    // The current buffer in line form with '|' at the cursor (CR LF shown as LF, the EOF
    // character left out).
    std::string shown() const;
    // The current buffer's bytes before the EOF character, exactly.
    std::string bytes() const;
    // The invariant the current buffer breaks, or "" (also checks the edit buffer).
    std::string broken() const;

    quillet::Editor ed;
    RecordingUi ui;
    quillet::MemoryClipboard clipboard;
};

// A buffer in line form with '|' at the cursor and '[' ']' around an active block (CR LF shown
// as LF, the EOF character left out).
std::string markedText(const quillet::TextBuffer& b);

// Highlights [from, to) of the current buffer as a mouse drag would.
void highlight(quillet::Editor& ed, quillet::Offset from, quillet::Offset to);

// The whole state of buffer `index` as one string, so a state is one comparison.
std::string dump(const quillet::Editor& ed, int index);
// Bytes made readable: CR, LF, TAB, EOF and other control or non-ASCII bytes escaped.
std::string escaped(std::string_view bytes);

} // namespace editor_testing
