// Goto Line: the move to a line and column, and the dialog's field.
#include "editor/dispatch/goto_line.h"

#include "editor/core/cursor_measures.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/dispatch/commands_context.h"
#include "editor/settings/command_line.h"

#include <algorithm>

namespace quillet {

namespace {

// The last line that holds text: the line after the last line end counts only when the text
// does not end with one (a file without a final line end keeps its last line reachable). The
// byte before the EOF character tells which, without walking the text.
std::uint32_t lastTextLine(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    if (b.length >= 2 && b.text.byteAt(b.length - 2) != kLf) return b.lineCount + 1;
    return std::max<std::uint32_t>(b.lineCount, 1);
}

} // namespace

std::uint32_t gotoLineColumn(Editor& ed, int index, std::uint32_t line, std::uint32_t column) {
    EditorLock::Guard guard(ed.lock);
    const int shown = ed.current;
    ed.current = index;
    TextBuffer& b = ed.buf();
    std::uint32_t result = goto_result::kDone;
    if (b.length > 0) {
        if (line == 0) {
            line = 1;
            result = goto_result::kLineZero;
        }
        std::uint32_t last = lastTextLine(ed);
        if (line > last) {
            line = last;
            result = goto_result::kLineBeyondEnd;
        }
        Offset start = offsetOfLine(ed, line);
        moveCursorTo(ed, start);
        std::uint32_t clamped = clampColumn(ed, column);
        if (clamped < column) result = goto_result::kColumnClamped;
        moveCursorTo(ed, start + clamped);
        b.wantedColumn = b.column;
        ensureLineVisible(ed, b.cursorLine);
        ensureCursorColumnVisible(ed);
    }
    ed.current = shown;
    // The slider shows the buffer on screen.
    if (shown != index) updateScrollPosition(ed);
    return result;
}

const std::string& gotoLineField(const Dispatcher& d) {
    return d.gotoLineText;
}

std::optional<std::uint32_t> acceptGotoLine(Dispatcher& d, const std::string& field) {
    // Blanks around the numbers are allowed; blanks inside one are not.
    std::string compact;
    bool pendingBlank = false;
    for (char c : field.substr(0, kGotoLineFieldLimit)) {
        if (c == ' ' || c == '\t') {
            pendingBlank = !compact.empty() && compact.back() != ',';
            continue;
        }
        if (pendingBlank && c != ',') compact.push_back(' ');
        pendingBlank = false;
        compact.push_back(c);
    }
    std::optional<LinePosition> position = parseLinePosition(compact);
    if (!position) return std::nullopt;
    d.gotoLineText = field.substr(0, kGotoLineFieldLimit);
    std::uint32_t result = gotoLineColumn(d.ed, d.ed.current, position->line, position->column);
    d.win().requestRepaint();
    return result;
}

} // namespace quillet
