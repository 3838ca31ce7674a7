// Names, and expressions: compiling the text once, evaluating it left to right.
#include "editor/script/expression.h"

#include "editor/script/interpreter.h"
#include "editor/script/system_values.h"

#include <cstring>

namespace quillet::script {

// Skips leading blanks, takes one optional sign, then reads digits up to the first non-digit. "
// -12x" gives -12 and text with no digits gives 0.
std::int32_t parseNumeral(const char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n && isBlank(static_cast<unsigned char>(p[i])))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
    std::uint32_t v = 0;
    while (i < n && isDigit(static_cast<unsigned char>(p[i])))
        v = v * 10 + static_cast<std::uint32_t>(p[i++] - '0');
    // Negating as `0u - v` lets "-2147483648" yield the smallest int32 without signed overflow.
    return static_cast<std::int32_t>(negative ? 0u - v : v);
}

NameSite classifyName(const char* text, std::uint32_t pos, std::uint32_t length) {
    NameSite s;
    s.pos = pos;
    s.length = length;
    const char* t = text + pos;
    // As an assignment target every name is a variable's name, with its index split off.
    s.nameLength = length;
    // The index is split off only when the name ends in "]" and holds a "[": for "a[3]",
    // `nameLength` is 1 and `hasIndex` is set.
    if (length > 1 && t[length - 1] == ']') {
        if (const void* open = std::memchr(t, '[', length)) {
            s.nameLength = static_cast<std::uint32_t>(static_cast<const char*>(open) - t);
            s.hasIndex = true;
        }
    }
    const bool digit = isDigit(static_cast<unsigned char>(t[0]));
    // One-byte names are never registers or system values: a single digit is a numeral and
    // anything else is a variable.
    if (length < 2) {
        s.cls = digit ? NameClass::Numeral : NameClass::Variable;
    } else if (int cell = registerCell(t, length); cell != kNotRegister) {
        s.cls = cell == kBadRegister ? NameClass::BadRegister : NameClass::Register;
        s.value = cell == kBadRegister ? 0 : cell;
    } else if (int id = systemValueId({t, length}); id >= 0) {
        s.cls = NameClass::SystemValue;
        s.value = id;
    } else {
        // A longer name that starts with a digit is a numeral, whatever follows: "12abc" has the
        // value 12.
        s.cls = digit ? NameClass::Numeral : NameClass::Variable;
    }
    if (s.cls == NameClass::Numeral) s.value = parseNumeral(t, length);
    return s;
}

int registerCell(const char* t, std::size_t length) {
    std::size_t prefix = 0;
    int group = 0;
    if (length >= 2 && t[0] == 'h' && t[1] == 'p') {
        prefix = 2;
    } else if (length >= 2 && t[0] == 'v' && t[1] == 'p') {
        prefix = 2;
        group = 1;
    } else if (length >= 3 && t[0] == 's' && t[1] == 'c' && t[2] == 'r') {
        prefix = 3;
        group = 2;
    } else {
        return kNotRegister;
    }
    // The decimal number after the prefix (none is 0), counted without wrapping.
    std::uint32_t n = 0;
    for (std::size_t i = prefix; i < length && isDigit(static_cast<unsigned char>(t[i])); ++i)
        n = n > 100 ? n : n * 10 + static_cast<std::uint32_t>(t[i] - '0');
    // For example, "vp3" gives group 1 and cell 13, while "scr12" gives `kBadRegister`.
    return n > 9 ? kBadRegister : group * 10 + static_cast<int>(n);
}

namespace {

enum class Token : std::uint8_t { Unary, Binary, Minus, Open, Close, Assign, Value, Eof };

bool isBar(unsigned char c) {
    return c == '|' || c == kAltBar;
}

// Holds `limit_`, the end of the expression text, and builds Terms into an Expression without ever
// throwing.
class Compiler {
public:
    Compiler(Interpreter& in, std::uint32_t limit)
        : in_(in), s_(in.scanner()), limit_(limit) {}

    // Compiles into e from p; returns the position after it (after ")" for a group), or
    // kUnknown once a fault mark ends it.
    std::uint32_t compile(Expression& e, std::uint32_t p, std::uint32_t depth, bool group);

private:
    Token classify(std::uint32_t p, std::uint32_t* opLength, BinaryOp* op) const;
    std::uint32_t term(Expression& e, Term& t, std::uint32_t p, std::uint32_t depth);
    std::uint32_t unary(Expression& e, Term& t, std::uint32_t p, std::uint32_t depth);
    std::uint32_t operand(Expression& e, Term& t, std::uint32_t p, Token tok, std::uint32_t depth);
    static std::uint32_t mark(ExpressionFault& f, ScriptError id, std::uint32_t at) {
        f = {id, at, true};
        return kUnknown;
    }

    Interpreter& in_;
    const Scanner& s_;
    std::uint32_t limit_;
};

Token Compiler::classify(std::uint32_t p, std::uint32_t* opLength, BinaryOp* op) const {
    // Reads two bytes, so a position whose next byte lies at or past the scanner's end is Eof,
    // even for a one-byte operator.
    if (p + 1 >= s_.end()) return Token::Eof;
    const unsigned char c = s_.at(p), d = s_.at(p + 1);
    auto binary = [&](BinaryOp o, std::uint32_t n) {
        *op = o;
        *opLength = n;
        return Token::Binary;
    };
    // Two-byte operators are tested first, so "<=" is not read as "<" followed by "=".
    if (c == '&' && d == '&') return binary(BinaryOp::And, 2);
    if (isBar(c) && isBar(d)) return binary(BinaryOp::Or, 2);
    if (c == '=' && d == '=') return binary(BinaryOp::Equal, 2);
    if (c == '!' && d == '=') return binary(BinaryOp::NotEqual, 2);
    if (c == '<' && d == '=') return binary(BinaryOp::LessEqual, 2);
    if (c == '>' && d == '=') return binary(BinaryOp::GreaterEqual, 2);
    switch (c) {
    case '=': return Token::Assign;
    case '~': case '#': case '!': return Token::Unary;
    // Minus has a token of its own because it is unary at a term's start and binary between terms;
    // `op` is filled for the binary case.
    case '-': *op = BinaryOp::Subtract; *opLength = 1; return Token::Minus;
    case '<': return binary(BinaryOp::Less, 1);
    case '>': return binary(BinaryOp::Greater, 1);
    case '%': return binary(BinaryOp::Remainder, 1);
    case '+': return binary(BinaryOp::Add, 1);
    case '/': return binary(BinaryOp::Divide, 1);
    case '*': return binary(BinaryOp::Multiply, 1);
    case '&': return binary(BinaryOp::BitAnd, 1);
    case '|': case kAltBar: return binary(BinaryOp::BitOr, 1);
    case '(': return Token::Open;
    case ')': return Token::Close;
    default: return Token::Value;
    }
}

std::uint32_t Compiler::operand(Expression& e, Term& t, std::uint32_t p, Token tok,
                                std::uint32_t depth) {
    if (tok == Token::Open) {
        // The sub-expression is owned by `e.groups`, and the operand keeps a raw pointer into it;
        // the group compile returns the position after ")".
        if (depth + 1 > kMaxNesting) return mark(t.before, ScriptError::ExpressionSyntax, p);
        auto sub = std::make_unique<Expression>();
        const std::uint32_t end = compile(*sub, p + 1, depth + 1, true);
        t.operand.kind = Operand::Kind::Group;
        t.operand.pos = p;
        t.operand.group = sub.get();
        e.groups.push_back(std::move(sub));
        return end;
    }
    const unsigned char c = s_.at(p);
    t.operand.pos = p;
    if (c == '"') {
        t.operand.kind = Operand::Kind::Literal;
        return s_.skipLiteral(p, limit_);
    }
    if (!isNameChar(c)) return mark(t.before, ScriptError::CommandSyntax, p);
    const std::uint32_t n = s_.scanName(p);
    // A name directly followed by "(" is a call; only its extent is skipped now, and it runs from
    // `operand.pos` at each evaluation.
    if (n < limit_ && s_.at(n) == '(') {
        t.operand.kind = Operand::Kind::Call;
        return s_.skipGroup(n, limit_, ScriptError::ArgumentAtEof);
    }
    std::uint32_t end = n;
    // An index in brackets belongs to the name site, so the site covers "a[i+1]" whole.
    if (end < limit_ && s_.at(end) == '[') end = s_.skipGroup(end, limit_, ScriptError::ArgumentAtEof);
    t.operand.kind = Operand::Kind::Name;
    t.operand.site = &in_.nameSiteAt(p, end - p);
    return end;
}

std::uint32_t Compiler::unary(Expression& e, Term& t, std::uint32_t p, std::uint32_t depth) {
    const std::uint32_t opAt = p;
    t.unary = static_cast<char>(s_.at(p));
    // A blank after a leading minus is recorded but raised only after the operand is evaluated, so
    // "- f()" still runs f first.
    const bool blankAfterMinus = t.unary == '-' && p + 1 < limit_ && isBlank(s_.at(p + 1));
    p = s_.skipBlanks(p + 1);
    if (p >= limit_) return mark(t.before, ScriptError::ExpectedAfterUnary, opAt);
    std::uint32_t len = 0;
    BinaryOp op{};
    Token tok = classify(p, &len, &op);
    // A minus after another unary operator, as in "#-5", becomes `innerMinus`. "--5" and "~~5"
    // reach the check below as a non-value and are marked.
    if (tok == Token::Minus && t.unary != '-') {
        t.innerMinus = true;
        if (p + 1 < limit_ && isBlank(s_.at(p + 1))) t.after = {ScriptError::ExpectedValue, p, true};
        p = s_.skipBlanks(p + 1);
        if (p >= limit_) return mark(t.before, ScriptError::ExpectedAfterUnary, opAt);
        tok = classify(p, &len, &op);
    }
    if (tok != Token::Value && tok != Token::Open)
        return mark(t.before, ScriptError::ExpectedAfterUnary, p);
    // Only one after-fault is kept; one already set by the inner minus wins.
    if (blankAfterMinus && !t.after.set) t.after = {ScriptError::ExpectedValue, opAt, true};
    return operand(e, t, p, tok, depth);
}

std::uint32_t Compiler::term(Expression& e, Term& t, std::uint32_t p, std::uint32_t depth) {
    if (p >= limit_) return mark(t.before, ScriptError::ExpectedValue, p);
    std::uint32_t len = 0;
    BinaryOp op{};
    switch (classify(p, &len, &op)) {
    case Token::Unary:
    case Token::Minus: return unary(e, t, p, depth);
    case Token::Open: return operand(e, t, p, Token::Open, depth);
    case Token::Value: return operand(e, t, p, Token::Value, depth);
    case Token::Assign: return mark(t.before, ScriptError::Assignment, p);
    case Token::Eof: return mark(t.before, ScriptError::ArgumentAtEof, p);
    default: return mark(t.before, ScriptError::ExpectedValue, p);
    }
}

// A Minus here is binary. At the limit, a top-level expression simply ends, while a group without
// ")" gets an ExpressionSyntax mark.
std::uint32_t Compiler::compile(Expression& e, std::uint32_t p, std::uint32_t depth, bool group) {
    p = s_.skipBlanks(p);
    e.terms.emplace_back();
    p = term(e, e.terms.back(), p, depth);
    while (p != kUnknown) {
        p = s_.skipBlanks(p);
        if (p >= limit_)
            return group ? mark(e.tail, ScriptError::ExpressionSyntax, p) : p;
        if (group && s_.at(p) == ')') return p + 1;
        std::uint32_t len = 0;
        BinaryOp op{};
        switch (classify(p, &len, &op)) {
        case Token::Binary:
        case Token::Minus: {
            Term t;
            t.op = op;
            t.opPos = p;
            const std::uint32_t q = s_.skipBlanks(p + len);
            e.terms.push_back(t);
            p = term(e, e.terms.back(), q, depth);
            break;
        }
        // Two operands without an operator between them, as in "a b", are marked MissingExpression
        // at the second.
        case Token::Value: return mark(e.tail, ScriptError::MissingExpression, p);
        case Token::Assign: return mark(e.tail, ScriptError::Assignment, p);
        case Token::Eof: return mark(e.tail, ScriptError::ArgumentAtEof, p);
        default: return mark(e.tail, ScriptError::ExpectedTwoPart, p);
        }
    }
    // Reached only after a term's mark stopped compiling.
    return kUnknown;
}

// Shows the text from the fault to the end of the current head, or none when the fault lies beyond
// it.
[[noreturn]] void raise(Interpreter& in, const ExpressionFault& f) {
    const std::uint32_t end = in.headEnd();
    in.failAt(f.id, in.scriptText() + f.at, end > f.at ? end - f.at : 0);
}

// Operands are unsigned, so comparisons and division treat negatives as large numbers: -1 < 0 is
// false and -6 / 2 gives 2147483645.
std::uint32_t apply(Interpreter& in, const Term& t, std::uint32_t a, std::uint32_t b) {
    switch (t.op) {
    // Neither "&&" nor "||" skips anything: the right operand has already been evaluated before
    // `apply` runs.
    case BinaryOp::And: return a && b;
    case BinaryOp::Or: return a || b;
    case BinaryOp::Equal: return a == b;
    case BinaryOp::NotEqual: return a != b;
    case BinaryOp::LessEqual: return a <= b;
    case BinaryOp::GreaterEqual: return a >= b;
    case BinaryOp::Less: return a < b;
    case BinaryOp::Greater: return a > b;
    case BinaryOp::Add: return a + b;
    case BinaryOp::Subtract: return a - b;
    case BinaryOp::Multiply: return a * b;
    case BinaryOp::BitAnd: return a & b;
    case BinaryOp::BitOr: return a | b;
    case BinaryOp::Remainder:
    case BinaryOp::Divide:
        // A zero divisor is raised at the operator's position, after both operands have been
        // evaluated.
        if (b == 0) raise(in, {ScriptError::DivideByZero, t.opPos, true});
        return t.op == BinaryOp::Divide ? a / b : a % b;
    }
    return 0;
}

std::uint32_t operandValue(Interpreter& in, const Operand& o) {
    switch (o.kind) {
    case Operand::Kind::Name: return static_cast<std::uint32_t>(in.integerOfName(*o.site));
    case Operand::Kind::Group: {
        // The nesting count is raised around a group for the interpreter's depth check.
        in.enterNesting(o.pos);
        const std::uint32_t v = static_cast<std::uint32_t>(evaluateExpression(in, *o.group));
        in.leaveNesting();
        return v;
    }
    case Operand::Kind::Call: {
        Slot result;
        // The call is executed again on every evaluation, and its result is converted to an
        // integer.
        in.executeCall(o.pos, result);
        return static_cast<std::uint32_t>(in.toInteger(result));
    }
    case Operand::Kind::Literal: {
        Slot literal;
        literal.setLiteral(in.scriptText() + o.pos, 1);
        return static_cast<std::uint32_t>(in.toInteger(literal));
    }
    case Operand::Kind::None: break;
    }
    return 0;
}

} // namespace

// Faults only leave marks in the returned tree, so compiling itself never ends the run.
std::unique_ptr<Expression> compileExpression(Interpreter& in, std::uint32_t pos,
                                              std::uint32_t length) {
    auto e = std::make_unique<Expression>();
    Compiler(in, pos + length).compile(*e, pos, 0, false);
    return e;
}

// There is no precedence: "1+2*3" gives 9, and each term's marks are raised in reading order.
std::int32_t evaluateExpression(Interpreter& in, const Expression& e) {
    std::uint32_t acc = 0;
    bool first = true;
    for (const Term& t : e.terms) {
        if (t.before.set) raise(in, t.before);
        std::uint32_t v = operandValue(in, t.operand);
        // The inner minus applies before the unary operator: "#-5" gives 5 and "~-5" gives 4.
        if (t.innerMinus) v = 0u - v;
        switch (t.unary) {
        case '~': v = ~v; break;
        // The absolute value of the smallest int32 stays the same negative number.
        case '#': v = static_cast<std::int32_t>(v) < 0 ? 0u - v : v; break;
        case '!': v = v == 0; break;
        case '-': v = 0u - v; break;
        default: break;
        }
        if (t.after.set) raise(in, t.after);
        // The first term's operator is ignored; every later term folds into the accumulator.
        acc = first ? v : apply(in, t, acc, v);
        first = false;
    }
    if (e.tail.set) raise(in, e.tail);
    return static_cast<std::int32_t>(acc);
}

} // namespace quillet::script
