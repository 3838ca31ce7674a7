// The in-memory clipboard used where no desktop clipboard exists (tests, batch runs).
#include "editor/core/clipboard.h"

namespace quillet {

bool MemoryClipboard::writeText(const std::string& utf8) {
    if (failWrites_) return false;
    text_ = utf8;
    return true;
}

} // namespace quillet
