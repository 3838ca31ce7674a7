// The lexical rules of the script text.
#include "editor/script/script_scanner.h"

namespace quillet::script {

std::uint32_t Scanner::skipBlanks(std::uint32_t p) const {
    while (p < end_ && isBlank(at(p)))
        ++p;
    return p;
}

std::uint32_t Scanner::skipBlanksAndComments(std::uint32_t p) const {
    for (;;) {
        p = skipBlanks(p);
        if (!is(p, '/')) return p;
        const std::uint32_t start = p;
        if (is(p + 1, '*')) {
            // Up to and including the next "*/" after the opening pair.
            std::uint32_t q = p + 2;
            while (q + 1 < end_ && !(at(q) == '*' && at(q + 1) == '/'))
                ++q;
            if (q + 1 >= end_) fault(ScriptError::CommentAtEof, start);
            p = q + 2;
        } else {
            // Text between two slashes; "//" is an empty comment.
            std::uint32_t q = p + 1;
            while (q < end_ && at(q) != '/')
                ++q;
            if (q >= end_) fault(ScriptError::CommentAtEof, start);
            p = q + 1;
        }
    }
}

std::uint32_t Scanner::scanName(std::uint32_t p) const {
    while (p < end_ && isNameChar(at(p)))
        ++p;
    return p;
}

// Here p is the opening quote, and the search starts after it. The search ends at the end or at
// `limit`, whichever comes first. The position returned is the one just past the closing quote.
std::uint32_t Scanner::skipLiteral(std::uint32_t p, std::uint32_t limit) const {
    if (limit > end_) limit = end_;
    std::uint32_t q = p + 1;
    while (q < limit) {
        const unsigned char c = at(q);
        if (c == '"') return q + 1;
        // After a backslash, any blanks are stepped over, and the byte after them is passed over
        // too. So a quote written after "\" and some blanks does not close the literal.
        if (c == '\\') {
            // The next byte is protected; after blanks (a continuation) the byte after them.
            ++q;
            while (q < limit && isBlank(at(q)))
                ++q;
        }
        ++q;
    }
    fault(ScriptError::QuotesAtEof, p);
}

// The opener itself raises the depth to 1. Only brackets of the same kind as the opener change the
// depth, and literals are passed over so that brackets inside them do not count. For example,
// "(f(1),2)" goes to depths 1, 2, 1, 0 and returns the position just past the last ')'.
std::uint32_t Scanner::skipGroup(std::uint32_t p, std::uint32_t limit, ScriptError atEof) const {
    if (limit > end_) limit = end_;
    const unsigned char open = at(p);
    const unsigned char close = open == '(' ? ')' : ']';
    std::uint32_t depth = 0;
    std::uint32_t q = p;
    while (q < limit) {
        const unsigned char c = at(q);
        if (c == '"') {
            q = skipLiteral(q, limit);
            continue;
        }
        if (c == open) {
            ++depth;
        } else if (c == close && --depth == 0) {
            return q + 1;
        }
        ++q;
    }
    fault(atEof, p);
}

// Both kinds of bracket share one depth. The closer found at depth 0 is not consumed. For example,
// in "1 + a[2], x", the '[' goes to depth 1 and the ']' back to 0, and the position of ',' is
// returned.
std::uint32_t Scanner::scanExpression(std::uint32_t p, std::uint32_t limit) const {
    if (limit > end_) limit = end_;
    // Index brackets nest like parentheses, so "1 + a[2]" is one expression.
    std::uint32_t depth = 0;
    std::uint32_t q = p;
    while (q < limit) {
        const unsigned char c = at(q);
        if (c == '"') {
            q = skipLiteral(q, limit);
            continue;
        }
        if (depth == 0 && (c == ')' || c == ',' || c == ']')) return q;
        if (c == '(' || c == '[')
            ++depth;
        else if (c == ')' || c == ']')
            --depth;
        ++q;
    }
    fault(ScriptError::ExpressionAtEof, p);
}

std::uint32_t Scanner::trimBack(std::uint32_t from, std::uint32_t to) const {
    while (to > from && isBlank(at(to - 1)))
        --to;
    return to;
}

ScannedArgument Scanner::classifyArgument(std::uint32_t p, std::uint32_t limit) const {
    if (limit > end_) limit = end_;
    ScannedArgument a;
    a.slot.pos = p;
    a.next = p;
    // If the argument is empty (at the limit, ',' or ')'), it stays of kind None with length 0,
    // and `next` is p.
    if (p >= limit) return a;
    const unsigned char c = at(p);
    if (c == ',' || c == ')') return a;
    std::uint32_t q = p;
    if (c == '"') {
        q = skipLiteral(p, limit);
        a.slot.kind = ArgKind::Literal;
    } else if (isNameChar(c)) {
        std::uint32_t letters = p;
        while (letters < limit && isLetterOrUnderscore(at(letters)))
            ++letters;
        // It is a call only when letters run straight into '('. So "f2(" and "f (" are read as
        // names, and so is "12(".
        if (letters > p && letters < limit && at(letters) == '(') {
            q = skipGroup(letters, limit, ScriptError::ArgumentAtEof);
            a.slot.kind = ArgKind::Call;
        } else {
            q = scanName(p);
            // scanName stops at the end, not at the limit, so the result is held to the limit. A
            // name that reaches the limit faults.
            if (q > limit) q = limit;
            if (q >= limit) fault(ScriptError::TextStringAtEof, p);
            // An index bracket that follows the name directly becomes part of the name.
            if (at(q) == '[') q = skipGroup(q, limit, ScriptError::ArgumentAtEof);
            a.slot.kind = ArgKind::Name;
        }
    } else if (c == '(' || isOperatorChar(c)) {
        // Here `next` is the closer itself, not the place past the blanks after it. The length
        // leaves out any blanks before the closer.
        q = scanExpression(p, limit);
        a.slot.kind = ArgKind::Expression;
        a.slot.length = trimBack(p, q) - p;
        a.next = q;
        return a;
    } else {
        fault(ScriptError::CommandSyntax, p);
    }
    // A literal, call or name followed by an operator makes the whole argument an expression.
    const std::uint32_t after = skipBlanks(q);
    if (after < limit && isOperatorChar(at(after))) {
        // The expression is scanned from the operator, but the length is measured from p. So in "a
        // + 1)" the whole of "a + 1" becomes the argument.
        q = scanExpression(after, limit);
        a.slot.kind = ArgKind::Expression;
        a.slot.length = trimBack(p, q) - p;
        a.next = q;
        return a;
    }
    // In this case `next` goes past the blanks after the token.
    a.slot.length = q - p;
    a.next = after;
    return a;
}

std::uint32_t Scanner::skipNameAndGroup(std::uint32_t p, ScriptError atEof) const {
    std::uint32_t q = scanName(p);
    // Parentheses count only when they follow the name directly. They are matched up to the end of
    // the whole text.
    if (is(q, '(')) q = skipGroup(q, end_, atEof);
    return q;
}

} // namespace quillet::script
