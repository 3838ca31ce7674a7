// Key words turned into the key presses the window system would report.
#include "key_words.h"

#include <map>
#include <stdexcept>
#include <string>

namespace editor_testing {

using namespace quillet;
namespace wk = window_key;
namespace wm = window_modifier;

// Reads an optional "~" for a release, then any number of one-letter modifier prefixes
// ("C-S-Right" gives Control and Shift), then a named key, a keypad digit or a single character.
KeyPress keyPress(std::string_view word) {
    KeyPress p;
    if (word.starts_with("~")) {
        p.release = true;
        word.remove_prefix(1);
    }
    // The size test keeps at least one character after a prefix, so "C-a" strips to "a".
    while (word.size() > 2 && word[1] == '-') {
        switch (word[0]) {
        case 'C':
            p.modifiers |= wm::Control;
            break;
        case 'S':
            p.modifiers |= wm::Shift;
            break;
        case 'A':
            p.modifiers |= wm::Alt;
            break;
        case 'G':
            p.modifiers |= wm::GroupSwitch;
            break;
        default:
            throw std::invalid_argument(std::string(word));
        }
        word.remove_prefix(2);
    }
    static const std::map<std::string_view, std::pair<int, std::string>> named = {
        {"Left", {wk::Left, ""}},
        {"Right", {wk::Right, ""}},
        {"Up", {wk::Up, ""}},
        {"Down", {wk::Down, ""}},
        {"Home", {wk::Home, ""}},
        {"End", {wk::End, ""}},
        {"PgUp", {wk::PageUp, ""}},
        {"PgDn", {wk::PageDown, ""}},
        {"Ins", {wk::Insert, ""}},
        {"Del", {wk::Delete, "\x7f"}},
        {"Bksp", {wk::Backspace, "\b"}},
        {"Tab", {wk::Tab, "\t"}},
        {"BackTab", {wk::Backtab, ""}},
        {"Enter", {wk::Return, "\r"}},
        {"KpEnter", {wk::Enter, "\r"}},
        {"Esc", {wk::Escape, "\x1b"}},
        {"Space", {wk::Space, " "}},
        {"Alt", {wk::Alt, ""}},
        {"F1", {wk::F1, ""}},
    };
    if (auto it = named.find(word); it != named.end()) {
        p.key = it->second.first;
        // Control or Alt takes the text away from a named key while Shift and AltGr keep it:
        // "S-Tab" reports "\t", "C-Enter" reports none.
        if (!(p.modifiers & (wm::Control | wm::Alt))) p.text = it->second.second;
        return p;
    }
    // Only "KP" with one more character gets here; "KpEnter" was found in the named map, and a
    // non-digit makes scan.at throw std::out_of_range.
    if (word.starts_with("KP") && word.size() == 3) {
        // A keypad digit with NumLock on, as an X11 keyboard reports it.
        static const std::map<char, std::uint32_t> scan = {
            {'7', 0x47}, {'8', 0x48}, {'9', 0x49}, {'4', 0x4B}, {'5', 0x4C},
            {'6', 0x4D}, {'1', 0x4F}, {'2', 0x50}, {'3', 0x51}, {'0', 0x52}};
        // The key is the digit character itself; "KP1" gets the scan code 0x4F + 8 = 0x57.
        p.key = word[2];
        p.modifiers |= wm::Keypad;
        p.nativeScanCode = scan.at(word[2]) + 8;
        p.text = std::string(1, word[2]);
        return p;
    }
    // One character: its key is the upper-case letter, its text the character (control
    // characters with Ctrl, as the window system gives them).
    std::string text(word);
    // `c` is 0 for a longer word, so only a lone character gets the upper-case key, a scan code or
    // a control character; an unnamed "ab" keeps the key 'a' and the text "ab".
    char c = word.size() == 1 ? word[0] : 0;
    p.key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(word[0]);
    // Digits '1' to '9' get 2 to 10 and '0' gets 0x0B, each plus 8 as for the keypad: "5" gives
    // 14.
    if (c >= '0' && c <= '9') p.nativeScanCode = (c == '0' ? 0x0B : c - '1' + 2) + 8;
    // Ctrl with a lower-case letter reports its control character ("C-f" gives 0x06); other
    // characters keep their plain text.
    if ((p.modifiers & wm::Control) && c >= 'a' && c <= 'z')
        p.text = std::string(1, static_cast<char>(c - 'a' + 1));
    else
        p.text = text;
    return p;
}

// Splits at single blanks, so runs of blanks yield empty words, which are skipped; presses are
// delivered left to right.
void forEachKeyPress(std::string_view words, const std::function<void(const KeyPress&)>& press) {
    while (!words.empty()) {
        std::size_t blank = words.find(' ');
        std::string_view word = words.substr(0, blank);
        // The last word has no blank after it, so the remaining words become empty and the loop
        // ends.
        words = blank == std::string_view::npos ? std::string_view{} : words.substr(blank + 1);
        if (word.empty()) continue;
        press(keyPress(word));
    }
}

} // namespace editor_testing
