// Byte strings as the engines keep them (UTF-8) turned into Qt's strings.
#pragma once

#include <QString>

#include <string_view>

namespace common {

inline QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace common
