// The key map: each key class's keys, their guards and their actions.
#include "editor/dispatch/key_dispatch.h"

#include "editor/core/clipboard_editing.h"
#include "editor/dispatch/commands.h"
#include "editor/core/cursor_measures.h"
#include "editor/dispatch/display_scroll.h"
#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/key_compositions.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/core/text_encoding.h"
#include "editor/files/autosave.h"
#include "editor/find/find_engine.h"

#include <string>

namespace quillet {

namespace {

// The guards of the key map over the dispatcher's state.
class KeyContext {
public:
    KeyContext(Dispatcher& d, const KeyEvent& e) : d(d), ed(d.ed), e(e) {}

    Dispatcher& d;
    Editor& ed;
    const KeyEvent& e;

    bool locked(std::uint32_t bit) const { return (ed.scriptRunState.load() & bit) != 0; }
    bool worker() const { return ed.workerRunning.load(); }
    bool parsing() const { return d.parseRunning.load(); }
    // No script runs and De-Tab All does not either.
    bool noScript() const { return ed.scriptRunState.load() == 0 && !worker(); }
    bool holdsText() const { return ed.buf().length > 1; }
    // The file was changed, or it exists already.
    bool worthSaving() const { return ed.file().modificationCount != 0 || !ed.file().isNew; }
    bool readOnly() const { return (ed.file().attributes & kAttributeReadOnly) != 0; }
    bool shift() const { return e.has(KC_SHIFT); }
    bool ctrl() const { return e.has(KC_CTRL); }
    bool alt() const { return e.has(KC_ALT); }
    // The key's character in lower case.
    std::uint32_t key() const {
        return e.charCode >= 'A' && e.charCode <= 'Z' ? e.charCode + ('a' - 'A') : e.charCode;
    }
    bool isDigitZero() const { return key() == '0' || e.scanCode == kScanDigitZero; }
    // Posts menu command `id`, which then behaves exactly as the menu item.
    bool post(int id) const {
        d.win().postCommand(id);
        return true;
    }
    bool postIf(bool allowed, int id) const { return allowed ? post(id) : true; }
};

// Keys of features that arrive with later parts of the editor (scripts, claiming, printing,
// spelling, the parse runner and error navigation, file search): they do nothing yet.
constexpr bool kLaterFeature = true;

bool ctrlKey(const KeyContext& k) {
    Editor& ed = k.ed;
    std::uint32_t c = k.key();
    if (c >= '1' && c <= '8') return kLaterFeature; // script slots 8-15
    switch (c) {
    case '/':
        selectAll(ed);
        return true;
    case '\\':
        if (!k.locked(run_lock::kEditing) && !k.worker()) ed.buf().selectionActive = 0;
        return true;
    case 'a':
        return k.post(cmd::AutoIndent);
    case 'e':
        return k.postIf(!k.locked(run_lock::kFiles) && !k.worker() && !k.parsing() &&
                            k.worthSaving(),
                        cmd::SaveAs);
    case 'f':
        return k.postIf(!k.locked(run_lock::kEditing) && !k.worker() && k.holdsText(), cmd::Find);
    case 'g':
        return k.postIf(!k.locked(run_lock::kCursor) && !k.worker() && k.holdsText(),
                        cmd::GotoLine);
    case 'h':
        return k.post(cmd::HelpContents);
    case 'j':
        return k.post(cmd::Jump);
    case 'k':
        return k.post(cmd::KeysHelp);
    case 'n':
        return k.postIf(!k.locked(run_lock::kEditing) && !k.worker(), cmd::NextFind);
    case 'o':
        return k.postIf(!k.locked(run_lock::kFiles) && !k.worker() && !k.parsing(), cmd::Open);
    case 's':
        return k.postIf(!k.locked(run_lock::kFiles) && !k.worker() && !k.readOnly() &&
                            k.worthSaving(),
                        cmd::Save);
    case 't':
        return k.post(cmd::ExpandTabs);
    case 'u':
        return k.postIf(!k.locked(run_lock::kEditing) && !k.worker(), cmd::UndoList);
    case 'z':
        return k.post(cmd::ProductInformation);
    case 'i': // Print Setup
    case 'm': // Claim ownership
    case 'p': // Print
    case 'r': // run the loaded script again
        return kLaterFeature;
    default:
        return false;
    }
}

// Alt+0: to the top of the text, without a block.
void toTextStart(KeyContext& k) {
    Editor& ed = k.ed;
    moveCursorTo(ed, 0);
    ed.buf().wantedColumn = 0;
    ensureLineVisible(ed, ed.buf().cursorLine);
    ensureCursorColumnVisible(ed);
    ed.buf().selectionActive = 0;
    k.d.shiftSelecting = false;
}

bool altKey(KeyContext& k) {
    std::uint32_t c = k.key();
    if (k.isDigitZero()) {
        if (!k.locked(run_lock::kCursor)) toTextStart(k);
        return true;
    }
    if (c >= '1' && c <= '8') return kLaterFeature; // script slots 0-7
    switch (c) {
    case 'd':
        return k.post(cmd::ExtendedCharacters);
    case 'v':
        return k.postIf(k.noScript() && !k.parsing(), cmd::ViewErrors);
    case 'a': // Search for files
    case 'c': // Check Spelling
    case 'i': // First Error
    case 'k': // Script Keycodes
    case 'n': // Next Error
    case 'p': // Parse File
    case 'r': // Previous Error
    case 'x': // Execute Script
        return kLaterFeature;
    default:
        return false;
    }
}

// Shift+Alt+0: the block grows from the cursor (or its anchor) to the top of the text.
bool shiftAltKey(KeyContext& k) {
    if (!k.isDigitZero() && k.key() != ')') return false;
    if (k.locked(run_lock::kCursor)) return true;
    Editor& ed = k.ed;
    TextBuffer& b = ed.buf();
    if (!b.selectionActive) b.selectionStart = b.cursor;
    moveCursorTo(ed, 0);
    b.selectionEnd = b.cursor;
    b.selectionActive = 1;
    b.wantedColumn = 0;
    ensureLineVisible(ed, b.cursorLine);
    ensureCursorColumnVisible(ed);
    return true;
}

// Alt+PageUp / Alt+PageDown: the highlighted text searched for backward or forward.
void searchHighlighted(Editor& ed, bool forward) {
    Block block = selectedBlock(ed);
    if (block.lo == block.hi) return;
    const TextBuffer& b = ed.buf();
    std::string pattern(b.text + block.lo, block.hi - block.lo);
    bool found = forward ? findForward(ed, block.hi, pattern.data(), pattern.size(), true)
                         : findBackward(ed, block.lo, pattern.data(), pattern.size(), true);
    if (!found) ed.window().beep();
}

void moveBy(Editor& ed, std::int64_t distance) {
    std::int64_t target = std::int64_t(ed.buf().cursor) + distance;
    moveCursorTo(ed, static_cast<Offset>(target < 0 ? 0 : target));
}

// End, Home, Left and Right keep the new column and show it.
void showColumn(Editor& ed) {
    TextBuffer& b = ed.buf();
    b.wantedColumn = b.column;
    ensureLineVisible(ed, b.cursorLine);
    ensureCursorColumnVisible(ed);
}

// PageUp/PageDown and the cursor keys, with Shift extending the block.
bool cursorKey(KeyContext& k) {
    Editor& ed = k.ed;
    TextBuffer& b = ed.buf();
    const std::uint16_t vk = k.e.virtualKey;
    if (k.alt()) {
        if (vk != VK_PAGEUP && vk != VK_PAGEDOWN) return false;
        if (!k.shift() && !k.locked(run_lock::kCursor) && b.selectionActive)
            searchHighlighted(ed, vk == VK_PAGEDOWN);
        return true;
    }
    if (k.locked(run_lock::kCursor)) return true;
    if (k.shift()) {
        // A new block starts at the cursor; one that was cleared meanwhile starts anew too.
        k.d.shiftSelecting = true;
        if (!b.selectionActive) b.selectionStart = b.cursor;
    }
    switch (vk) {
    case VK_PAGEUP:
        if (k.ctrl()) {
            moveCursorTo(ed, offsetOfLine(ed, previousJumpMark(ed)));
            b.wantedColumn = b.column;
            ensureLineVisible(ed, b.cursorLine > 1 ? b.cursorLine - 1 : 1);
        } else {
            verticalScroll(ed, ScrollCommand::PageBack);
            moveBy(ed, -pageUpDistance(ed));
        }
        break;
    case VK_PAGEDOWN:
        if (k.ctrl()) {
            moveCursorTo(ed, offsetOfLine(ed, nextJumpMark(ed)));
            b.wantedColumn = b.column;
            ensureLineVisible(ed, b.cursorLine);
        } else {
            verticalScroll(ed, ScrollCommand::PageForward);
            moveBy(ed, pageDownDistance(ed));
        }
        break;
    case VK_END:
        moveCursorTo(ed, k.ctrl() ? b.length - 1 : b.cursor + distanceToLineEnd(ed));
        showColumn(ed);
        break;
    case VK_HOME:
        moveBy(ed, k.ctrl() ? firstNonBlankDistance(ed) : -std::int64_t(b.column));
        showColumn(ed);
        break;
    case VK_LEFT:
        moveBy(ed, -std::int64_t(k.ctrl() ? wordLeftDistance(ed) : charLeftStep(ed)));
        showColumn(ed);
        break;
    case VK_RIGHT: {
        Offset step = k.ctrl() ? wordRightDistance(ed) : 0;
        moveBy(ed, step ? step : charRightStep(ed)); // on a CR the word step is a character step
        showColumn(ed);
        break;
    }
    case VK_UP:
        moveBy(ed, -std::int64_t(lineUpDistance(ed)));
        ensureLineVisible(ed, b.cursorLine);
        break;
    case VK_DOWN:
        moveBy(ed, lineDownDistance(ed));
        ensureLineVisible(ed, b.cursorLine);
        break;
    default:
        break;
    }
    if (k.shift())
        b.selectionEnd = b.cursor;
    else
        k.d.shiftSelecting = false;
    b.selectionActive = k.d.shiftSelecting ? 1 : 0;
    return true;
}

// Shift+Delete: the block goes to the clipboard.
void cutKey(Editor& ed) {
    TextBuffer& b = ed.buf();
    if (!b.selectionActive) return;
    cutSelection(ed);
    EditorUi& ui = ed.window();
    ui.enableMenuItem(cmd::InsertText, true);
    ui.enableMenuItem(cmd::Find, b.length > 1);
    ui.enableMenuItem(cmd::GotoLine, b.length > 1);
    b.selectionActive = 0;
}

bool virtualKey(KeyContext& k) {
    Editor& ed = k.ed;
    const bool editingLocked = k.locked(run_lock::kEditing);
    switch (k.e.virtualKey) {
    case VK_BACKSPACE:
        if (editingLocked) return true;
        // Undo and redo as their menu items do them, with the wait pointer.
        if (k.alt())
            dispatchCommand(k.d, cmd::Undo);
        else if (k.ctrl())
            dispatchCommand(k.d, cmd::Redo);
        else
            typeBackspace(ed);
        return true;
    case VK_TAB:
        if (k.shift()) break; // the back-tab some keyboards send as Shift+Tab
        if (editingLocked) return true;
        if (k.ctrl())
            deleteToTabStop(ed);
        else
            typeTab(ed);
        return true;
    case VK_NEWLINE:
    case VK_ENTER:
        if (!editingLocked) typeEnter(ed);
        return true;
    case VK_ESC:
        // No parse runner stops here yet: the parse command arrives with its runner.
        k.d.win().closeToolDialogs();
        return true;
    case VK_INSERT:
        if (editingLocked) return true;
        if (k.shift())
            replaceWithClipboard(ed);
        else if (k.alt())
            pasteClipboard(ed);
        else if (k.ctrl()) {
            if (ed.buf().selectionActive) copySelection(ed);
        } else
            ed.insertMode = !ed.insertMode;
        return true;
    case VK_DELETE:
        if (k.ctrl() || k.alt()) return false;
        if (editingLocked) return true;
        if (k.shift())
            cutKey(ed);
        else
            deleteKey(ed);
        return true;
    case VK_PAGEUP:
    case VK_PAGEDOWN:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return cursorKey(k);
    default:
        break;
    }
    if (k.e.virtualKey == VK_BACKTAB || k.e.virtualKey == VK_TAB) {
        if (k.locked(run_lock::kCursor)) return true;
        backTab(ed, k.ctrl() && !editingLocked);
        return true;
    }
    return false;
}

bool characterKey(KeyContext& k) {
    Editor& ed = k.ed;
    if (ed.keypadEntry) {
        // The character after an Alt+keypad entry: only the composed one is typed.
        ed.keypadEntry = false;
        if (!k.e.composed) return true;
    }
    std::uint32_t c = k.e.charCode;
    if (c == 0) return true;
    if (c == '\r' || c == '\n')
        typeEnter(ed);
    else
        typeCharacter(ed, encodeCharacter(ed.encoding(), static_cast<char32_t>(c)));
    return true;
}

bool dispatchClass(KeyContext& k) {
    // Alt held with a numeric-keypad key starts (or goes on with) a composed character.
    if (k.alt() && !k.ctrl() && !k.shift() && !k.e.has(KC_KEYUP) &&
        isKeypadScanCode(k.e.scanCode)) {
        k.ed.keypadEntry = true;
        return true;
    }
    switch (classifyKey(k.e)) {
    case KeyClass::CtrlShift:
        // Ctrl+Shift+A ... Z run script slots 16-41 (with the scripts).
        return k.key() >= 'a' && k.key() <= 'z' && kLaterFeature;
    case KeyClass::ShiftAlt:
        return shiftAltKey(k);
    case KeyClass::Alt:
        return altKey(k);
    case KeyClass::Ctrl:
        return ctrlKey(k);
    case KeyClass::VirtualKey:
        return virtualKey(k);
    case KeyClass::Character:
        return characterKey(k);
    case KeyClass::CtrlShiftAlt:
    case KeyClass::CtrlAlt:
    case KeyClass::None:
        return false;
    }
    return false;
}

} // namespace

bool dispatchKey(Dispatcher& d, const KeyEvent& event) {
    if (event.has(KC_KEYUP)) return false;
    Editor& ed = d.ed;
    bool used = false;
    std::uint32_t events = 0;
    {
        EditorLock::Guard guard(ed.lock);
        events = ed.eventCounter;
        KeyContext k(d, event);
        used = dispatchClass(k);
    }
    if (!used) return false;
    if (ed.eventCounter != events) autosaveIfDue(ed, d.session);
    d.win().requestRepaint();
    return true;
}

} // namespace quillet
