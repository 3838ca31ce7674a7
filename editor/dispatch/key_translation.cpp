// Key events of the window system as key event records, with Alt+keypad composition.
#include "editor/dispatch/key_translation.h"

#include "editor/core/text_encoding.h"
#include "platform/utf8.h"

namespace quillet {

namespace {

namespace wk = window_key;
namespace wm = window_modifier;

// X11 key codes are the PC scan codes plus 8.
constexpr std::uint32_t kX11KeyCodeOffset = 8;

// Modifier keys give no record of their own. translate only updates the AltGr and Alt-composition
// state from them and then returns.
bool isModifierKey(int key) {
    return key == wk::Shift || key == wk::Control || key == wk::Meta || key == wk::Alt ||
           key == wk::AltGr || key == wk::CapsLock || key == wk::NumLock || key == wk::ScrollLock;
}

// Maps the window system's key number to the dispatcher's virtual key, or 0 for keys that have
// none, such as letters, digits and punctuation. F1 to F24 are consecutive numbers on both sides,
// so F5 gives VK_F1 + 4.
std::uint16_t virtualKeyOf(int key) {
    switch (key) {
    case wk::Escape:
        return VK_ESC;
    case wk::Tab:
        return VK_TAB;
    case wk::Backtab:
        return VK_BACKTAB;
    case wk::Backspace:
        return VK_BACKSPACE;
    case wk::Return:
        return VK_NEWLINE;
    case wk::Enter:
        return VK_ENTER;
    case wk::Insert:
        return VK_INSERT;
    case wk::Delete:
        return VK_DELETE;
    case wk::Home:
        return VK_HOME;
    case wk::End:
        return VK_END;
    case wk::Left:
        return VK_LEFT;
    case wk::Up:
        return VK_UP;
    case wk::Right:
        return VK_RIGHT;
    case wk::Down:
        return VK_DOWN;
    case wk::PageUp:
        return VK_PAGEUP;
    case wk::PageDown:
        return VK_PAGEDOWN;
    case wk::Space:
        return VK_SPACE;
    default:
        break;
    }
    if (key >= wk::F1 && key <= wk::F24) return static_cast<std::uint16_t>(VK_F1 + (key - wk::F1));
    return 0;
}

// The movement a keypad key stands for when NumLock is off.
std::uint16_t keypadVirtualKey(std::uint8_t scanCode) {
    // The keypad's middle key (scan code 0x4C, from '5' or Clear) is not listed, so it yields 0
    // and its record carries no virtual key.
    switch (scanCode) {
    case 0x47:
        return VK_HOME;
    case 0x48:
        return VK_UP;
    case 0x49:
        return VK_PAGEUP;
    case 0x4B:
        return VK_LEFT;
    case 0x4D:
        return VK_RIGHT;
    case 0x4F:
        return VK_END;
    case 0x50:
        return VK_DOWN;
    case 0x51:
        return VK_PAGEDOWN;
    case 0x52:
        return VK_INSERT;
    case 0x53:
        return VK_DELETE;
    default:
        return 0;
    }
}

// The keypad key's scan code from its key number (digits with NumLock, movements without).
std::uint8_t keypadScanCode(int key) {
    // A keypad key arrives either as its digit or as its movement key, and both forms map to the
    // same scan code. '.', ',' and Delete all give 0x53.
    switch (key) {
    case '7':
    case wk::Home:
        return 0x47;
    case '8':
    case wk::Up:
        return 0x48;
    case '9':
    case wk::PageUp:
        return 0x49;
    case '4':
    case wk::Left:
        return 0x4B;
    case '5':
    case wk::Clear:
        return 0x4C;
    case '6':
    case wk::Right:
        return 0x4D;
    case '1':
    case wk::End:
        return 0x4F;
    case '2':
    case wk::Down:
        return 0x50;
    case '3':
    case wk::PageDown:
        return 0x51;
    case '0':
    case wk::Insert:
        return 0x52;
    case '.':
    case ',':
    case wk::Delete:
        return 0x53;
    default:
        return 0;
    }
}

// Decodes the UTF-8 text one sequence at a time into code points, so a text of several characters
// becomes one entry per character.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const int length = platform::utf8SequenceLength(text.data() + i, text.size() - i);
        if (length <= 0) {
            ++i; // not UTF-8: the window system never sends such text
            continue;
        }
        out.push_back(platform::decodeUtf8(text.data() + i, length));
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// The key's own character, naming a key that types nothing (letters in lower case).
std::uint32_t keyName(int key) {
    // Only printable ASCII names a key: control characters, DEL and the window system's own key
    // numbers (0x01000000 and up) give 0. 'F' gives 'f', matching the lower-case characters of the
    // key map rows.
    if (key < 0x20 || key >= 0x7F) return 0;
    return key >= 'A' && key <= 'Z' ? std::uint32_t(key + ('a' - 'A')) : std::uint32_t(key);
}

// Excludes C0 controls, DEL and the C1 range 0x80 to 0x9F. A key whose text is a control character
// therefore takes the keyName path instead of typing.
bool isPrintable(char32_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
}

} // namespace

// The native code is used when it lies in 8..263; for example, X11 code 38 gives 30. Without one,
// a keypad key is worked out from its key number and a top-row digit from its character ('1' gives
// 2, '9' gives 10). Anything else gives 0.
std::uint8_t pcScanCode(const KeyPress& press) {
    if (press.nativeScanCode >= kX11KeyCodeOffset &&
        press.nativeScanCode - kX11KeyCodeOffset <= 0xFF)
        return static_cast<std::uint8_t>(press.nativeScanCode - kX11KeyCodeOffset);
    if (press.modifiers & wm::Keypad) return keypadScanCode(press.key);
    if (press.key >= '1' && press.key <= '9') return static_cast<std::uint8_t>(press.key - '1' + 2);
    if (press.key == '0') return kScanDigitZero;
    return 0;
}

std::vector<KeyEvent> KeyTranslator::translate(const KeyPress& press) {
    std::vector<KeyEvent> out;
    // AltGr is tracked before the modifier check below returns, since AltGr presses and releases
    // produce no record themselves.
    if (press.key == wk::AltGr) altGrHeld_ = !press.release;
    // Pressing Alt starts a fresh composition. Releasing it after keypad digits emits the composed
    // character first, and the release itself then yields no further record because Alt is a
    // modifier key.
    if (press.key == wk::Alt) {
        if (!press.release) {
            composing_ = false;
            composedValue_ = 0;
        } else if (composing_) {
            // Letting Alt go delivers the composed character, read in code page 850 as typed
            // on the PC keyboard (Alt+130 is e acute).
            KeyEvent composed;
            composed.flags = KC_CHAR;
            composed.composed = true;
            composed.charCode = cp850ToUnicode(static_cast<unsigned char>(composedValue_));
            out.push_back(composed);
            composing_ = false;
            composedValue_ = 0;
        }
    }
    if (isModifierKey(press.key)) return out;

    KeyEvent e;
    e.scanCode = pcScanCode(press);
    e.flags = KC_SCANCODE;
    bool shift = press.modifiers & wm::Shift, ctrl = press.modifiers & wm::Control,
         alt = press.modifiers & wm::Alt;
    if (shift) e.flags |= KC_SHIFT;
    if (ctrl) e.flags |= KC_CTRL;
    if (alt) e.flags |= KC_ALT;
    e.altGraf = altGrHeld_ || (press.modifiers & wm::GroupSwitch);
    // A release records the key's name and virtual key with KC_KEYUP but never a typed character,
    // so a release never types.
    if (press.release) {
        e.flags |= KC_KEYUP;
        e.charCode = keyName(press.key);
        e.virtualKey = virtualKeyOf(press.key);
        if (e.virtualKey) e.flags |= KC_VIRTUALKEY;
        out.push_back(e);
        return out;
    }

    // Alt with keypad keys and neither Ctrl nor Shift is composition. Each digit extends the
    // value, which wraps at 256: Alt, 1, 3, 0 builds 1, 13, 130, and 3, 0, 0 ends at 300 % 256 =
    // 44. The record keeps the scan code and modifier flags but gets no character or virtual key.
    bool keypad = (press.modifiers & wm::Keypad) && isKeypadScanCode(e.scanCode);
    if (alt && !ctrl && !shift && keypad) {
        int digit = keypadDigit(e.scanCode);
        if (digit >= 0) {
            composing_ = true;
            composedValue_ = (composedValue_ * 10 + static_cast<std::uint32_t>(digit)) % 256;
        }
        out.push_back(e); // the dispatcher notes the keypad entry
        return out;
    }

    e.virtualKey = virtualKeyOf(press.key);
    // A keypad key reported by its character (key number below 0x100) takes the movement of its
    // scan code instead. The keypad's 7 therefore carries VK_HOME whether it came as '7' or as
    // Home.
    if (keypad && press.key < 0x100) e.virtualKey = keypadVirtualKey(e.scanCode);
    if (e.virtualKey) e.flags |= KC_VIRTUALKEY;

    std::vector<char32_t> typed = codePoints(press.text);
    // Ctrl and Alt combinations type nothing; AltGr (also reported as Ctrl+Alt) types.
    bool types = (!ctrl && !alt) || (ctrl && alt) || e.altGraf;
    // Text is typed only when its first code point is printable. Each code point becomes its own
    // KC_CHAR record copied from the key's record, and only the first keeps KC_VIRTUALKEY, so the
    // key's virtual-key meaning is delivered once.
    if (types && !typed.empty() && isPrintable(typed.front())) {
        for (std::size_t i = 0; i < typed.size(); ++i) {
            KeyEvent c = e;
            c.flags |= KC_CHAR;
            c.charCode = typed[i];
            if (i > 0) c.flags &= static_cast<std::uint16_t>(~KC_VIRTUALKEY);
            out.push_back(c);
        }
        return out;
    }
    // A key that types nothing carries its own name instead, so Ctrl+F arrives as 'f' with KC_CTRL
    // for matching against the key map.
    e.charCode = keyName(press.key);
    out.push_back(e);
    return out;
}

} // namespace quillet
