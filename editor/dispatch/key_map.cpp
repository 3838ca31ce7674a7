// The key map: the table of keys, their rules and their actions, and how a key finds its row.
#include "editor/dispatch/key_map.h"

#include "editor/core/clipboard_editing.h"
#include "editor/core/command_ids.h"
#include "editor/core/cursor_measures.h"
#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/jump_marks.h"
#include "editor/core/key_compositions.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/display_scroll.h"
#include "editor/find/find_engine.h"

#include <array>
#include <string>

namespace quillet {

namespace {

// ---- the keys of a row

constexpr KeyPattern ctrl(std::uint32_t first, std::uint32_t last = 0) {
    // A last of 0 means a single key, so ctrl('g') covers 'g' to 'g'. The held and notHeld masks
    // stay 0 because classifyKey has already fixed the modifiers for this class.
    return {KeyClass::Ctrl, first, last ? last : first, 0, 0};
}
constexpr KeyPattern alt(std::uint32_t first, std::uint32_t last = 0) {
    return {KeyClass::Alt, first, last ? last : first, 0, 0};
}
constexpr KeyPattern shiftAlt(std::uint32_t key) {
    return {KeyClass::ShiftAlt, key, key, 0, 0};
}
// Unlike ctrl and alt, the range must be given in full.
constexpr KeyPattern ctrlShift(std::uint32_t first, std::uint32_t last) {
    return {KeyClass::CtrlShift, first, last, 0, 0};
}
// A virtual key with the modifiers that must be held and those that must not.
constexpr KeyPattern vk(std::uint16_t key, std::uint16_t held = 0, std::uint16_t notHeld = 0) {
    // Only virtual-key rows use the masks. For example, vk(VK_DELETE, S, C | A) needs Shift and
    // refuses Ctrl or Alt.
    return {KeyClass::VirtualKey, key, key, held, notHeld};
}

// ---- what the rows do

Editor& editorOf(KeyHit& h) {
    return h.d.ed;
}

// A target before the text start is clamped to 0; from cursor 3, a distance of -5 lands on 0.
// There is no clamp at the far end.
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

// The view is scrolled by a page first, and then the cursor moves by the page distance.
void pageUp(KeyHit& h) {
    verticalScroll(editorOf(h), ScrollCommand::PageBack);
    moveBy(editorOf(h), -pageUpDistance(editorOf(h)));
}
void pageDown(KeyHit& h) {
    verticalScroll(editorOf(h), ScrollCommand::PageForward);
    moveBy(editorOf(h), pageDownDistance(editorOf(h)));
}
void previousMark(KeyHit& h) {
    Editor& ed = editorOf(h);
    TextBuffer& b = ed.buf();
    moveCursorTo(ed, offsetOfLine(ed, previousJumpMark(ed)));
    b.wantedColumn = b.column;
    ensureLineVisible(ed, b.cursorLine > 1 ? b.cursorLine - 1 : 1);
}
void nextMark(KeyHit& h) {
    Editor& ed = editorOf(h);
    TextBuffer& b = ed.buf();
    moveCursorTo(ed, offsetOfLine(ed, nextJumpMark(ed)));
    b.wantedColumn = b.column;
    ensureLineVisible(ed, b.cursorLine);
}
// Goes to length - 1, the EOF character's position, which is just past the text's last byte.
void textEnd(KeyHit& h) {
    moveCursorTo(editorOf(h), editorOf(h).buf().length - 1);
    showColumn(editorOf(h));
}
void lineEnd(KeyHit& h) {
    moveCursorTo(editorOf(h), editorOf(h).buf().cursor + distanceToLineEnd(editorOf(h)));
    showColumn(editorOf(h));
}
void firstNonBlank(KeyHit& h) {
    moveBy(editorOf(h), firstNonBlankDistance(editorOf(h)));
    showColumn(editorOf(h));
}
// The column is taken as a byte distance back to the line's start.
void lineStart(KeyHit& h) {
    moveBy(editorOf(h), -std::int64_t(editorOf(h).buf().column));
    showColumn(editorOf(h));
}
void wordLeft(KeyHit& h) {
    moveBy(editorOf(h), -std::int64_t(wordLeftDistance(editorOf(h))));
    showColumn(editorOf(h));
}
void charLeft(KeyHit& h) {
    moveBy(editorOf(h), -std::int64_t(charLeftStep(editorOf(h))));
    showColumn(editorOf(h));
}
void wordRight(KeyHit& h) {
    Offset step = wordRightDistance(editorOf(h));
    moveBy(editorOf(h), step ? step : charRightStep(editorOf(h))); // on a CR: a character
    showColumn(editorOf(h));
}
void charRight(KeyHit& h) {
    moveBy(editorOf(h), charRightStep(editorOf(h)));
    showColumn(editorOf(h));
}
// Vertical moves leave wantedColumn alone, unlike the moves that call showColumn.
void lineUp(KeyHit& h) {
    moveBy(editorOf(h), -std::int64_t(lineUpDistance(editorOf(h))));
    ensureLineVisible(editorOf(h), editorOf(h).buf().cursorLine);
}
void lineDown(KeyHit& h) {
    moveBy(editorOf(h), lineDownDistance(editorOf(h)));
    ensureLineVisible(editorOf(h), editorOf(h).buf().cursorLine);
}

// Alt+0: to the top of the text, without a block.
void textStart(KeyHit& h) {
    Editor& ed = editorOf(h);
    moveCursorTo(ed, 0);
    ed.buf().wantedColumn = 0;
    ensureLineVisible(ed, ed.buf().cursorLine);
    ensureCursorColumnVisible(ed);
    ed.buf().selectionActive = 0;
    // Ending the Shift run here means a later Shift move starts a new block instead of growing an
    // old one.
    h.d.shiftSelecting = false;
}
// Shift+Alt+0: the block grows from the cursor (or its anchor) to the top of the text.
void blockToTextStart(KeyHit& h) {
    Editor& ed = editorOf(h);
    TextBuffer& b = ed.buf();
    // An existing block keeps its anchor. Without one, the anchor is the cursor before the move,
    // and the end becomes the new cursor, 0.
    if (!b.selectionActive) b.selectionStart = b.cursor;
    moveCursorTo(ed, 0);
    b.selectionEnd = b.cursor;
    b.selectionActive = 1;
    b.wantedColumn = 0;
    ensureLineVisible(ed, b.cursorLine);
    ensureCursorColumnVisible(ed);
}

// Alt+PageUp / Alt+PageDown: the highlighted text searched for backward or forward.
void searchHighlighted(Editor& ed, bool forward) {
    // Does nothing without a highlight or with an empty one.
    if (!ed.buf().selectionActive) return;
    Block block = selectedBlock(ed);
    if (block.lo == block.hi) return;
    const TextBuffer& b = ed.buf();
    std::string pattern(b.text + block.lo, block.hi - block.lo);
    // A forward search starts at the block's end and a backward one at its start, so the
    // highlighted occurrence itself is not found again. A miss beeps.
    bool found = forward ? findForward(ed, block.hi, pattern.data(), pattern.size(), true)
                         : findBackward(ed, block.lo, pattern.data(), pattern.size(), true);
    if (!found) ed.window().beep();
}
void searchBack(KeyHit& h) {
    searchHighlighted(editorOf(h), false);
}
void searchOn(KeyHit& h) {
    searchHighlighted(editorOf(h), true);
}

void selectAllText(KeyHit& h) {
    selectAll(editorOf(h));
}
void clearBlock(KeyHit& h) {
    editorOf(h).buf().selectionActive = 0;
}
void backspace(KeyHit& h) {
    typeBackspace(editorOf(h));
}
void tab(KeyHit& h) {
    typeTab(editorOf(h));
}
void deleteBlanks(KeyHit& h) {
    deleteToTabStop(editorOf(h));
}
void backTabOnly(KeyHit& h) {
    backTab(editorOf(h), false);
}
void backTabDeleting(KeyHit& h) {
    backTab(editorOf(h), true);
}
void enter(KeyHit& h) {
    typeEnter(editorOf(h));
}
void closeTools(KeyHit& h) {
    // No parse runner stops here yet: the parse command arrives with its runner.
    h.d.win().closeToolDialogs();
}
void toggleInsert(KeyHit& h) {
    editorOf(h).insertMode = !editorOf(h).insertMode;
}
void replaceBlock(KeyHit& h) {
    replaceWithClipboard(editorOf(h));
}
void insertClipboard(KeyHit& h) {
    pasteClipboard(editorOf(h));
}
void copyBlock(KeyHit& h) {
    if (editorOf(h).buf().selectionActive) copySelection(editorOf(h));
}
void deleteAtCursor(KeyHit& h) {
    deleteKey(editorOf(h));
}
// Shift+Delete: the block goes to the clipboard.
void cutBlock(KeyHit& h) {
    Editor& ed = editorOf(h);
    TextBuffer& b = ed.buf();
    if (!b.selectionActive) return;
    cutSelection(ed);
    // After the cut, the clipboard holds text, so Insert is enabled. Find and Goto Line stay on
    // only while more than one byte (more than the EOF character) remains. The block is switched
    // off last.
    EditorUi& ui = ed.window();
    ui.enableMenuItem(cmd::InsertText, true);
    ui.enableMenuItem(cmd::Find, b.length > 1);
    ui.enableMenuItem(cmd::GotoLine, b.length > 1);
    b.selectionActive = 0;
}

// Only post rows go through commandAvailable when run. Move rows always carry kCursorKeys, script
// rows kNoScriptRunning, and nothing rows kAlways.
constexpr KeyRow post(KeyPattern keys, Rule rule, int command, const char* help = "") {
    return {keys, rule, KeyDoes::Post, command, nullptr, 0, help};
}
constexpr KeyRow run(KeyPattern keys, Rule rule, int command, const char* help) {
    return {keys, rule, KeyDoes::Run, command, nullptr, 0, help};
}
constexpr KeyRow edit(KeyPattern keys, Rule rule, void (*action)(KeyHit&), const char* help = "") {
    return {keys, rule, KeyDoes::Edit, 0, action, 0, help};
}
constexpr KeyRow move(KeyPattern keys, void (*action)(KeyHit&), const char* help = "") {
    return {keys, rule::kCursorKeys, KeyDoes::Move, 0, action, 0, help};
}
constexpr KeyRow script(KeyPattern keys, int slot, const char* help) {
    return {keys, rule::kNoScriptRunning, KeyDoes::RunScript, 0, nullptr, slot, help};
}
constexpr KeyRow nothing(KeyPattern keys) {
    return {keys, rule::kAlways, KeyDoes::Nothing, 0, nullptr, 0, ""};
}

// Short names for the modifier masks used in the table.
constexpr std::uint16_t S = KC_SHIFT, C = KC_CTRL, A = KC_ALT;
using namespace rule;

// The rows in the order they are tried: for one key the rows with more modifiers come first.
// Keys whose commands the window does not offer (a disabled menu item) are used and do nothing.
constexpr KeyRow kKeyMap[] = {
    // Editing keys.
    run(vk(VK_BACKSPACE, A), kEditingKeys, cmd::Undo, "undo"),
    run(vk(VK_BACKSPACE, C), kEditingKeys, cmd::Redo, "redo"),
    edit(vk(VK_BACKSPACE), kEditingKeys, backspace, "delete the character before the cursor"),
    edit(vk(VK_TAB, C, S), kEditingKeys, deleteBlanks, "delete the blanks up to the next tab stop"),
    edit(vk(VK_TAB, 0, S), kEditingKeys, tab, "to the next tab stop"),
    edit(vk(VK_TAB, S | C), kCursorKeys | kEditingKeys, backTabDeleting),
    edit(vk(VK_TAB, S), kCursorKeys, backTabOnly, "back to the previous tab stop"),
    edit(vk(VK_BACKTAB, C), kCursorKeys | kEditingKeys, backTabDeleting),
    edit(vk(VK_BACKTAB), kCursorKeys, backTabOnly),
    edit(vk(VK_NEWLINE), kEditingKeys, enter,
         "a new line; with Auto Indent, indented as the one above"),
    edit(vk(VK_ENTER), kEditingKeys, enter),
    edit(vk(VK_ESC), kAlways, closeTools, "close the Find dialogs; stop a running script"),
    edit(vk(VK_INSERT, S), kEditingKeys, replaceBlock, "replace the block with the clipboard"),
    edit(vk(VK_INSERT, A), kEditingKeys, insertClipboard, "insert the clipboard's text"),
    edit(vk(VK_INSERT, C), kEditingKeys, copyBlock, "copy the block"),
    edit(vk(VK_INSERT), kEditingKeys, toggleInsert, "insert or overtype"),
    edit(vk(VK_DELETE, S, C | A), kEditingKeys, cutBlock, "cut the block"),
    edit(vk(VK_DELETE, 0, C | A), kEditingKeys, deleteAtCursor,
         "delete the character or the block"),
    // Cursor keys; Shift held makes or grows the block.
    edit(vk(VK_PAGEUP, A, S), kCursorKeys, searchBack, "find the highlighted text backwards"),
    edit(vk(VK_PAGEDOWN, A, S), kCursorKeys, searchOn, "find the highlighted text forwards"),
    nothing(vk(VK_PAGEUP, A)),
    nothing(vk(VK_PAGEDOWN, A)),
    move(vk(VK_PAGEUP, C, A), previousMark, "previous jump mark"),
    move(vk(VK_PAGEDOWN, C, A), nextMark, "next jump mark"),
    move(vk(VK_PAGEUP, 0, A), pageUp, "a window up"),
    move(vk(VK_PAGEDOWN, 0, A), pageDown, "a window down"),
    move(vk(VK_END, C, A), textEnd, "end of the text"),
    move(vk(VK_END, 0, A), lineEnd, "end of the line"),
    move(vk(VK_HOME, C, A), firstNonBlank, "first non-blank of the line"),
    move(vk(VK_HOME, 0, A), lineStart, "start of the line"),
    move(vk(VK_LEFT, C, A), wordLeft, "word left"),
    move(vk(VK_LEFT, 0, A), charLeft),
    move(vk(VK_RIGHT, C, A), wordRight, "word right"),
    move(vk(VK_RIGHT, 0, A), charRight),
    move(vk(VK_UP, 0, A), lineUp),
    move(vk(VK_DOWN, 0, A), lineDown),
    edit(alt('0'), kCursorKeys, textStart, "start of the text"),
    edit(shiftAlt('0'), kCursorKeys, blockToTextStart, "highlight up to the start of the text"),
    // Ctrl with a letter or a sign.
    edit(ctrl('/'), kAlways, selectAllText, "select all"),
    edit(ctrl('\\'), kEditingIdle, clearBlock, "remove the highlight"),
    post(ctrl('a'), kAlways, cmd::AutoIndent),
    post(ctrl('e'), kSaveAsKey, cmd::SaveAs),
    post(ctrl('f'), kFindKey, cmd::Find),
    post(ctrl('g'), kGotoLine, cmd::GotoLine),
    post(ctrl('h'), kAlways, cmd::HelpContents),
    post(ctrl('i'), kAlways, cmd::PrintSetup),
    post(ctrl('j'), kAlways, cmd::Jump, "set or clear the jump mark of the line"),
    post(ctrl('k'), kAlways, cmd::KeysHelp),
    post(ctrl('m'), kClaim, cmd::ClaimOwnership),
    post(ctrl('n'), kEditingIdle, cmd::NextFind),
    post(ctrl('o'), kFilesIdle, cmd::Open),
    post(ctrl('p'), kPrintKey, cmd::Print),
    post(ctrl('s'), kSaveKey, cmd::Save),
    post(ctrl('t'), kAlways, cmd::ExpandTabs),
    post(ctrl('u'), kEditingIdle, cmd::UndoList),
    post(ctrl('z'), kAlways, cmd::ProductInformation),
    // Alt with a letter.
    post(alt('a'), kNoScriptRunning | Rule{need::kNoParse}, cmd::SearchFiles),
    post(alt('c'), kCheckSpellingKey, cmd::CheckSpelling),
    post(alt('d'), kAlways, cmd::ExtendedCharacters),
    post(alt('i'), kNoScriptRunning | kFirstError, cmd::FirstError),
    post(alt('k'), kNoScriptRunning, cmd::ScriptKeycodes),
    post(alt('n'), kNoScriptRunning | kNextError, cmd::NextError),
    post(alt('p'), kNoScriptRunning | kParseFile, cmd::ParseFile),
    post(alt('r'), kNoScriptRunning | kPreviousError, cmd::PreviousError),
    post(alt('v'), kViewErrorsKey, cmd::ViewErrors),
    script(alt('x'), kTypedScript, "run the script typed last, without its dialog"),
    // The script keys: the Script menu's first entries, the slots of Script Keycodes, and the
    // script loaded last.
    script(alt('1', '8'), 0, "run the Script menu's entry 1 ... 8"),
    script(ctrl('1', '8'), 8, "run the Script menu's entry 9 ... 16"),
    script(ctrlShift('a', 'z'), 16, "run the script assigned to the key"),
    script(ctrl('r'), kLoadedScript, "run the loaded script again"),
};

// The character a key event names for its class: '0' for the top row's zero key (also with
// Shift: ')'), the letter in lower case.
std::uint32_t keyCode(const KeyEvent& e, KeyClass keyClass) {
    // Virtual-key rows match on the virtual key code. Other rows match on the character, with
    // capitals folded to lower case so that Ctrl+A and Ctrl+a find the same row.
    if (keyClass == KeyClass::VirtualKey) return e.virtualKey;
    std::uint32_t c =
        e.charCode >= 'A' && e.charCode <= 'Z' ? e.charCode + ('a' - 'A') : e.charCode;
    if (keyClass == KeyClass::Alt || keyClass == KeyClass::ShiftAlt) {
        // With Alt, the top row's zero key is recognised by its scan code as well as by its
        // character, so Alt+0 and Shift+Alt+0 work whatever the key produces with Shift.
        if (c == '0' || e.scanCode == kScanDigitZero) return '0';
        if (keyClass == KeyClass::ShiftAlt && c == ')') return '0';
    }
    return c;
}

bool matches(const KeyPattern& keys, KeyClass keyClass, std::uint32_t code, const KeyEvent& e) {
    // The class must be equal and the code must lie in first..last inclusive. Every held bit must
    // be down and no notHeld bit may be. Character rows have both masks 0, so only the class and
    // the range decide.
    if (keys.keyClass != keyClass || code < keys.first || code > keys.last) return false;
    const std::uint16_t modifiers = e.flags & (KC_SHIFT | KC_CTRL | KC_ALT);
    return (modifiers & keys.held) == keys.held && (modifiers & keys.notHeld) == 0;
}

// Moves the cursor with `move`; Shift held makes a block from the cursor (or grows the one
// there), a move without Shift ends it.
void moveWithBlock(const KeyRow& row, KeyHit& h) {
    // The anchor is set before the move and the end after it, so the block spans the old and the
    // new cursor positions.
    TextBuffer& b = editorOf(h).buf();
    const bool shift = h.e.has(KC_SHIFT);
    if (shift) {
        // A new block starts at the cursor; one that was cleared meanwhile starts anew too.
        h.d.shiftSelecting = true;
        if (!b.selectionActive) b.selectionStart = b.cursor;
    }
    row.edit(h);
    if (shift)
        b.selectionEnd = b.cursor;
    else
        h.d.shiftSelecting = false;
    // selectionActive copies shiftSelecting, so a move without Shift switches off any block,
    // including one made by other means.
    b.selectionActive = h.d.shiftSelecting ? 1 : 0;
}

// Covers only the virtual keys that appear in the map. Any other key shows as "?".
std::string keyName(std::uint32_t key) {
    switch (key) {
    case VK_BACKSPACE:
        return "Backspace";
    case VK_TAB:
        return "Tab";
    case VK_BACKTAB:
        return "Shift+Tab";
    case VK_NEWLINE:
        return "Enter";
    case VK_ENTER:
        return "keypad Enter";
    case VK_ESC:
        return "Esc";
    case VK_PAGEUP:
        return "PageUp";
    case VK_PAGEDOWN:
        return "PageDown";
    case VK_END:
        return "End";
    case VK_HOME:
        return "Home";
    case VK_LEFT:
        return "Left";
    case VK_RIGHT:
        return "Right";
    case VK_UP:
        return "Up";
    case VK_DOWN:
        return "Down";
    case VK_INSERT:
        return "Insert";
    case VK_DELETE:
        return "Delete";
    default:
        return "?";
    }
}

// Letters are shown in upper case. The code is narrowed to one byte, which suits the ASCII
// letters, digits and signs in the table.
std::string characterName(std::uint32_t c) {
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    return std::string(1, static_cast<char>(c));
}

} // namespace

std::span<const KeyRow> keyMap() {
    return kKeyMap;
}

// Rows are tried in table order, and the first matching row whose rule holds is returned with
// holds set. When none holds, the first matching row comes back with holds false, so dispatchKey
// treats the key as used but runs nothing. index is the key's place in the row's range: Alt+3 on
// alt('1', '8') gives 2.
KeyMatch matchKey(const Dispatcher& d, const KeyEvent& event) {
    const KeyClass keyClass = classifyKey(event);
    const std::uint32_t code = keyCode(event, keyClass);
    KeyMatch found;
    for (const KeyRow& row : kKeyMap) {
        if (!matches(row.keys, keyClass, code, event)) continue;
        const std::uint32_t index = code - row.keys.first;
        if (ruleHolds(d, row.rule)) return {&row, true, index};
        if (!found.row) found = {&row, false, index};
    }
    return found;
}

void runKeyRow(const KeyRow& row, KeyHit& hit) {
    switch (row.does) {
    case KeyDoes::Post:
        // A posted command whose item is not available is dropped quietly; the key still counts as
        // used.
        if (commandAvailable(row.command)) hit.d.win().postCommand(row.command);
        break;
    case KeyDoes::Run:
        dispatchCommand(hit.d, row.command);
        break;
    case KeyDoes::Edit:
        row.edit(hit);
        break;
    case KeyDoes::Move:
        moveWithBlock(row, hit);
        break;
    case KeyDoes::RunScript:
        // A negative slot is passed unchanged. Otherwise the key's index is added: Ctrl+3 on the
        // row with slot 8 runs slot 10, and Ctrl+Shift+C on the row with slot 16 runs slot 18.
        if (hit.d.runScript)
            hit.d.runScript(row.slot < 0 ? row.slot : row.slot + static_cast<int>(hit.index));
        break;
    case KeyDoes::Nothing:
        break;
    }
}

// Post and run rows depend on their command, and script rows on ExecuteScript. Edit, move and
// nothing rows are always available.
bool keyRowAvailable(const KeyRow& row) {
    switch (row.does) {
    case KeyDoes::Post:
    case KeyDoes::Run:
        return commandAvailable(row.command);
    case KeyDoes::RunScript:
        // The script keys come with the Script menu's commands.
        return commandAvailable(cmd::ExecuteScript);
    default:
        return true;
    }
}

std::string keyHelp(const KeyRow& row) {
    // A row's own help text wins. Edit, move, script and nothing rows without help give an empty
    // text.
    if (*row.help || (row.does != KeyDoes::Post && row.does != KeyDoes::Run)) return row.help;
    const CommandInfo* command = findCommand(row.command);
    if (!command) return "";
    std::string text;
    // The menu text is copied up to its tab, without the '~' marks; a text "Save ~As" followed by
    // a tab and a shortcut gives "Save As".
    for (const char* p = command->text; *p && *p != '\t'; ++p)
        if (*p != '~') text += *p;
    return text;
}

std::string keyText(const KeyPattern& keys) {
    std::string modifiers;
    // CtrlAlt, CtrlShiftAlt and the other classes get no modifier prefix and fall through to the
    // character name alone.
    switch (keys.keyClass) {
    case KeyClass::Ctrl:
        modifiers = "Ctrl+";
        break;
    case KeyClass::Alt:
        modifiers = "Alt+";
        break;
    case KeyClass::ShiftAlt:
        modifiers = "Shift+Alt+";
        break;
    case KeyClass::CtrlShift:
        modifiers = "Ctrl+Shift+";
        break;
    case KeyClass::VirtualKey:
        // The prefix lists only the held modifiers, in the order Ctrl, Alt, Shift; notHeld is not
        // shown.
        if (keys.held & KC_CTRL) modifiers += "Ctrl+";
        if (keys.held & KC_ALT) modifiers += "Alt+";
        if (keys.held & KC_SHIFT) modifiers += "Shift+";
        return modifiers + keyName(keys.first);
    default:
        break;
    }
    std::string text = modifiers + characterName(keys.first);
    // A range is written with both ends spelled out, for example "Ctrl+1 ... Ctrl+8".
    if (keys.last != keys.first) text += " ... " + modifiers + characterName(keys.last);
    return text;
}

} // namespace quillet
