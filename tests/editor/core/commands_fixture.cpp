// The dispatcher fixture: recording window, key words, buffer views.
#include "commands_fixture.h"

#include "editor/core/commands.h"
#include "editor/core/key_dispatch.h"
#include "editor/core/line_model.h"

#include <map>
#include <stdexcept>

namespace dispatch_testing {

using namespace quillet;
namespace wk = window_key;
namespace wm = window_modifier;

// The id is queued as well as logged, so runPosted can dispatch it later in order.
void RecordingWindow::postCommand(int id) {
    events.push_back("post " + std::to_string(id));
    posted.push_back(id);
}

void RecordingWindow::openDialog(Dialog dialog) {
    events.push_back("dialog " + std::to_string(static_cast<int>(dialog)));
}

void RecordingWindow::showHelp(HelpRequest request) {
    events.push_back("help " + std::to_string(static_cast<int>(request)));
}

// Swapping hands over the log and leaves it empty, so each call sees only the events since the
// last one.
std::vector<std::string> RecordingWindow::take() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
}

// The dispatcher is connected to the fixture's settings, undo, find and window, and the session
// reports to the dispatcher; the view is 10 lines by 40 columns.
DispatchTest::DispatchTest()
    : ed(te.ed), session(makeFileSession()), undo(te.ed), d(te.ed, session) {
    d.settings = &settings;
    d.undo = &undo;
    d.find = &find;
    d.window = &window;
    session.events = &d;
    ed.scroll.visibleLines = 10;
    ed.scroll.visibleColumns = 40;
    // Events raised while building the fixture are dropped so tests see only their own.
    te.ui.events.clear();
}

// '[' and ']' mark the block and are removed here; their positions are taken in plain, which still
// holds the '|' that te.load turns into the cursor.
void DispatchTest::load(std::string_view text, TextEncoding encoding) {
    std::string plain;
    std::size_t anchor = std::string::npos, end = std::string::npos;
    for (char c : text) {
        if (c == '[')
            anchor = plain.size();
        else if (c == ']')
            end = plain.size();
        else
            plain.push_back(c);
    }
    te.load(plain, kEditBuffer, encoding);
    TextBuffer& b = ed.buffers[kEditBuffer];
    // '|' is removed from the prefix and the rest is measured with bufferSizeOf, so a marker's
    // place is given in buffer bytes rather than in characters of the test text.
    auto offset = [&](std::size_t at) {
        std::string before = plain.substr(0, at);
        std::erase(before, '|');
        return static_cast<Offset>(bufferSizeOf(before));
    };
    // A block is set only when both markers are present.
    if (anchor != std::string::npos && end != std::string::npos) {
        b.selectionStart = offset(anchor);
        b.selectionEnd = offset(end);
        b.selectionActive = 1;
    }
    // Undo is reset so loading cannot be undone, and the input modes and shift selection are reset
    // so no state is left from an earlier load.
    undo.resetUndo();
    ed.insertMode = true;
    ed.keypadEntry = false;
    d.shiftSelecting = false;
    te.ui.events.clear();
}

// The inverse of load: the block as '['..']' and the cursor as '|', with each CRLF shown as LF.
std::string DispatchTest::state() const {
    const TextBuffer& b = ed.buf();
    Offset lo = 0, hi = 0;
    if (b.selectionActive) {
        lo = std::min(b.selectionStart, b.selectionEnd);
        hi = std::max(b.selectionStart, b.selectionEnd);
    }
    std::string out;
    for (Offset i = 0; i < b.length; ++i) {
        // ']' is checked before '[' at each offset; the two never meet at one offset because hi >
        // lo.
        if (hi > lo && i == hi) out.push_back(']');
        if (hi > lo && i == lo) out.push_back('[');
        if (i == b.cursor) out.push_back('|');
        // The last byte is never printed, but markers at its offset are written before the loop
        // stops.
        if (i == b.length - 1) break;
        if (b.text[i] == '\r' && b.text[i + 1] == '\n') continue;
        out.push_back(b.text[i]);
    }
    return out;
}

// A leading '~' marks a key release; then prefixes such as "C-S-" add Control, Shift, Alt or
// GroupSwitch, and any other prefix letter throws invalid_argument.
KeyPress keyPress(std::string_view word) {
    KeyPress p;
    if (word.starts_with("~")) {
        p.release = true;
        word.remove_prefix(1);
    }
    // The length test keeps a bare word such as "C" or "S-" from being read as a modifier prefix.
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
        // Control or Alt drop the named key's text, Shift keeps it: "C-Tab" carries no text, while
        // "S-Tab" still carries a tab.
        if (!(p.modifiers & (wm::Control | wm::Alt))) p.text = it->second.second;
        return p;
    }
    // "KP7" gives key '7' with the Keypad modifier, text "7" and scan code 0x47 + 8; a character
    // other than a digit makes scan.at throw.
    if (word.starts_with("KP") && word.size() == 3) {
        // A keypad digit with NumLock on, as an X11 keyboard reports it.
        static const std::map<char, std::uint32_t> scan = {
            {'7', 0x47}, {'8', 0x48}, {'9', 0x49}, {'4', 0x4B}, {'5', 0x4C},
            {'6', 0x4D}, {'1', 0x4F}, {'2', 0x50}, {'3', 0x51}, {'0', 0x52}};
        p.key = word[2];
        p.modifiers |= wm::Keypad;
        p.nativeScanCode = scan.at(word[2]) + 8;
        p.text = std::string(1, word[2]);
        return p;
    }
    // One character: its key is the upper-case letter, its text the character (control
    // characters with Ctrl, as the window system gives them).
    std::string text(word);
    // c is 0 for a word longer than one character, so such a word keys as its first byte and types
    // the whole word as its text.
    char c = word.size() == 1 ? word[0] : 0;
    p.key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(word[0]);
    // '1' gets scan code 2 + 8 and '0' gets 0x0B + 8; other characters get none.
    if (c >= '0' && c <= '9') p.nativeScanCode = (c == '0' ? 0x0B : c - '1' + 2) + 8;
    // With Control a letter types its control character: "C-a" gives text "\x01" and key 'A'.
    if ((p.modifiers & wm::Control) && c >= 'a' && c <= 'z')
        p.text = std::string(1, static_cast<char>(c - 'a' + 1));
    else
        p.text = text;
    return p;
}

// Words are split on single spaces and empty words, from doubled spaces, are skipped; commands
// posted by a word run before the next word.
bool DispatchTest::keys(std::string_view words) {
    bool used = false;
    while (!words.empty()) {
        std::size_t blank = words.find(' ');
        std::string_view word = words.substr(0, blank);
        words = blank == std::string_view::npos ? std::string_view{} : words.substr(blank + 1);
        if (word.empty()) continue;
        // used is reset for each word, so the result reports only the last word's events.
        used = false;
        for (const KeyEvent& e : translator.translate(keyPress(word)))
            used = dispatchKey(d, e) || used;
        runPosted();
    }
    return used;
}

// Commands are run first in, first out until the queue is empty, including any posted while
// another was being dispatched.
void DispatchTest::runPosted() {
    while (!window.posted.empty()) {
        int id = window.posted.front();
        window.posted.pop_front();
        dispatchCommand(d, id);
    }
}

} // namespace dispatch_testing
