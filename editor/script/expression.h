// Names and expressions, worked out once per text position and evaluated on each use.
//
// An expression is a flat sequence "operand (operator operand)..." evaluated strictly from left
// to right, with unary operators before operands and parentheses for grouping. Compiling never
// fails: a fault becomes a mark that evaluation raises when it reaches that place, so operands
// before the fault are evaluated first, exactly as a left-to-right reading would.
#pragma once

#include "editor/script/script_errors.h"
#include "editor/script/script_scanner.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quillet::script {

class Interpreter;

// How a name resolves; tried in this order: short names, registers, system values, numerals,
// variables.
enum class NameClass : std::uint8_t { Numeral, Register, BadRegister, SystemValue, Variable };

struct NameSite {
    std::uint32_t pos = 0;    // as written, with its index
    std::uint32_t length = 0;
    NameClass cls = NameClass::Variable;
    std::int32_t value = 0;        // numeral value, register cell (0-29) or system value id
    std::uint32_t nameLength = 0;  // a variable's name without its index
    bool hasIndex = false;
    // The index, classified when first evaluated.
    mutable bool indexKnown = false;
    mutable ArgSlot index;
    mutable const struct Expression* indexExpression = nullptr;
    mutable const NameSite* indexName = nullptr;
    // Where the variable was found last, valid while the interpreter's lookup generation holds.
    mutable std::uint64_t generation = 0;
    mutable std::uint32_t entry = 0;
    mutable bool parameter = false;
};

// The register a text names when it begins with hp, vp or scr: its cell (0-29), kBadRegister for
// a number above 9, or kNotRegister.
inline constexpr int kNotRegister = -1;
inline constexpr int kBadRegister = -2;
int registerCell(const char* text, std::size_t length);
// Classifies the name of `length` bytes at `pos` (never fails).
NameSite classifyName(const char* text, std::uint32_t pos, std::uint32_t length);
// The numeral at the start of bytes: blanks, an optional sign, decimal digits (modulo 2^32).
std::int32_t parseNumeral(const char* p, std::size_t n);

enum class BinaryOp : std::uint8_t {
    And, Or, Equal, NotEqual, LessEqual, GreaterEqual, Less, Greater, Remainder, Add, Subtract,
    Divide, Multiply, BitAnd, BitOr,
};

// A fault mark: raised with the text from `at` to the end of the command's head.
struct ExpressionFault {
    ScriptError id = ScriptError::ExpressionSyntax;
    std::uint32_t at = 0;
    bool set = false;
};

struct Expression;

struct Operand {
    enum class Kind : std::uint8_t { None, Literal, Call, Name, Group };
    Kind kind = Kind::None;
    std::uint32_t pos = 0;
    const NameSite* site = nullptr;
    const Expression* group = nullptr;
};

struct Term {
    BinaryOp op = BinaryOp::Add; // applies the term to what went before (not for the first)
    std::uint32_t opPos = 0;
    char unary = 0;          // '~', '#', '!', '-' or 0
    bool innerMinus = false; // a minus directly after another unary operator: #-5
    Operand operand;
    ExpressionFault before; // raised when the term is reached
    ExpressionFault after;  // raised once its operand has been evaluated
};

struct Expression {
    std::vector<Term> terms;
    ExpressionFault tail;
    std::vector<std::unique_ptr<Expression>> groups;
};

// Compiles the expression text [pos, pos + length).
std::unique_ptr<Expression> compileExpression(Interpreter& in, std::uint32_t pos,
                                              std::uint32_t length);
std::int32_t evaluateExpression(Interpreter& in, const Expression& e);

} // namespace quillet::script
