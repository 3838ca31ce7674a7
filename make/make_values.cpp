// Values of the make language: evaluation, get and getenv, substitution, file lists, output text.
#include "make_engine.h"

#include "make_paths.h"

#include <climits>
#include <cstdlib>

namespace anvil {

namespace {

bool endsValue(char c, ValueEnd end) {
    return c == ';' || c == '}' || (end == ValueEnd::Argument && (c == ')' || c == ','));
}

// A decimal number: blanks, an optional sign, then digits up to the first other byte.
int parseNumber(const char* text) {
    while (isWhitespace(*text))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long long n = 0;
    while (*text >= '0' && *text <= '9') {
        if (n <= INT_MAX) n = n * 10 + (*text - '0');
        ++text;
    }
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

// Bytes that a value, a substitution or an output text copies as they are.
bool isPlainByte(char c) {
    return c != kEofMark && c != '"' && c != '$' && c != '^' && c != '\n' && c != '\r';
}

} // namespace

const char* MakeEngine::keep(std::string_view text) {
    const char* start = strings_.mark();
    strings_.append(text);
    strings_.append('\0'); // sealed: later appends do not overwrite its NUL
    return start;
}

std::string_view MakeEngine::keepValue(const char* start, ValueEnd end) {
    const char* value = evaluateValue(start, Selector::Variables, end);
    std::string_view text = strings_.since(value);
    strings_.append('\0');
    return text;
}

int MakeEngine::numberAt(const char* start, ValueEnd end) {
    const char* mark = strings_.mark();
    int n = parseNumber(evaluateValue(start, Selector::Variables, end));
    strings_.release(mark);
    return n;
}

const char* MakeEngine::evaluateValue(const char* start, Selector selector, ValueEnd end) {
    const char* value = strings_.mark();
    if (start) appendValue(start, selector, end, "argument evaluated to eof");
    return value;
}

// Only the form chosen by the first byte is taken; what follows it up to the end is ignored.
void MakeEngine::appendValue(const char* start, Selector selector, ValueEnd end,
                             const char* eofMessage) {
    switch (*start) {
    case '"':
        walkQuoted(start, true);
        return;
    case '$':
        substitute(start, selector);
        return;
    case '^':
        evaluateDirective(start, selector);
        return;
    default:
        break;
    }
    const char* q = start;
    while (!endsValue(*q, end)) {
        if (*q == kEofMark) fail(eofMessage, start);
        ++q;
    }
    strings_.append(std::string_view(start, static_cast<std::size_t>(q - start)));
}

void MakeEngine::evaluateDirective(const char* text, Selector selector) {
    switch (classifyDirective(text)) {
    case kGet:
        evaluateGet(text, selector);
        break;
    case kGetenv:
        evaluateGetenv(text);
        break;
    default:
        break; // any other directive contributes nothing
    }
}

void MakeEngine::evaluateGet(const char* text, Selector selector) {
    Nesting nesting(*this, "directive nested too deep", text);
    int id = numberAt(argumentAt(text, 1));
    // A menu id that no entry has counts as unchecked.
    Entry* entry = work_.findMenu(id);
    bool on = entry && entry->valueLength != 0;
    // The branch is evaluated in the mode of the text the get stands in.
    appendValue(argumentAt(text, on ? 2 : 3), selector, ValueEnd::Argument,
                " ^get(argument) at eof");
}

void MakeEngine::evaluateGetenv(const char* text) {
    const char* mark = strings_.mark();
    const char* name = evaluateValue(argumentAt(text, 1), Selector::Variables, ValueEnd::Argument);
    const char* value = std::getenv(name);
    std::string copy = value ? value : "";
    strings_.release(mark);
    strings_.append(copy);
}

std::size_t MakeEngine::substitute(const char* text, Selector selector) {
    const char* name = text + 1;
    if (selector == Selector::VariablesActions) {
        if (*name == '*') return fileList(text);
        if (*name == '[') return constant(text);
    }
    std::size_t length = identifierLength(name);
    Entry* entry = work_.findName(std::string_view(name, length), selector);
    if (!entry) fail("variable not found", text);
    Nesting nesting(*this, "variable nested too deep", text);
    expandValue(*entry, selector);
    return 1 + length;
}

// A quoted string, a reference or a directive at `q` is appended; returns the position after
// it, or null when `q` holds none of them.
const char* MakeEngine::expandAt(const char* q, Selector selector) {
    switch (*q) {
    case '"':
        return q + walkQuoted(q, true);
    case '$':
        return q + substitute(q, selector);
    case '^':
        evaluateDirective(q, selector);
        return q + directiveLength(q);
    default:
        return nullptr;
    }
}

// The stored value, byte by byte over its whole length.
void MakeEngine::expandValue(const Entry& entry, Selector selector) {
    if (entry.literal) {
        strings_.append(entry.valueText());
        return;
    }
    const char* value = entry.value;
    const char* end = value + entry.valueLength;
    const char* q = value;
    while (q < end) {
        char c = *q;
        if (c == kEofMark) fail("substitute variable at eof", value);
        if (c == '\n') {
            // A multi-line value loses the indentation of its lines.
            strings_.append('\n');
            ++q;
            while (q < end && isWhitespace(*q))
                ++q;
        } else if (const char* after = expandAt(q, selector)) {
            q = after;
        } else {
            const char* run = q;
            while (q < end && (isPlainByte(*q) || *q == '\r'))
                ++q;
            strings_.append(std::string_view(run, static_cast<std::size_t>(q - run)));
        }
    }
}

void MakeEngine::appendFileTexts(std::string_view extension, bool all) {
    bool first = true;
    for (std::uint32_t i : work_.files()) {
        const Entry& file = work_.at(i);
        if (!all && (extension.empty() || file.nameText() != extension)) continue;
        if (!first) strings_.append(' ');
        strings_.append(file.valueText());
        first = false;
    }
}

// "$*ext": every File entry with that extension.
std::size_t MakeEngine::fileList(const char* text) {
    const char* token = text + 2;
    const char* q = token;
    while (!isTokenDelimiter(*q)) {
        if (*q == kEofMark) fail("filename error", text + 1);
        ++q;
    }
    std::string_view extension(token, static_cast<std::size_t>(q - token));
    appendFileTexts(extension, false);
    return 2 + extension.size();
}

// "$[name]": the token runs to a delimiter or through the first ']', and selects the first
// constant that begins with it.
std::size_t MakeEngine::constant(const char* text) {
    const char* token = text + 1;
    const char* q = token;
    for (;;) {
        if (*q == kEofMark) fail("filename error", token);
        if (isTokenDelimiter(*q)) break;
        if (*q++ == ']') break;
    }
    std::string_view name(token, static_cast<std::size_t>(q - token));
    static constexpr std::string_view kConstants[] = {"[out]", "[here]", "[src]", "[all]"};
    int which = -1;
    for (int i = 0; i < 4 && which < 0; ++i)
        if (kConstants[i].substr(0, name.size()) == name) which = i;
    switch (which) {
    case 0:
        if (out_) strings_.append(out_);
        break;
    case 1:
        strings_.append(runPath_);
        break;
    case 2:
        if (src_) strings_.append(src_);
        break;
    case 3:
        appendFileTexts({}, true);
        break;
    default:
        fail("constant not found", token);
    }
    return 1 + name.size();
}

// Collects bytes up to the text's end; a CR or LF writes the line collected so far and skips
// the whitespace after it, so each source line becomes one output line without indentation.
std::size_t MakeEngine::emitText(const char* start, Selector selector, ValueEnd end) {
    const char* line = strings_.mark();
    const char* q = start;
    for (;;) {
        if (abort_.load(std::memory_order_relaxed)) throw PassAbandoned{};
        char c = *q;
        if (c == kEofMark) fail("text output overrun", start);
        if (c == '\r' || c == '\n') {
            writeOutput(strings_.since(line), true);
            strings_.release(line);
            q = skipWhitespace(q + 1);
        } else if (endsValue(c, end)) {
            writeOutput(strings_.since(line), false);
            strings_.release(line);
            return static_cast<std::size_t>(q - start);
        } else if (const char* after = expandAt(q, selector)) {
            q = after;
        } else {
            const char* run = q;
            while (isPlainByte(*q) && !endsValue(*q, end))
                ++q;
            strings_.append(std::string_view(run, static_cast<std::size_t>(q - run)));
        }
    }
}

std::size_t MakeEngine::define(const char* text, EntryKind kind) {
    const char* q = skipWhitespace(text);
    const char* name = q;
    std::size_t nameLength = identifierLength(q);
    q += nameLength;
    while (*q != '=') {
        if (*q == kEofMark) fail("definition without '='", name);
        ++q;
    }
    q = skipWhitespace(q + 1);
    const char* value = q;
    while (*q != ';') {
        if (*q == kEofMark) fail("set variable at eof", value);
        if (*q == '"')
            q += quotedLength(q);
        else
            ++q;
    }
    Entry entry{};
    entry.kind = kind;
    entry.name = name;
    entry.nameLength = static_cast<std::int32_t>(nameLength);
    entry.value = value;
    entry.valueLength = static_cast<std::uint32_t>(q - value);
    work_.append(entry);
    return static_cast<std::size_t>(q + 1 - text);
}

} // namespace anvil
