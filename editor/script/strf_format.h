// Formatted text for strf: the format is read by this code alone, never by the C library.
//
// Conversions d, i, u, x, X, o and c take integers (a string gives its first byte's code); s
// takes a string (an integer is written in decimal). Flags (- + blank # 0), a width and a
// precision (digits or *) and the length letters h, l, L, q, j, z, t are read as usual; "%%" is
// a percent sign; "%n", unknown conversions and a conversion cut off by the end of the format
// are copied as written. Conversions beyond the values given take 0 or an empty string. The
// result has any length up to `limit` bytes; a longer one (a width or precision beyond it, or
// too many texts) is not made: its length is known before anything is built, and the text is
// built at its own size. `stopped` is asked during long fills; when it answers true the text is
// not made either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillet::script {

struct FormatValue {
    bool isString = false;
    std::int32_t number = 0;
    std::string_view text;
};

std::optional<std::string> formatText(std::string_view format,
                                      std::span<const FormatValue> values,
                                      std::size_t limit = std::numeric_limits<std::size_t>::max(),
                                      const std::function<bool()>& stopped = {});

} // namespace quillet::script
