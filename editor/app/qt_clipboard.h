// The engine's clipboard on the desktop clipboard (UTF-8 text with LF line ends).
#pragma once

#include "editor/core/clipboard.h"

namespace quillet::app {

// Used on the GUI thread only (the engine's clipboard work runs there).
class QtClipboard : public Clipboard {
public:
    bool hasText() override;
    std::optional<std::string> readText() override;
    bool writeText(const std::string& utf8) override;
};

} // namespace quillet::app
