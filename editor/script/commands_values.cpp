// Variables and comparison: set, s, inc, dec, array, cmp.
#include "editor/script/command_table.h"
#include "editor/script/commands_shared.h"
#include "editor/script/interpreter.h"

#include <algorithm>
#include <cstring>

namespace quillet::script {

namespace {

// Argument 0 is evaluated without resolving, so `assign` receives the target as written. Argument
// 1 is evaluated resolved, which gives the value to store.
void cmdSet(Interpreter& in, CommandHead& h, Slot&) {
    Slot target, value;
    in.evaluate(h, 0, target);
    in.evaluateResolved(h, 1, value);
    in.assign(target.value(), value.value());
}

// inc and dec: the variable's integer value and the step (default 1).
struct Step {
    Slot target;
    std::int32_t value = 0;
    std::int32_t step = 1;
};

// A Name value with a site reads its integer straight through `integerOfName`. Any other target is
// resolved on a copy, so `s.target` stays the unresolved target that `cmdInc` and `cmdDec` later
// pass to `assign`.
Step readStep(Interpreter& in, CommandHead& h) {
    Step s;
    in.evaluate(h, 0, s.target);
    const ScriptValue& target = s.target.value();
    if (target.kind == ValueKind::Name && target.site) {
        s.value = in.integerOfName(*target.site);
    } else {
        Slot current = s.target;
        in.resolve(current);
        s.value = in.toInteger(current);
    }
    // With only one argument the step stays 1.
    if (h.argCount > 1) s.step = in.integerArgument(h, 1);
    return s;
}

void cmdInc(Interpreter& in, CommandHead& h, Slot&) {
    const Step s = readStep(in, h);
    // The addition is done on unsigned numbers, so it wraps modulo 2^32; for example 2147483647 +
    // 1 stores -2147483648.
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.value) +
                                               static_cast<std::uint32_t>(s.step));
    in.assign(s.target.value(), ScriptValue::numberValue(sum));
}

void cmdDec(Interpreter& in, CommandHead& h, Slot&) {
    const Step s = readStep(in, h);
    // Compared as unsigned numbers; a larger decrement leaves the variable as it is.
    if (static_cast<std::uint32_t>(s.value) < static_cast<std::uint32_t>(s.step)) return;
    // Reached only when value >= step as unsigned numbers. For example, 5 with step 3 gives 2, and
    // -1 (4294967295) with step 3 gives -4. A step of -1 exceeds every value except -1, so it
    // leaves them unchanged.
    const auto diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.value) -
                                                static_cast<std::uint32_t>(s.step));
    in.assign(s.target.value(), ScriptValue::numberValue(diff));
}

void cmdArray(Interpreter& in, CommandHead& h, Slot&) {
    Slot target;
    in.evaluate(h, 0, target);
    // The count from argument 1 goes unchanged to `declareArray` together with the unresolved
    // target.
    const std::int32_t n = in.numberArgument(h, 1);
    in.declareArray(target.value(), n);
}

// The text of argument i as written, at most 11 characters (for the cmp box).
std::string writtenArgument(Interpreter& in, const CommandHead& h, std::uint32_t i) {
    const ArgSlot& a = h.args[i];
    // Copies from the script text at the argument's position, capped at 11 bytes, so
    // `"abcdefghijklmn"` in the source shows only its first 11 characters.
    return std::string(in.scriptText() + a.pos, std::min<std::uint32_t>(a.length, 11));
}

// Arguments 0 and 2 are the two operands and argument 1 is the comparison keyword; `r` receives
// only a flag.
void cmdCmp(Interpreter& in, CommandHead& h, Slot& r) {
    Slot a, b;
    in.evaluateResolved(h, 0, a);
    in.evaluateResolved(h, 2, b);
    // Strings are compared as they are processed into the string store (a text without NUL
    // bytes reads the same where it stands).
    Piece pa, pb;
    ValueKind ka = a.kind(), kb = b.kind();
    // Both string kinds collapse to Text, so two strings of different string kinds pass the type
    // check below.
    if (isString(ka)) {
        pa = in.readString(a.value());
        ka = ValueKind::Text;
    }
    if (isString(kb)) {
        pb = in.readString(b.value());
        kb = ValueKind::Text;
    }
    // Any other kind mismatch ends the run with a box naming both written arguments and their kind
    // numbers.
    if (ka != kb)
        in.failWithBox(scriptErrorText(ScriptError::ArgumentsMustMatch),
                       "cmp(" + writtenArgument(in, h, 0) + " (type " +
                           std::to_string(static_cast<int>(ka)) + ") and " +
                           writtenArgument(in, h, 2) + " (type " +
                           std::to_string(static_cast<int>(kb)) + "))");
    Slot holder;
    // Bit 0 of the keyword's value decides the last argument to `textDifference`, which is true
    // when the bit is clear.
    const std::int32_t mode = in.toInteger(
        in.keywordArgument(h, 1, kComparisonKeywords, holder));
    std::int32_t difference = 0;
    if (ka == ValueKind::Text)
        difference = pa.length != pb.length
                         ? -1
                         : textDifference(pa.text, pb.text, pa.length, (mode & 1) == 0);
    else
        difference = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.value().number) -
                                               static_cast<std::uint32_t>(b.value().number));
    r.setFlag(relationHolds(mode, difference));
}

using C = CommandClass;
using namespace row_flag;

// The two numbers are the minimum and maximum argument counts that the dispatcher checks; "set"
// and "s" share one handler, and "cmp" may stand only in an argument.
constexpr CommandRow kRows[] = {
    {"set", C::Statement, 2, 2, 0, cmdSet},
    {"s", C::Statement, 2, 2, 0, cmdSet},
    {"inc", C::Statement, 1, 2, 0, cmdInc},
    {"dec", C::Statement, 1, 2, 0, cmdDec},
    {"array", C::Statement, 2, 2, 0, cmdArray},
    {"cmp", C::Argument, 3, 3, 0, cmdCmp},
};

} // namespace

std::span<const CommandRow> valueCommands() {
    return kRows;
}

} // namespace quillet::script
