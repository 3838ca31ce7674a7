// The key dispatcher: typed characters, Alt+keypad entries, and every other key through the
// key map.
#include "editor/dispatch/key_dispatch.h"

#include "editor/core/editor.h"
#include "editor/core/key_compositions.h"
#include "editor/core/text_encoding.h"
#include "editor/dispatch/commands_context.h"
#include "editor/dispatch/error_navigation.h"
#include "editor/dispatch/key_map.h"
#include "editor/files/autosave.h"

namespace quillet {

namespace {

// A typed character; after an Alt+keypad entry only the composed one is typed.
void typeKey(Editor& ed, const KeyEvent& e) {
    if (ed.keypadEntry) {
        ed.keypadEntry = false;
        if (!e.composed) return;
    }
    std::uint32_t c = e.charCode;
    if (c == 0) return;
    if (c == '\r' || c == '\n')
        typeEnter(ed);
    else
        typeCharacter(ed, encodeCharacter(ed.encoding(), static_cast<char32_t>(c)));
}

// The key's work under the editor lock: false when the key is not used.
bool dispatchLocked(Dispatcher& d, const KeyEvent& e) {
    // Alt held with a numeric-keypad key starts (or goes on with) a composed character.
    if (e.has(KC_ALT) && !e.has(KC_CTRL) && !e.has(KC_SHIFT) && !e.has(KC_KEYUP) &&
        isKeypadScanCode(e.scanCode)) {
        d.ed.keypadEntry = true;
        return true;
    }
    if (classifyKey(e) == KeyClass::Character) {
        // The error buffer takes no typing while the parse output arrives in it.
        if (shownTextWritable(d)) typeKey(d.ed, e);
        return true;
    }
    KeyMatch match = matchKey(d, e);
    if (!match.row) return false;
    if (match.holds) {
        KeyHit hit{d, e, match.index};
        runKeyRow(*match.row, hit);
    }
    return true;
}

} // namespace

bool dispatchKey(Dispatcher& d, const KeyEvent& event) {
    if (event.has(KC_KEYUP)) return false;
    Editor& ed = d.ed;
    bool used = false;
    bool edited = false;
    {
        EditorLock::Guard guard(ed.lock);
        const std::uint32_t events = ed.eventCounter;
        used = dispatchLocked(d, event);
        edited = ed.eventCounter != events;
    }
    if (!used) return false;
    // Saved outside the lock: a failed save shows a box.
    if (edited) autosaveIfDue(ed, d.session);
    d.win().requestRepaint();
    return true;
}

} // namespace quillet
