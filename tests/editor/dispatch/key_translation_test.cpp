// Key events of the window system as key event records: flags, scan codes, characters, the
// Alt+keypad composition, and the key classes the dispatcher sorts them into.
#include "editor/dispatch/key_translation.h"

#include <QtCore/qnamespace.h>

#include <gtest/gtest.h>

namespace {

using namespace quillet;
namespace wk = window_key;
namespace wm = window_modifier;

// The numbers this file copies from the window system are its own.
static_assert(wk::Escape == Qt::Key_Escape && wk::Tab == Qt::Key_Tab &&
              wk::Backtab == Qt::Key_Backtab && wk::Backspace == Qt::Key_Backspace &&
              wk::Return == Qt::Key_Return && wk::Enter == Qt::Key_Enter &&
              wk::Insert == Qt::Key_Insert && wk::Delete == Qt::Key_Delete &&
              wk::Clear == Qt::Key_Clear && wk::Home == Qt::Key_Home && wk::End == Qt::Key_End &&
              wk::Left == Qt::Key_Left && wk::Up == Qt::Key_Up && wk::Right == Qt::Key_Right &&
              wk::Down == Qt::Key_Down && wk::PageUp == Qt::Key_PageUp &&
              wk::PageDown == Qt::Key_PageDown && wk::Shift == Qt::Key_Shift &&
              wk::Control == Qt::Key_Control && wk::Meta == Qt::Key_Meta &&
              wk::Alt == Qt::Key_Alt && wk::CapsLock == Qt::Key_CapsLock &&
              wk::NumLock == Qt::Key_NumLock && wk::ScrollLock == Qt::Key_ScrollLock &&
              wk::F1 == Qt::Key_F1 && wk::F24 == Qt::Key_F24 && wk::AltGr == Qt::Key_AltGr &&
              wk::Space == Qt::Key_Space);
// Both asserts tie the window_key and window_modifier values to Qt's own, so a KeyPress built from
// wk and wm constants below means the same key as a real Qt event would.
static_assert(wm::Shift == Qt::ShiftModifier && wm::Control == Qt::ControlModifier &&
              wm::Alt == Qt::AltModifier && wm::Meta == Qt::MetaModifier &&
              wm::Keypad == Qt::KeypadModifier && wm::GroupSwitch == Qt::GroupSwitchModifier);

// Returns the single record a translation should give. On an empty result it records a failure and
// hands back a default KeyEvent, so the checks that follow fail instead of reading past the end.
// With two or more records it fails and keeps the first.
KeyEvent only(const std::vector<KeyEvent>& events) {
    EXPECT_EQ(events.size(), 1u);
    return events.empty() ? KeyEvent{} : events.front();
}

// One row per key: the KeyPress fed in, then the flags, character, virtual key, scan code and
// class the resulting record must have.
struct TranslateCase {
    const char* name;
    KeyPress press;
    std::uint16_t flags;
    std::uint32_t charCode;
    std::uint16_t virtualKey;
    std::uint8_t scanCode;
    KeyClass keyClass;
};

// Scan codes expected are the native codes less eight: 38 gives 30, 113 gives 105 for Left, 65
// gives 57 for Space, and 19 gives 0x0B for the digit row's 0. A native code of 0 gives scan code
// 0, except on the keypad, where 7 still reports 0x47.
TEST(KeyTranslation, KeysBecomeRecordsOfTheirClass) {
    // Ctrl turns control text back into the lowercase letter and drops KC_CHAR, while Ctrl+Alt
    // with printable text keeps KC_CHAR and classes as a character. Space carries both a character
    // and VK_SPACE; with Ctrl it loses KC_CHAR and classes as a virtual key.
    const TranslateCase cases[] = {
        {"a", {'A', 0, "a", 38 + 0}, KC_CHAR | KC_SCANCODE, 'a', 0, 30, KeyClass::Character},
        {"Shift+A",
         {'A', wm::Shift, "A", 0},
         KC_CHAR | KC_SCANCODE | KC_SHIFT,
         'A',
         0,
         0,
         KeyClass::Character},
        {"Ctrl+A", {'A', wm::Control, "\x01", 0}, KC_SCANCODE | KC_CTRL, 'a', 0, 0, KeyClass::Ctrl},
        {"Ctrl+Shift+A",
         {'A', wm::Control | wm::Shift, "\x01", 0},
         KC_SCANCODE | KC_CTRL | KC_SHIFT,
         'a',
         0,
         0,
         KeyClass::CtrlShift},
        {"Alt+X", {'X', wm::Alt, "x", 0}, KC_SCANCODE | KC_ALT, 'x', 0, 0, KeyClass::Alt},
        {"Alt+0", {'0', wm::Alt, "0", 19}, KC_SCANCODE | KC_ALT, '0', 0, 0x0B, KeyClass::Alt},
        {"Shift+Alt+0",
         {')', wm::Alt | wm::Shift, ")", 19},
         KC_SCANCODE | KC_ALT | KC_SHIFT,
         ')',
         0,
         0x0B,
         KeyClass::ShiftAlt},
        {"Ctrl+Alt+X",
         {'X', wm::Control | wm::Alt, "\x18", 0},
         KC_SCANCODE | KC_CTRL | KC_ALT,
         'x',
         0,
         0,
         KeyClass::CtrlAlt},
        {"AltGr as Ctrl+Alt",
         {'@', wm::Control | wm::Alt, "@", 0},
         KC_CHAR | KC_SCANCODE | KC_CTRL | KC_ALT,
         '@',
         0,
         0,
         KeyClass::Character},
        {"Left",
         {wk::Left, 0, "", 113},
         KC_VIRTUALKEY | KC_SCANCODE,
         0,
         VK_LEFT,
         105,
         KeyClass::VirtualKey},
        {"Ctrl+Backspace",
         {wk::Backspace, wm::Control, "\x7f", 0},
         KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL,
         0,
         VK_BACKSPACE,
         0,
         KeyClass::VirtualKey},
        {"Ctrl+Space",
         {wk::Space, wm::Control, " ", 65},
         KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL,
         ' ',
         VK_SPACE,
         57,
         KeyClass::VirtualKey},
        {"Space",
         {wk::Space, 0, " ", 65},
         KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE,
         ' ',
         VK_SPACE,
         57,
         KeyClass::Character},
        {"Return",
         {wk::Return, 0, "\r", 0},
         KC_VIRTUALKEY | KC_SCANCODE,
         0,
         VK_NEWLINE,
         0,
         KeyClass::VirtualKey},
        {"keypad 7, NumLock on",
         {'7', wm::Keypad, "7", 0x47 + 8},
         KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE,
         '7',
         VK_HOME,
         0x47,
         KeyClass::Character},
        {"keypad 7, Shift",
         {wk::Home, wm::Keypad | wm::Shift, "", 0x47 + 8},
         KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT,
         0,
         VK_HOME,
         0x47,
         KeyClass::VirtualKey},
        {"keypad 7 without a native code",
         {'7', wm::Keypad, "7", 0},
         KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE,
         '7',
         VK_HOME,
         0x47,
         KeyClass::Character},
        {"F1", {wk::F1, 0, "", 0}, KC_VIRTUALKEY | KC_SCANCODE, 0, VK_F1, 0, KeyClass::VirtualKey},
        {"release of a",
         {'A', 0, "a", 38, true},
         KC_SCANCODE | KC_KEYUP,
         'a',
         0,
         30,
         KeyClass::None},
    };
    for (const TranslateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh translator per row keeps any Alt composition begun by one row out of the next.
        KeyTranslator translator;
        KeyEvent e = only(translator.translate(c.press));
        EXPECT_EQ(e.flags, c.flags);
        EXPECT_EQ(e.charCode, c.charCode);
        EXPECT_EQ(e.virtualKey, c.virtualKey);
        EXPECT_EQ(e.scanCode, c.scanCode);
        // The class comes from classifyKey on the finished record, not from the translator, so
        // each row checks both stages.
        EXPECT_EQ(classifyKey(e), c.keyClass);
    }
}

TEST(KeyTranslation, AltKeypadDigitsComposeOneCharacterWhenAltIsLetGo) {
    KeyTranslator translator;
    // Pressing Alt alone yields no record; it only starts the composition.
    EXPECT_TRUE(translator.translate({wk::Alt, wm::Alt, "", 64}).empty());
    for (char digit : {'1', '3', '0'}) {
        // These are the scan codes of keypad 1, 3 and 0, and each press passes the native code,
        // which is scan code plus eight.
        std::uint32_t scan = digit == '1' ? 0x4F : digit == '3' ? 0x51 : 0x52;
        KeyEvent e = only(translator.translate({digit, wm::Alt | wm::Keypad, "", scan + 8}));
        // While Alt is held the keypad digits come out without KC_CHAR, so no digit is typed; the
        // translator only collects them.
        EXPECT_FALSE(e.has(KC_CHAR));
        EXPECT_TRUE(isKeypadScanCode(e.scanCode));
    }
    // Releasing a digit is only a release.
    EXPECT_TRUE(
        only(translator.translate({'0', wm::Alt | wm::Keypad, "", 0x52 + 8, true})).has(KC_KEYUP));
    // Only the release of Alt ends the composition. The digits 1, 3, 0 give the value 130,
    // delivered as one record flagged KC_CHAR alone and marked composed.
    KeyEvent composed = only(translator.translate({wk::Alt, 0, "", 64, true}));
    EXPECT_EQ(composed.flags, KC_CHAR);
    EXPECT_TRUE(composed.composed);
    EXPECT_EQ(composed.charCode, 0xE9u); // byte 130 of code page 850
    // Letting Alt go again composes nothing more.
    EXPECT_TRUE(translator.translate({wk::Alt, 0, "", 64, true}).empty());

    // Values above 255 wrap as the PC keyboard's do.
    translator.translate({wk::Alt, wm::Alt, "", 64});
    // These presses pass native code 0, yet the digits still count toward the value.
    for (char digit : {'2', '6', '5'})
        translator.translate({digit, wm::Alt | wm::Keypad, "", 0});
    // The digits 2, 6, 5 make 265, and 265 minus 256 leaves 9.
    EXPECT_EQ(only(translator.translate({wk::Alt, 0, "", 64, true})).charCode, 9u);
}

TEST(KeyTranslation, TextOfSeveralCharactersGivesOneRecordEach) {
    KeyTranslator translator;
    // The adjacent literals join into one text: a two-byte UTF-8 sequence followed by 'e'. The
    // records follow the text's characters in order, one each, whatever the key code says.
    std::vector<KeyEvent> events = translator.translate({'E', 0,
                                                         "\xC2\xB4"
                                                         "e",
                                                         0});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].charCode, 0xB4u);
    EXPECT_EQ(events[1].charCode, 'e');
    // A modifier alone gives nothing.
    EXPECT_TRUE(translator.translate({wk::Shift, wm::Shift, "", 50}).empty());
}

// Records are built by hand here, so each row isolates one rule in classifyKey's order.
TEST(KeyClasses, TheFirstMatchingRowWins) {
    struct {
        std::uint16_t flags;
        std::uint8_t scanCode;
        std::uint16_t virtualKey;
        // altGraf decides the keypad Home rows. With KC_CHAR it turns a shifted VirtualKey record
        // into a Character; without KC_CHAR it gives None.
        bool altGraf;
        KeyClass expected;
    } const cases[] = {
        {KC_SCANCODE | KC_CTRL | KC_SHIFT | KC_ALT, 0x1E, 0, false, KeyClass::CtrlShiftAlt},
        {KC_SCANCODE | KC_ALT, kScanKeypadFive, 0, false, KeyClass::None},
        {KC_ALT, 0x1E, 0, false, KeyClass::None}, // Alt without a scan code
        {KC_VIRTUALKEY | KC_CHAR | KC_SHIFT, 0x47, VK_HOME, false, KeyClass::VirtualKey},
        {KC_VIRTUALKEY | KC_CHAR | KC_SHIFT, 0x47, VK_HOME, true, KeyClass::Character},
        {KC_VIRTUALKEY | KC_SHIFT, 0x47, VK_HOME, true, KeyClass::None},
        {KC_VIRTUALKEY | KC_KEYUP, 0, VK_LEFT, false, KeyClass::None},
        {KC_CHAR | KC_KEYUP, 0, 0, false, KeyClass::None},
    };
    for (const auto& c : cases) {
        KeyEvent e;
        e.flags = c.flags;
        e.scanCode = c.scanCode;
        e.virtualKey = c.virtualKey;
        e.altGraf = c.altGraf;
        // The hex flags name the failing row, since the rows carry no names.
        EXPECT_EQ(classifyKey(e), c.expected) << std::hex << c.flags;
    }
}

} // namespace
