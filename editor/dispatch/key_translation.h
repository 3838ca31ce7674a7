// Turns the window system's key presses and releases into key event records, composing the
// character of an Alt+numeric-keypad entry.
//
// The window passes each key event as it comes (key number, modifier bits, text, native scan
// code); the numbers are those of the Qt toolkit, listed below so this file needs no Qt.
#pragma once

#include "editor/dispatch/key_event.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

// Key numbers of the window system (Qt::Key).
namespace window_key {
inline constexpr int Space = 0x20;
inline constexpr int Escape = 0x01000000;
inline constexpr int Tab = 0x01000001;
inline constexpr int Backtab = 0x01000002;
inline constexpr int Backspace = 0x01000003;
inline constexpr int Return = 0x01000004;
inline constexpr int Enter = 0x01000005;
inline constexpr int Insert = 0x01000006;
inline constexpr int Delete = 0x01000007;
inline constexpr int Clear = 0x0100000b;
inline constexpr int Home = 0x01000010;
inline constexpr int End = 0x01000011;
inline constexpr int Left = 0x01000012;
inline constexpr int Up = 0x01000013;
inline constexpr int Right = 0x01000014;
inline constexpr int Down = 0x01000015;
inline constexpr int PageUp = 0x01000016;
inline constexpr int PageDown = 0x01000017;
inline constexpr int Shift = 0x01000020;
inline constexpr int Control = 0x01000021;
inline constexpr int Meta = 0x01000022;
inline constexpr int Alt = 0x01000023;
inline constexpr int CapsLock = 0x01000024;
inline constexpr int NumLock = 0x01000025;
inline constexpr int ScrollLock = 0x01000026;
inline constexpr int F1 = 0x01000030;
inline constexpr int F24 = 0x01000047;
inline constexpr int AltGr = 0x01001103;
} // namespace window_key

// Modifier bits of the window system (Qt::KeyboardModifier).
namespace window_modifier {
inline constexpr std::uint32_t Shift = 0x02000000;
inline constexpr std::uint32_t Control = 0x04000000;
inline constexpr std::uint32_t Alt = 0x08000000;
inline constexpr std::uint32_t Meta = 0x10000000;
inline constexpr std::uint32_t Keypad = 0x20000000;
inline constexpr std::uint32_t GroupSwitch = 0x40000000; // AltGr on some systems
} // namespace window_modifier

// One key event as the window system reports it.
struct KeyPress {
    int key = 0;                      // window_key number, or the key's character (e.g. 'A', '1')
    std::uint32_t modifiers = 0;      // window_modifier bits
    std::string text;                 // the text it types, UTF-8 (may be empty)
    std::uint32_t nativeScanCode = 0; // X11 key code; 0 when the system gives none
    bool release = false;
};

class KeyTranslator {
public:
    // The records for one key event, in order: usually one; none for a modifier key alone; the
    // composed character when Alt is let go after keypad digits; one per character of a text
    // that types several.
    std::vector<KeyEvent> translate(const KeyPress& press);

private:
    bool altGrHeld_ = false;
    bool composing_ = false;
    std::uint32_t composedValue_ = 0;
};

// The PC scan code of a key: the X11 key code - 8, or, without one, the scan code of a keypad or
// digit key worked out from the key itself (0 when unknown).
std::uint8_t pcScanCode(const KeyPress& press);

} // namespace quillet
