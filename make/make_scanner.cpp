// The make language's lexical layer: quoted strings, identifiers, directives, arguments, block
// items.
#include "make_engine.h"

#include "stop_text.h"

namespace anvil {

namespace {

bool isIdentifierByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct KeywordName {
    std::string_view name;
    int code;
};

constexpr KeywordName kKeywords[] = {
    {"workpath", kWorkpath},
    {"make", kMake},
    {"out", kOut},
    {"menu", kMenu},
    {"get", kGet},
    {"vars", kVars},
    {"actions", kActions},
    {"files", kFiles},
    {"filepath", kFilepath},
    {"projectroot", kProjectroot},
    {"menudefault", kMenudefault},
    {"radiomenu", kRadiomenu},
    {"projectname", kProjectname},
    {"archive", kArchive},
    {"fileop", kFileop},
    {"run", kRun},
    {"getenv", kGetenv},
    {"msg", kMsg},
};

// A set of bytes, looked up in one step: the scanners pass every other byte in a tight loop.
struct ByteSet {
    bool in[256];
    constexpr explicit ByteSet(std::string_view bytes) : in{} {
        for (char c : bytes)
            in[static_cast<unsigned char>(c)] = true;
    }
    bool operator[](char c) const { return in[static_cast<unsigned char>(c)]; }
};

constexpr ByteSet kExtentStops{std::string_view("\x1A^{;}", 5)};
constexpr ByteSet kArgumentStops{std::string_view("\x1A\"^(,){", 7)};
constexpr ByteSet kItemStops{std::string_view("\x1A\"{;}", 5)};

} // namespace

std::size_t MakeEngine::identifierLength(const char* text) const {
    std::size_t n = 0;
    while (isIdentifierByte(text[n]))
        ++n;
    return n;
}

const char* MakeEngine::skipWhitespace(const char* text) {
    while (isWhitespace(*text))
        ++text;
    check(text, "skip whitespace at eof", "");
    return text;
}

// A quoted string: the byte after the opening quote is always content; then '%' makes the next
// byte literal and the first other '"' closes it. Returns its length with both quotes.
std::size_t MakeEngine::walkQuoted(const char* text, bool append) {
    const char* q = text + 1;
    check(q, "quote string at eof", text);
    if (append) strings_.append(*q);
    ++q;
    for (;;) {
        check(q, "quote string at eof", text);
        char c = *q;
        if (c == '"') return static_cast<std::size_t>(q + 1 - text);
        if (c == '%') {
            ++q;
            check(q, "quote string at eof", text);
            c = *q;
        }
        if (append) strings_.append(c);
        ++q;
    }
}

std::size_t MakeEngine::quotedLength(const char* text) {
    return walkQuoted(text, false);
}

int MakeEngine::classifyDirective(const char* text) {
    std::string_view name(text + 1, identifierLength(text + 1));
    for (const KeywordName& k : kKeywords)
        if (k.name == name) return k.code;
    if (!plugin_.func) return kNoKeyword;
    int code = callPlugin(text, pass_.load());
    return code >= kWorkpath && code <= kMsg ? code : kNoKeyword;
}

// From the '^': the first ';' ends it unless a '{' came first, then the first '}' does; nested
// directives are passed by their own extent; quotes mean nothing here.
std::size_t MakeEngine::directiveLength(const char* text) {
    Nesting nesting(*this, "directive nested too deep", text);
    const char* q = text + 1;
    bool block = false;
    for (;;) {
        while (!kExtentStops[*q])
            ++q;
        char c = *q;
        if (c == kEofMark) fail("function layout error", text);
        if (c == '^') {
            q += directiveLength(q);
            continue;
        }
        if (c == '{')
            block = true;
        else if ((c == ';' && !block) || (c == '}' && block))
            return static_cast<std::size_t>(q + 1 - text);
        ++q;
    }
}

const char* MakeEngine::argumentAt(const char* text, int n, bool fromDirective) {
    const char* q = fromDirective ? text + 1 : text;
    int found = 0;
    for (;;) {
        while (!kArgumentStops[*q])
            ++q;
        switch (*q) {
        case kEofMark:
            fail("function argument at eof", text);
        case '"':
            q += quotedLength(q);
            continue;
        case '^':
            q += directiveLength(q);
            continue;
        case '(':
        case ',':
            ++q;
            if (++found == n) return skipWhitespace(q);
            continue;
        case ')':
            fail(printText("arg no %d? only %d in", n, found), text);
        case '{':
            fail("must have '(' and ')'", text);
        default:
            ++q;
        }
    }
}

// Past the next '{' or ';' (each starts an item), or null at the block's '}'.
const char* MakeEngine::nextItem(const char* from, const char* directive) {
    const char* q = from;
    for (;;) {
        while (!kItemStops[*q])
            ++q;
        switch (*q) {
        case kEofMark:
            fail("curly argument at eof", directive);
        case '"':
            q += quotedLength(q);
            continue;
        case '{':
        case ';':
            return q + 1;
        case '}':
            return nullptr;
        default:
            ++q;
        }
    }
}

const char* MakeEngine::itemStart(const char*& cursor, const char* directive) {
    cursor = nextItem(cursor, directive);
    return cursor ? skipWhitespace(cursor) : nullptr;
}

const char* MakeEngine::blockItemAt(const char* text, int n) {
    const char* cursor = text;
    for (int i = 0; i < n && cursor; ++i)
        cursor = nextItem(cursor, text);
    return n > 0 && cursor ? skipWhitespace(cursor) : nullptr;
}

// Every item must end with ';': the separators before the '}' less one.
int MakeEngine::blockItemCount(const char* text) {
    int separators = 0;
    for (const char* cursor = nextItem(text, text); cursor; cursor = nextItem(cursor, text))
        ++separators;
    return separators > 0 ? separators - 1 : 0;
}

} // namespace anvil
