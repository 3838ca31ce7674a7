// The key event record the dispatcher reads (flags, scan code, character, virtual key) and its
// key classes.
#pragma once

#include <cstdint>

namespace quillet {

// Flags of a key event.
inline constexpr std::uint16_t KC_CHAR = 0x0001;
inline constexpr std::uint16_t KC_VIRTUALKEY = 0x0002;
inline constexpr std::uint16_t KC_SCANCODE = 0x0004;
inline constexpr std::uint16_t KC_SHIFT = 0x0008;
inline constexpr std::uint16_t KC_CTRL = 0x0010;
inline constexpr std::uint16_t KC_ALT = 0x0020;
inline constexpr std::uint16_t KC_KEYUP = 0x0040;

// Virtual key codes.
inline constexpr std::uint16_t VK_BACKSPACE = 0x05;
inline constexpr std::uint16_t VK_TAB = 0x06;
inline constexpr std::uint16_t VK_BACKTAB = 0x07;
inline constexpr std::uint16_t VK_NEWLINE = 0x08;
inline constexpr std::uint16_t VK_SHIFT = 0x09;
inline constexpr std::uint16_t VK_CTRL = 0x0A;
inline constexpr std::uint16_t VK_ALT = 0x0B;
inline constexpr std::uint16_t VK_ALTGRAF = 0x0C;
inline constexpr std::uint16_t VK_ESC = 0x0F;
inline constexpr std::uint16_t VK_SPACE = 0x10;
inline constexpr std::uint16_t VK_PAGEUP = 0x11;
inline constexpr std::uint16_t VK_PAGEDOWN = 0x12;
inline constexpr std::uint16_t VK_END = 0x13;
inline constexpr std::uint16_t VK_HOME = 0x14;
inline constexpr std::uint16_t VK_LEFT = 0x15;
inline constexpr std::uint16_t VK_UP = 0x16;
inline constexpr std::uint16_t VK_RIGHT = 0x17;
inline constexpr std::uint16_t VK_DOWN = 0x18;
inline constexpr std::uint16_t VK_INSERT = 0x1A;
inline constexpr std::uint16_t VK_DELETE = 0x1B;
inline constexpr std::uint16_t VK_ENTER = 0x1E;
inline constexpr std::uint16_t VK_F1 = 0x20;

// PC scan codes the dispatcher looks at.
inline constexpr std::uint8_t kScanDigitZero = 0x0B; // the "0" key of the top row
inline constexpr std::uint8_t kScanKeypadFive = 0x4C;

struct KeyEvent {
    std::uint16_t flags = 0;
    std::uint8_t repeat = 1;
    std::uint8_t scanCode = 0;
    // A Unicode code point. With KC_CHAR it is the character typed; without it (Ctrl and Alt
    // combinations) it names the key: its letter in lower case, its digit or its sign.
    std::uint32_t charCode = 0;
    std::uint16_t virtualKey = 0;
    bool altGraf = false; // AltGr is held
    // The character an Alt+numeric-keypad entry composed, delivered when Alt is let go.
    bool composed = false;

    bool has(std::uint16_t flag) const { return (flags & flag) != 0; }
};

enum class KeyClass {
    None,
    CtrlShiftAlt,
    CtrlAlt,
    CtrlShift,
    ShiftAlt,
    Alt,
    Ctrl,
    VirtualKey,
    Character,
};

// Sorts an event into its class; the first row that matches wins.
KeyClass classifyKey(const KeyEvent& event);

// The numeric keypad's scan codes (0x47-0x49, 0x4B-0x4D, 0x4F-0x53).
bool isKeypadScanCode(std::uint8_t scanCode);
// The digit a keypad key stands for, or -1 (the decimal point and the grey keys).
int keypadDigit(std::uint8_t scanCode);

} // namespace quillet
