// Columns of compiler messages in the GNU form count display cells: a TAB reaches the next
// multiple of 8, and a character takes the cells it shows in (2 for wide East Asian characters,
// none for combining marks). The editor places its cursor by bytes, so such a column is turned
// into the byte column of the reported line, read from the file the message names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace anvbuild {

inline constexpr std::uint32_t kTabStop = 8;

// The display cells a code point takes: 0, 1 or 2.
int cellWidth(char32_t c);

// The byte column (from 0) of display column `cells` (from 0) on `line`. A column inside a wide
// character or a TAB gives that character's first byte; one beyond the line's end keeps its
// distance past the last byte, so a line of plain ASCII without TABs maps every column onto
// itself. A byte that starts no well-formed UTF-8 character counts one cell.
std::uint32_t byteColumn(std::string_view line, std::uint32_t cells);

// Line `number` (from 1) of the regular file at `path`, without its line end; nothing when the
// file cannot be read or is shorter. A FIFO or device is never opened for reading.
std::optional<std::string> readFileLine(const std::string& path, std::uint32_t number);

} // namespace anvbuild
