// The clipboard interface (UTF-8 text with LF line ends) and an in-memory clipboard.
#pragma once

#include <optional>
#include <string>

namespace quillet {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // True when the clipboard offers text (used to enable menu items).
    virtual bool hasText() = 0;
    // The text, or nothing when the clipboard cannot be opened or holds no text.
    virtual std::optional<std::string> readText() = 0;
    // Replaces the clipboard's contents; false when the hand-over failed.
    virtual bool writeText(const std::string& utf8) = 0;
};

class MemoryClipboard : public Clipboard {
public:
    bool hasText() override { return text_.has_value(); }
    std::optional<std::string> readText() override { return text_; }
    bool writeText(const std::string& utf8) override;

    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    const std::optional<std::string>& text() const { return text_; }
    // Makes later writes fail (as a clipboard that refuses the data would).
    void failWrites(bool fail) { failWrites_ = fail; }

private:
    std::optional<std::string> text_;
    bool failWrites_ = false;
};

} // namespace quillet
