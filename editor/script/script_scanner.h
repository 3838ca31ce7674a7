// The lexical rules of the script text: blanks, comments, names, literals, groups and arguments.
//
// Positions are byte offsets into the loaded script. Every position at or beyond the end position
// counts as the end, so the last byte of the loaded text is never read as script. A fault found
// while scanning goes to the fault sink with the place where it starts; the sink does not return.
#pragma once

#include "editor/script/script_errors.h"

#include <cstdint>

namespace quillet::script {

class FaultSink {
public:
    [[noreturn]] virtual void scanFault(ScriptError id, std::uint32_t at) = 0;

protected:
    ~FaultSink() = default;
};

inline bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
inline bool isLetterOrUnderscore(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool isNameChar(unsigned char c) {
    return isLetterOrUnderscore(c) || isDigit(c);
}
// The byte 0xDD is accepted wherever '|' is.
inline constexpr unsigned char kAltBar = 0xDD;
inline bool isOperatorChar(unsigned char c) {
    switch (c) {
    case '~': case '#': case '!': case '%': case '&': case '*': case '+': case '-': case '/':
    case '<': case '=': case '>': case '|': case kAltBar:
        return true;
    default:
        return false;
    }
}

enum class ArgKind : std::uint8_t { None, Literal, Call, Name, Expression };

struct ArgSlot {
    std::uint32_t pos = 0;
    std::uint32_t length = 0; // without the blanks that follow
    ArgKind kind = ArgKind::None;
};

// One argument as classified, and where the text after it (and its blanks) goes on.
struct ScannedArgument {
    ArgSlot slot;
    std::uint32_t next = 0;
};

class Scanner {
public:
    Scanner() = default;
    Scanner(const char* text, std::uint32_t end, FaultSink* sink)
        : text_(text), end_(end), sink_(sink) {}

    const char* text() const { return text_; }
    std::uint32_t end() const { return end_; }
    bool atEnd(std::uint32_t p) const { return p >= end_; }
    // The byte at p; p must be before the end.
    unsigned char at(std::uint32_t p) const { return static_cast<unsigned char>(text_[p]); }
    // True when p is before the end and holds c.
    bool is(std::uint32_t p, unsigned char c) const { return p < end_ && at(p) == c; }

    std::uint32_t skipBlanks(std::uint32_t p) const;
    // Outside parentheses: blanks and comments ("/* ... */" and "/ ... /").
    std::uint32_t skipBlanksAndComments(std::uint32_t p) const;
    std::uint32_t scanName(std::uint32_t p) const;
    // From the opening quote to after the closing one; "quotes at eof" when it is not closed.
    std::uint32_t skipLiteral(std::uint32_t p, std::uint32_t limit) const;
    // From an opening bracket ('(' or '[') to after its partner, literals stepped over whole.
    std::uint32_t skipGroup(std::uint32_t p, std::uint32_t limit, ScriptError atEof) const;
    // An expression argument: up to the ',', ')' or ']' that closes it at depth 0.
    std::uint32_t scanExpression(std::uint32_t p, std::uint32_t limit) const;
    // Classifies the argument at p (blanks already skipped), scanning no further than limit.
    ScannedArgument classifyArgument(std::uint32_t p, std::uint32_t limit) const;
    // The name at p with its parenthesised arguments, if any (a statement stepped over whole).
    std::uint32_t skipNameAndGroup(std::uint32_t p, ScriptError atEof) const;

    [[noreturn]] void fault(ScriptError id, std::uint32_t at) const {
        sink_->scanFault(id, at);
        __builtin_unreachable();
    }

private:
    std::uint32_t trimBack(std::uint32_t from, std::uint32_t to) const;

    const char* text_ = nullptr;
    std::uint32_t end_ = 0;
    FaultSink* sink_ = nullptr;
};

} // namespace quillet::script
