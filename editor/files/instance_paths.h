// How names that come from outside the editor (the command line, the link partner, scripts) are
// classified and made absolute: the Linux path rules of the platform layer, under the names the
// editor's callers use.
#pragma once

#include "platform/paths.h"

#include <string>
#include <string_view>

namespace quillet {

// 0 not usable, 1 absolute, 2 relative with a folder part or a leading ".", 3 a plain name.
inline int classifyPath(std::string_view name) {
    return platform::classifyPath(name);
}

// `name` made absolute against the folder `base` (empty when the name is not usable).
inline std::string resolvePath(std::string_view base, std::string_view name) {
    return platform::resolvePath(base, name);
}

} // namespace quillet
