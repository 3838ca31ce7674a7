// Control flow: if, do, while, until, loop, else, elseif, break, return, nul.
//
// A block command evaluates its condition into the result slot it was given, runs its block
// (executeBlock) and leaves stepping over the block to the statement. Loops end at once when a
// break, a return or the stop request ends their block: the condition is not evaluated again,
// because evaluating a command there would clear the break state.
#include "editor/script/command_table.h"
#include "editor/script/interpreter.h"

#include <chrono>
#include <thread>

namespace quillet::script {

namespace {

bool leaving(const Interpreter& in) {
    return in.returnState() || in.breakState() || in.stopRequested();
}

void condition(Interpreter& in, CommandHead& h, Slot& r) {
    // Resolved now: what an else() reads later is this value, not the name again.
    in.evaluateResolved(h, 0, r);
}

void cmdIf(Interpreter& in, CommandHead& h, Slot& r) {
    condition(in, h, r);
    if (in.toInteger(r) != 0) in.executeBlock(r);
}

void cmdDo(Interpreter& in, CommandHead&, Slot& r) {
    in.executeBlock(r);
    in.setBreak(false);
}

void cmdWhile(Interpreter& in, CommandHead& h, Slot& r) {
    condition(in, h, r);
    while (in.toInteger(r) != 0 && !leaving(in)) {
        in.poll();
        in.executeBlock(r);
        if (leaving(in)) break;
        condition(in, h, r);
    }
    in.setBreak(false);
}

void cmdUntil(Interpreter& in, CommandHead& h, Slot& r) {
    for (;;) {
        in.poll();
        in.executeBlock(r);
        if (leaving(in)) break;
        condition(in, h, r);
        if (in.toInteger(r) != 0) break;
    }
    in.setBreak(false);
}

void cmdLoop(Interpreter& in, CommandHead& h, Slot& r) {
    condition(in, h, r);
    const std::int32_t n = in.toInteger(r);
    if (n < 0) in.fail(ScriptError::LoopUnderrun);
    for (std::int32_t i = 0; i < n && !leaving(in); ++i) {
        in.poll();
        in.executeBlock(r);
    }
    in.setBreak(false);
}

void cmdElse(Interpreter& in, CommandHead&, Slot& r) {
    if (in.toInteger(r) == 0) in.executeBlock(r);
}

void cmdElseif(Interpreter& in, CommandHead& h, Slot& r) {
    if (in.toInteger(r) != 0) return;
    condition(in, h, r);
    if (in.toInteger(r) != 0) in.executeBlock(r);
}

void cmdBreak(Interpreter& in, CommandHead&, Slot&) {
    in.setBreak(true);
}

void cmdReturn(Interpreter& in, CommandHead& h, Slot& r) {
    if (h.argCount > 0) in.evaluateResolved(h, 0, r);
    in.setReturn();
}

void cmdNul(Interpreter&, CommandHead&, Slot&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

using C = CommandClass;
using namespace row_flag;

constexpr CommandRow kRows[] = {
    {"if", C::Statement, 1, 1, kBlock, cmdIf},
    {"do", C::Statement, 0, 0, kBlock, cmdDo},
    {"until", C::Statement, 1, 1, kBlock, cmdUntil},
    {"while", C::Statement, 1, 1, kBlock, cmdWhile},
    {"else", C::Statement, 0, 0, kBlock, cmdElse},
    {"elseif", C::Statement, 1, 1, kBlock, cmdElseif},
    {"loop", C::Statement, 1, 1, kBlock, cmdLoop},
    {"break", C::Statement, 0, 0, 0, cmdBreak},
    {"return", C::Statement, 0, 1, 0, cmdReturn},
    {"nul", C::Either, 0, kMaxArguments, kNoChecks, cmdNul},
};

} // namespace

std::span<const CommandRow> flowCommands() {
    return kRows;
}

} // namespace quillet::script
