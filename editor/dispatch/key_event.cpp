// Key classes of the key event record and the numeric keypad's scan codes.
#include "editor/dispatch/key_event.h"

namespace quillet {

namespace {

constexpr std::uint16_t kTyped = KC_CHAR | KC_VIRTUALKEY | KC_KEYUP;
constexpr std::uint16_t kModifiers = KC_SHIFT | KC_CTRL | KC_ALT;

// Nothing typed or released, and exactly the modifiers `held` down.
bool onlyModifiers(const KeyEvent& e, std::uint16_t held) {
    return (e.flags & kTyped) == 0 && (e.flags & kModifiers) == held;
}

bool isNavigationKey(std::uint16_t vk) {
    return (vk >= VK_PAGEUP && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
}

} // namespace

KeyClass classifyKey(const KeyEvent& e) {
    if (onlyModifiers(e, KC_SHIFT | KC_CTRL | KC_ALT)) return KeyClass::CtrlShiftAlt;
    if (onlyModifiers(e, KC_CTRL | KC_ALT)) return KeyClass::CtrlAlt;
    if (onlyModifiers(e, KC_SHIFT | KC_CTRL)) return KeyClass::CtrlShift;
    if (onlyModifiers(e, KC_SHIFT | KC_ALT)) return KeyClass::ShiftAlt;
    if (e.has(KC_SCANCODE) && e.scanCode != kScanKeypadFive && onlyModifiers(e, KC_ALT))
        return KeyClass::Alt;
    if (onlyModifiers(e, KC_CTRL)) return KeyClass::Ctrl;
    if (e.has(KC_VIRTUALKEY) && !e.has(KC_KEYUP)) {
        if (e.virtualKey == VK_SPACE && e.has(KC_CHAR)) return KeyClass::Character;
        if (!isNavigationKey(e.virtualKey)) return KeyClass::VirtualKey;
        // Keypad keys giving a digit (NumLock) are typed unless Shift asks for the movement;
        // with AltGr held they never move.
        if (e.has(KC_CHAR) && !e.has(KC_SHIFT)) return KeyClass::Character;
        if (!e.altGraf) return KeyClass::VirtualKey;
        return e.has(KC_CHAR) ? KeyClass::Character : KeyClass::None;
    }
    if (e.has(KC_CHAR) && !e.has(KC_KEYUP)) return KeyClass::Character;
    return KeyClass::None;
}

bool isKeypadScanCode(std::uint8_t s) {
    return (s >= 0x47 && s <= 0x49) || (s >= 0x4B && s <= 0x4D) || (s >= 0x4F && s <= 0x53);
}

int keypadDigit(std::uint8_t s) {
    switch (s) {
    case 0x47:
        return 7;
    case 0x48:
        return 8;
    case 0x49:
        return 9;
    case 0x4B:
        return 4;
    case 0x4C:
        return 5;
    case 0x4D:
        return 6;
    case 0x4F:
        return 1;
    case 0x50:
        return 2;
    case 0x51:
        return 3;
    case 0x52:
        return 0;
    default:
        return -1;
    }
}

} // namespace quillet
