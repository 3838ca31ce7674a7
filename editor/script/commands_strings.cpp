// Numbers and strings, the cat text and time: substr, strlen, _atol, _ltoa, toupper, tolower,
// strf, chpos, version, cat, copycat, freecat, get_time, sleep.
#include "editor/script/command_table.h"
#include "editor/core/editor.h"
#include "editor/script/interpreter.h"
#include "editor/script/strf_format.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quillet::script {

namespace {

// substr, toupper and tolower work in a 1024-byte area.
constexpr std::uint32_t kTextAreaSize = 1024;

void cmdSubstr(Interpreter& in, CommandHead& h, Slot& r) {
    Slot source;
    in.evaluateResolved(h, 0, source);
    const char* text = nullptr;
    std::uint32_t length = 0;
    // A literal is first placed in the string store and must stay under the 1024-byte area; a text
    // value is read where it stands.
    if (source.kind() == ValueKind::Literal) {
        const Piece p = in.placeString(source.value());
        if (p.length >= kTextAreaSize) in.fail(ScriptError::TextStringAtEof);
        text = p.text;
        length = p.length;
    } else if (source.kind() == ValueKind::Text) {
        text = source.value().text;
        length = source.value().length;
    } else {
        in.fail(ScriptError::MustBeString);
    }
    // Both are kept within the string: no byte before or after it is ever read.
    const std::int64_t start = std::clamp<std::int64_t>(in.integerArgument(h, 1), 0, length);
    // For example, substr("hello", 3, 10) gives "lo", and a start of 9 gives an empty text.
    const std::int64_t count =
        std::clamp<std::int64_t>(in.integerArgument(h, 2), 0, length - start);
    r.setText(text + start, static_cast<std::uint32_t>(count));
}

void cmdStrlen(Interpreter& in, CommandHead& h, Slot& r) {
    // A text's length is the same whether it is copied into the string store or not.
    Slot holder;
    // A text's length is read from the view directly; any other value is placed in the store to be
    // measured.
    const ScriptValue v = in.finalArgumentView(h, 0, holder);
    if (v.kind == ValueKind::Text) return r.setNumber(static_cast<std::int32_t>(v.length));
    r.setNumber(static_cast<std::int32_t>(in.placeString(v).length));
}

void cmdAtol(Interpreter& in, CommandHead& h, Slot& r) {
    const Piece p = in.stringArgument(h, 0);
    r.setNumber(parseNumeral(p.text, p.length));
}

void cmdLtoa(Interpreter& in, CommandHead& h, Slot& r) {
    const std::string text = std::to_string(in.integerArgument(h, 0));
    r.setText(text.data(), static_cast<std::uint32_t>(text.size()));
}

void changeCase(Interpreter& in, CommandHead& h, Slot& r, bool toUpper) {
    const Piece p = in.stringArgument(h, 0);
    // Only ASCII letters change; every other byte is copied as it is, and the input must stay
    // under 1024 bytes.
    if (p.length >= kTextAreaSize) in.fail(ScriptError::TextStringAtEof);
    std::string text(p.text, p.length);
    for (char& c : text) {
        if (toUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!toUpper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    r.setText(text.data(), p.length);
}

void cmdToupper(Interpreter& in, CommandHead& h, Slot& r) {
    changeCase(in, h, r, true);
}

void cmdTolower(Interpreter& in, CommandHead& h, Slot& r) {
    changeCase(in, h, r, false);
}

void cmdStrf(Interpreter& in, CommandHead& h, Slot& r) {
    Slot format;
    in.evaluateResolved(h, 0, format);
    if (!isString(format.kind())) in.fail(ScriptError::StrfFormat);
    const Piece f = in.placeString(format.value());
    // The slots keep the texts that are read where they stand.
    std::array<Slot, kMaxArguments> args;
    std::vector<FormatValue> values;
    for (std::uint32_t i = 1; i < h.argCount; ++i) {
        Slot& v = args[i];
        in.evaluateResolved(h, i, v);
        FormatValue fv;
        if (isString(v.kind())) {
            fv.isString = true;
            fv.text = in.readString(v.value()).view();
        } else {
            fv.number = v.value().number;
        }
        values.push_back(fv);
    }
    // The result must fit the string store that every text passes through; long work stops on
    // Escape.
    std::optional<std::string> text =
        formatText(f.view(), values, in.strings().spaceLeft(),
                   [&in] { return in.escapeDown() || in.stopRequested(); });
    // An empty result counts as Interrupted when Escape is down; a stop request without Escape, or
    // a lack of space, counts as AllocateFailed.
    if (!text) in.fail(in.escapeDown() ? ScriptError::Interrupted : ScriptError::AllocateFailed);
    // The formatted text is kept in the lasting area so that the text the result slot points at
    // outlives this call.
    std::string& area = in.lasting().formatArea;
    area = std::move(*text);
    r.setText(area.data(), static_cast<std::uint32_t>(area.size()));
}

void cmdChpos(Interpreter& in, CommandHead& h, Slot& r) {
    const Piece s = in.stringArgument(h, 0);
    const Piece c = in.stringArgument(h, 1);
    // An empty second string searches for NUL.
    const char wanted = c.length ? c.text[0] : '\0';
    if (wanted == '0') return r.setNumber(0);
    std::uint32_t i = 0;
    // The result is the index of the first match, or the string's length when there is none:
    // chpos("abc", "c") is 2 and chpos("abc", "z") is 3.
    while (i < s.length && s.text[i] != wanted)
        ++i;
    r.setNumber(static_cast<std::int32_t>(i));
}

void cmdVersion(Interpreter& in, CommandHead&, Slot& r) {
    // The number after the version text's leading letter, times 100, truncated.
    const std::string& v = in.versionText();
    const char* p = v.c_str();
    if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) ++p;
    // For example, "v2.15" gives 215. The small addend keeps 2.15 * 100 from truncating to 214
    // when the product falls just below 215.
    r.setNumber(static_cast<std::int32_t>(std::strtod(p, nullptr) * 100 + 1e-9));
}

void cmdCat(Interpreter& in, CommandHead& h, Slot&) {
    Slot v;
    in.evaluateResolved(h, 0, v);
    if (!isString(v.kind())) in.fail(ScriptError::MustBeString);
    StringStore& store = in.strings();
    // Nothing else is in the store between statements, so the cat text can grow in place.
    if (!store.openCat()) throw std::logic_error("the cat text is not at the top of the store");
    store.closeCat(in.placeString(v.value()));
}

void cmdCopycat(Interpreter& in, CommandHead&, Slot&) {
    // The clipboard takes LF line ends.
    std::string text;
    const std::string_view cat = in.strings().catText();
    // Copying stops at the first NUL. A CR directly before an LF is dropped, while a lone CR is
    // kept.
    for (std::size_t i = 0; i < cat.size(); ++i) {
        if (cat[i] == '\0') break;
        if (cat[i] == '\r' && i + 1 < cat.size() && cat[i + 1] == '\n') continue;
        text.push_back(cat[i]);
    }
    ScriptRequest req;
    req.kind = RequestKind::ClipboardText;
    req.text = std::move(text);
    const std::optional<int> written = in.request(req);
    // The error box is shown only when the request was answered with 0; an unanswered request
    // shows nothing.
    if (written && *written == 0)
        in.request({RequestKind::MessageBox, "Error", "Error - Cannot read Clipboard", Buttons::Ok,
                    Icon::Error, 0});
}

void cmdFreecat(Interpreter& in, CommandHead&, Slot&) {
    in.strings().freeCat();
}

void cmdGetTime(Interpreter& in, CommandHead&, Slot&) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    TimeRecord& r = in.lasting().time;
    r.hours = local.tm_hour;
    r.minutes = local.tm_min;
    r.seconds = local.tm_sec;
    // Only the milliseconds within the current second are used: 1234 ms past a second boundary
    // gives 234, and 234 / 10 = 23 hundredths.
    r.hundredths = static_cast<std::int32_t>(ms.count() % 1000 / 10);
    r.day = local.tm_mday;
    r.month = local.tm_mon + 1;
    r.year = local.tm_year + 1900;
    // Minutes between local time and UTC, positive west of Greenwich.
    r.timezone = static_cast<std::int32_t>(-local.tm_gmtoff / 60);
    r.weekday = local.tm_wday;
}

void cmdSleep(Interpreter& in, CommandHead& h, Slot&) {
    const std::int32_t ms = in.integerArgument(h, 0);
    // The time is split into whole timer ticks, with at least one: sleep(0) still waits one tick.
    // Escape or a stop request is checked before each tick, so the wait ends within one tick of
    // either.
    const std::int64_t ticks = std::max<std::int64_t>(ms / kTimerTickMs, 1);
    for (std::int64_t i = 0; i < ticks; ++i) {
        if (in.escapeDown() || in.stopRequested()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kTimerTickMs));
    }
}

using C = CommandClass;
using namespace row_flag;

constexpr CommandRow kRows[] = {
    {"substr", C::Argument, 3, 3, 0, cmdSubstr},
    {"strlen", C::Argument, 1, 1, 0, cmdStrlen},
    {"_atol", C::Argument, 1, 1, 0, cmdAtol},
    {"_ltoa", C::Argument, 1, 1, 0, cmdLtoa},
    {"toupper", C::Argument, 1, 1, 0, cmdToupper},
    {"tolower", C::Argument, 1, 1, 0, cmdTolower},
    {"strf", C::Either, 2, kMaxArguments, kFewIsShort, cmdStrf},
    {"chpos", C::Argument, 2, 2, 0, cmdChpos},
    {"version", C::Argument, 0, 0, kCountFirst, cmdVersion},
    {"cat", C::Statement, 1, 1, kKeepsStrings, cmdCat},
    {"copycat", C::Statement, 0, 0, 0, cmdCopycat},
    {"freecat", C::Statement, 0, 0, 0, cmdFreecat},
    {"get_time", C::Statement, 0, 0, 0, cmdGetTime},
    {"sleep", C::Statement, 1, 1, 0, cmdSleep},
};

} // namespace

std::span<const CommandRow> stringCommands() {
    return kRows;
}

} // namespace quillet::script
