// The key map of the edit window as a table: each row is a key (or a run of keys), the rule
// that must hold for it to act, and what it does. One place decides what a key does and when;
// the dispatcher, the keys help panel and the script key assignments all read it.
//
// A key finds the first row it matches whose rule holds. A key that matches rows of which none
// holds is used and does nothing (a running script holds it back); a key no row matches is not
// used, and the window passes it on. Typed characters are no rows: they are typed.
#pragma once

#include "editor/dispatch/enable_rules.h"
#include "editor/dispatch/key_event.h"

#include <cstdint>
#include <span>
#include <string>

namespace quillet {

struct Dispatcher;

// The keys of a row: a key class and the character (in lower case, '0' for the top row's zero
// key) or the virtual key, or a run of them from `first` to `last`. Rows of virtual keys also say
// which of Shift, Ctrl and Alt must be held and which must not; the others may be.
struct KeyPattern {
    KeyClass keyClass = KeyClass::None;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint16_t held = 0;    // KC_SHIFT, KC_CTRL, KC_ALT that must be down
    std::uint16_t notHeld = 0; // ... that must not be
};

// A key as it reached its row: the dispatcher's state, the event, and the key's place in the
// row's run (0 for its first key).
struct KeyHit {
    Dispatcher& d;
    const KeyEvent& e;
    std::uint32_t index = 0;
};

enum class KeyDoes : std::uint8_t {
    Post,      // posts menu command `command`, which then acts exactly as the menu item
    Run,       // carries out command `command` at once (undo and redo, with the wait pointer)
    Edit,      // calls `edit`
    Move,      // calls `edit` to move the cursor; Shift held makes or grows the block
    RunScript, // runs script slot `slot` + the key's index
    Nothing,   // is used and does nothing (Shift+Alt+PageUp, ...)
};

struct KeyRow {
    KeyPattern keys;
    Rule rule;
    KeyDoes does = KeyDoes::Nothing;
    int command = 0;                 // Post, Run
    void (*edit)(KeyHit&) = nullptr; // Edit, Move
    int slot = 0;                    // RunScript: the slot of the run's first key
    const char* help = "";           // the keys help panel's text ("" to leave the row out)
};

// Every row, in the order the dispatcher tries them (a constant table, there from the start).
std::span<const KeyRow> keyMap();

// The first row `event` matches whose rule holds, or the first it matches at all when none
// holds (`holds` then false), or null. `index` is the key's place in the row's run.
struct KeyMatch {
    const KeyRow* row = nullptr;
    bool holds = false;
    std::uint32_t index = 0;
};
KeyMatch matchKey(const Dispatcher& d, const KeyEvent& event);

// Carries out a row for a key (its rule held).
void runKeyRow(const KeyRow& row, KeyHit& hit);

// Whether a row can act in this build: its command exists, its scripts exist.
bool keyRowAvailable(const KeyRow& row);
// The keys of a row as the help shows them: "Ctrl+F", "Shift+Tab", "Alt+1 ... Alt+8".
std::string keyText(const KeyPattern& keys);
// What a row does, for the keys help: its own text, else its command's menu text ("Find...");
// empty for rows the help leaves out.
std::string keyHelp(const KeyRow& row);

} // namespace quillet
