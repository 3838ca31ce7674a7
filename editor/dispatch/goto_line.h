// Goto Line: moving a buffer's cursor to a line and column (the Goto Line dialog, option G and
// the edit link), and the dialog's field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

struct Editor;
struct Dispatcher;

// gotoLineColumn's results.
namespace goto_result {
inline constexpr std::uint32_t kDone = 0;
inline constexpr std::uint32_t kLineBeyondEnd = 17; // went to the last line
inline constexpr std::uint32_t kLineZero = 18;      // went to line 1
inline constexpr std::uint32_t kColumnClamped = 65; // went to the line's end
} // namespace goto_result

// The entry field's length limit (dialog 3100, field 3102).
inline constexpr std::size_t kGotoLineFieldLimit = 32;

// Puts buffer `index`'s cursor on `line` (1-based) at byte `column` of it and makes both
// visible; `wantedColumn` follows. Line 0 goes to line 1; a line beyond the text to its last
// line (the last line that holds text: the empty line after a final line end is not one); a
// column beyond the line to its end. Returns the last adjustment made, else kDone.
std::uint32_t gotoLineColumn(Editor& ed, int index, std::uint32_t line, std::uint32_t column);

// The dialog's field when it opens: what was entered last time (shown selected).
const std::string& gotoLineField(const Dispatcher& d);
// "~Ok": "line" or "line,column" (blanks allowed around the numbers) goes to that place in the
// current buffer and is remembered for next time. The result of gotoLineColumn, or nothing for
// text that is not such a position (the dialog stays open).
std::optional<std::uint32_t> acceptGotoLine(Dispatcher& d, const std::string& field);

} // namespace quillet
