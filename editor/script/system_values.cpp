// The named system values: their names, and reading each from the editor and the run.
#include "editor/script/system_values.h"

#include "editor/core/editor.h"
#include "editor/core/jump_marks.h"
#include "editor/core/line_model.h"
#include "editor/script/interpreter.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace quillet::script {

namespace {

// The position of each name is its SystemValue id, so this order must match the enum exactly. For
// example "_h" and "_v" are entries 20 and 21, which are Column and Line.
constexpr std::array<std::string_view, 69> kNames = {
    "true",   "sfname",  "ffname",   "hiltxt",   "msgtitle", "strftxt",  "prnthead", "abstxt",
    "cattxt", "false",   "insmode",  "ishil",    "inhil",    "eof",      "stf",      "stln",
    "eoln",   "kbhit",   "truind",   "zero",     "_h",       "_v",       "ismark",   "tab",
    "hst",    "hend",    "_hst",     "_hend",    "file",     "f_modi",   "f_new",    "f_rw",
    "f_own",  "f_named", "nlines",   "clln",     "abs",      "isalpha",  "isalnum",  "isspace",
    "iscntrl", "isdigit", "ispunct", "isupper",  "islower",  "isgraph",  "isascii",  "bklc",
    "bkrc",   "bklr",    "bkrr",     "bkls",     "bkrs",     "year",     "month",    "day",
    "hour",   "minute",  "second",   "timezone", "weekday",  "dlgok",    "dlgyes",   "dlgretry",
    "dlgcancel", "dlgdone", "dlgno", "dlgexit",  "trace",
};

// Class bits as the run-time library's default table gives them.
constexpr std::uint32_t kDigit = 0x02, kSpace = 0x08, kPunct = 0x10, kControl = 0x20,
                        kLower = 0x40, kUpper = 0x80, kAlpha = 0x100, kGraph = 0x200,
                        kAlnum = 0x800;

std::int32_t positive(std::int64_t v) {
    // Clamps a bracket difference at zero, so more closers than openers reads as 0.
    return v > 0 ? static_cast<std::int32_t>(v) : 0;
}

} // namespace

int systemValueId(std::string_view name) {
    // The map is built on the first call. Its keys view the static literals in kNames, so they
    // stay valid for the whole program.
    static const std::unordered_map<std::string_view, int> ids = [] {
        std::unordered_map<std::string_view, int> m;
        for (std::size_t i = 0; i < kNames.size(); ++i)
            m.emplace(kNames[i], static_cast<int>(i));
        return m;
    }();
    auto it = ids.find(name);
    // Matching is exact over the whole name, so a prefix such as "tru" gives -1.
    return it == ids.end() ? -1 : it->second;
}

std::string_view systemValueName(SystemValue v) {
    // Indexes kNames directly, so v must be one of the enum's values.
    return kNames[static_cast<std::size_t>(v)];
}

std::uint32_t characterClass(unsigned char c) {
    // Bytes from 128 up have no class bits, so every isXXX value reads 0 for them.
    if (c >= 128) return 0;
    if (c >= '0' && c <= '9') return kDigit | kAlnum | kGraph;
    if (c >= 'A' && c <= 'Z') return kUpper | kAlpha | kAlnum | kGraph;
    if (c >= 'a' && c <= 'z') return kLower | kAlpha | kAlnum | kGraph;
    // A plain space is only a space, with no graph bit. For example ' ' gives kSpace and tab gives
    // kSpace | kControl.
    if (c == ' ') return kSpace;
    if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return kSpace | kControl;
    if (c < 32 || c == 127) return kControl;
    // Any remaining printable ASCII byte, such as '!' or '~', is punctuation and graphic.
    return kPunct | kGraph;
}

namespace {

// Values that describe the current buffer; read under the editor lock.
void readBufferValue(Interpreter& in, SystemValue id, Slot& out) {
    Editor& ed = in.editor();
    // The lock is held until the slot has been filled, so every value is read from one consistent
    // state of the buffer.
    EditorLock::Guard guard(ed.lock);
    const TextBuffer& b = ed.buf();
    const FileState& f = ed.file();
    // last is the offset of the buffer's final byte, or 0 for an empty buffer.
    const Offset last = b.length ? b.length - 1 : 0;
    // here is the byte under the cursor, or 0 when there is no text or the cursor is past the end.
    const unsigned char here = b.text && b.cursor < b.length ? b.text.byteAt(b.cursor) : 0;
    // The selection ends are ordered and both clamped to last, so hiltxt never reads beyond the
    // buffer.
    const Offset lo = std::min({b.selectionStart, b.selectionEnd, last});
    const Offset hi = std::min(std::max(b.selectionStart, b.selectionEnd), last);
    auto text = [&](const char* p, std::size_t n) { out.setText(p, static_cast<std::uint32_t>(n)); };
    auto brackets = [&](int open, int close) {
        const BracketBalance bal = bracketBalanceAtCursor(ed, ed.current);
        // The value is the number of openers of one kind minus the closers of the matching kind,
        // taken from the balance at the cursor and never below zero.
        return positive(std::int64_t(bal.counters[open]) - bal.counters[close]);
    };
    using V = SystemValue;
    switch (id) {
    case V::Sfname: {
        const std::size_t slash = f.name.rfind('/');
        // The short name is the part after the last '/', or the whole name when there is no slash.
        const std::string name = slash == std::string::npos ? f.name : f.name.substr(slash + 1);
        return text(name.data(), name.size());
    }
    case V::Ffname: return text(f.name.data(), f.name.size());
    case V::Hiltxt: return text(b.text + lo, hi - lo);
    case V::Abstxt: return text(b.text + b.cursor, last - b.cursor);
    case V::Insmode: return out.setFlag(ed.insertMode);
    case V::Ishil: return out.setFlag(static_cast<std::int32_t>(b.selectionActive));
    case V::Inhil: {
        const Offset s = std::min(b.selectionStart, b.selectionEnd);
        const Offset e = std::max(b.selectionStart, b.selectionEnd);
        // The cursor counts as inside the highlight from its start up to, but not including, its
        // end.
        return out.setFlag(b.selectionActive && s <= b.cursor && b.cursor < e);
    }
    case V::Eof: return out.setFlag(b.cursor + 1 == b.length);
    case V::Stf: return out.setFlag(b.cursor == 0);
    // The cursor is at a line start when it is at offset 0 or directly after an LF.
    case V::Stln: return out.setFlag(b.cursor == 0 || b.text.byteAt(b.cursor - 1) == '\n');
    case V::Eoln: return out.setFlag(here == '\r' || b.cursor + 1 == b.length);
    case V::Truind: {
        const Offset start = b.cursor - b.column;
        Offset k = start;
        // The scan starts at the line start, found as the cursor minus its column, and skips
        // spaces and tabs. Their display width is the indent returned.
        while (k < last && (b.text.byteAt(k) == ' ' || b.text.byteAt(k) == '\t'))
            ++k;
        return out.setNumber(static_cast<std::int32_t>(displayColumn(ed, start, k - start)));
    }
    case V::Column: return out.setNumber(static_cast<std::int32_t>(b.column));
    case V::Line: return out.setNumber(static_cast<std::int32_t>(b.cursorLine));
    case V::Ismark:
        // A jump mark is looked up only in the edit buffer; in any other buffer this reads 0.
        return out.setNumber(ed.current == kEditBuffer &&
                             isJumpMarked(ed.jumpMarks, b.cursorLine));
    case V::Hst: return out.setNumber(static_cast<std::int32_t>(std::min(b.selectionStart, b.selectionEnd)));
    case V::Hend: return out.setNumber(static_cast<std::int32_t>(std::max(b.selectionStart, b.selectionEnd)));
    case V::RawHst: return out.setNumber(static_cast<std::int32_t>(b.selectionStart));
    case V::RawHend: return out.setNumber(static_cast<std::int32_t>(b.selectionEnd));
    case V::File: return out.setNumber(static_cast<std::int32_t>(last));
    case V::FModi: return out.setNumber(f.modificationCount);
    case V::FNew: return out.setNumber(f.isNew);
    case V::FRw: return out.setNumber(f.attributes != kAttributeReadOnly);
    case V::FOwn: return out.setNumber(f.writeEAs);
    case V::FNamed: return out.setNumber(f.isNamed);
    case V::Nlines: return out.setNumber(static_cast<std::int32_t>(b.lineCount));
    case V::Clln:
        return out.setNumber(static_cast<std::int32_t>(columnOfCursor(ed) + distanceToLineEnd(ed)));
    case V::Abs: return out.setNumber(static_cast<std::int32_t>(b.cursor));
    // The class values return the bit itself, not 1. For example isalpha on 'a' reads 256.
    case V::Isalpha: return out.setNumber(characterClass(here) & kAlpha);
    case V::Isalnum: return out.setNumber(characterClass(here) & kAlnum);
    case V::Isspace: return out.setNumber(characterClass(here) & kSpace);
    case V::Iscntrl: return out.setNumber(characterClass(here) & kControl);
    case V::Isdigit: return out.setNumber(characterClass(here) & kDigit);
    case V::Ispunct: return out.setNumber(characterClass(here) & kPunct);
    case V::Isupper: return out.setNumber(characterClass(here) & kUpper);
    case V::Islower: return out.setNumber(characterClass(here) & kLower);
    case V::Isgraph: return out.setNumber(characterClass(here) & kGraph);
    case V::Isascii: return out.setNumber(here < 128);
    case V::Bklc: return out.setNumber(brackets(kOpenBrace, kCloseBrace));
    case V::Bkrc: return out.setNumber(brackets(kCloseBrace, kOpenBrace));
    case V::Bklr: return out.setNumber(brackets(kOpenParen, kCloseParen));
    case V::Bkrr: return out.setNumber(brackets(kCloseParen, kOpenParen));
    case V::Bkls: return out.setNumber(brackets(kOpenSquare, kCloseSquare));
    case V::Bkrs: return out.setNumber(brackets(kCloseSquare, kOpenSquare));
    // Any id that is not a buffer value reads 0.
    default: return out.setNumber(0);
    }
}

} // namespace

void Interpreter::readSystemValue(int value, Slot& out) {
    using V = SystemValue;
    const TimeRecord& t = lasting_.time;
    // Values that do not touch the buffer are answered here without taking the editor lock.
    // Everything else goes to readBufferValue.
    switch (static_cast<V>(value)) {
    case V::True: return out.setFlag(1);
    case V::False: return out.setFlag(0);
    case V::Zero: return out.setNumber(0);
    case V::Msgtitle: return out.setText(lasting_.titleArea.data(), static_cast<std::uint32_t>(lasting_.titleArea.size()));
    case V::Strftxt: return out.setText(lasting_.formatArea.data(), static_cast<std::uint32_t>(lasting_.formatArea.size()));
    case V::Prnthead:
        return out.setText(printHeader_.data(), static_cast<std::uint32_t>(printHeader_.size()));
    case V::Cattxt: {
        const std::string_view cat = strings_.catText();
        return out.setText(cat.data(), static_cast<std::uint32_t>(cat.size()));
    }
    // Reading kbhit also clears the flag, so a second read gives 0 until another key sets it.
    case V::Kbhit: return out.setFlag(signals_.keyHit.exchange(false));
    case V::Tab: return out.setNumber(tabValue_);
    case V::Year: return out.setNumber(t.year);
    case V::Month: return out.setNumber(t.month);
    case V::Day: return out.setNumber(t.day);
    case V::Hour: return out.setNumber(t.hours);
    case V::Minute: return out.setNumber(t.minutes);
    case V::Second: return out.setNumber(t.seconds);
    case V::Timezone: return out.setNumber(t.timezone);
    case V::Weekday: return out.setNumber(t.weekday);
    // The dialog values are fixed numbers, except dlgexit, which gives the last dialog's result.
    case V::Dlgok: return out.setNumber(1);
    case V::Dlgyes: return out.setNumber(6);
    case V::Dlgretry: return out.setNumber(4);
    case V::Dlgcancel: return out.setNumber(2);
    case V::Dlgdone: return out.setNumber(9);
    case V::Dlgno: return out.setNumber(7);
    case V::Dlgexit: return out.setNumber(lasting_.lastDialogResult);
    case V::Trace: return out.setNumber(trace_.tracing());
    default: return readBufferValue(*this, static_cast<V>(value), out);
    }
}

} // namespace quillet::script
