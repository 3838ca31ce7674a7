// The texts of the script errors.
#include "editor/script/script_errors.h"

namespace quillet::script {

// Each case returns a string literal, so the pointer has static storage: callers may keep it past
// the call and must neither free nor change it. The result depends only on the id, and no state is
// touched.
const char* scriptErrorText(ScriptError id) {
    // The switch has no default label, so a compiler's enumeration-switch warning can flag an
    // enumerator added later without a text. Without that warning, such an id would quietly reach
    // the generic fallback below.
    switch (id) {
    case ScriptError::StrfFormat: return "strf format data is not a string";
    case ScriptError::MustBeArgument: return "command must be an argument";
    case ScriptError::CannotBeArgument: return "command cannot be an argument";
    case ScriptError::ArgumentCount: return "incorrect argument count";
    case ScriptError::InsufficientArguments: return "insufficient number of arguments";
    case ScriptError::MustBeString: return "argument must be a string";
    case ScriptError::CannotBeString: return "argument cannot be a string";
    case ScriptError::DivideByZero: return "divide by zero";
    case ScriptError::ArgumentsMustMatch: return "arguments must match";
    case ScriptError::CommandNotFound: return "command not found";
    case ScriptError::RegisterNumber: return "can use variable number 0 to 9 only";
    case ScriptError::VariableNotFound: return "variable not found";
    case ScriptError::MustBeVariable: return "argument must be a variable";
    case ScriptError::CommandStack: return "out of command stack space";
    case ScriptError::ReturnStack: return "out of return stack space";
    case ScriptError::NoParameters: return "cannot find any parameters";
    case ScriptError::CommandAtEof: return "command at eof";
    case ScriptError::ArgumentAtEof: return "argument at eof";
    case ScriptError::TextStringAtEof: return "text string at eof";
    case ScriptError::TerminatorMissing: return "command terminator missing";
    case ScriptError::BlockAtEof: return "command block at eof";
    case ScriptError::CommentAtEof: return "comment at eof";
    case ScriptError::QuotesAtEof: return "quotes at eof";
    // This is the text a run ends with when Escape is pressed inside an open script dialog box
    // (DialogEvent::Interrupt).
    case ScriptError::Interrupted: return "script interrupted by user";
    case ScriptError::BlockMissing: return "command block missing";
    case ScriptError::LoopUnderrun: return "loop underrun error";
    case ScriptError::CommandSyntax: return "command syntax error";
    case ScriptError::Assignment: return "assignment not allowed, try ==?";
    case ScriptError::ExpressionAtEof: return "mathematical expression at eof";
    case ScriptError::ExpectedValue: return "expected value or unary expression";
    case ScriptError::ExpectedTwoPart: return "expected two part expression";
    case ScriptError::MissingExpression: return "missing expression";
    case ScriptError::ExpectedAfterUnary: return "expected a value to follow unary";
    case ScriptError::ExpressionSyntax: return "expression syntax error";
    case ScriptError::MustBeInDialog: return "command must be within dlgbox command block";
    case ScriptError::NotSupportedByControl: return "command not supported by this control";
    case ScriptError::AllocateFailed: return "command failed to allocate text buffer";
    case ScriptError::ExitInDialog: return "cannot use exit() here, use dlgexit()";
    case ScriptError::ExecInDialog: return "exec() from dlgbox() is not allowed";
    case ScriptError::CannotBeInDialog: return "command cannot be within dlgbox command block";
    case ScriptError::ArrayDefined: return "array already defined";
    case ScriptError::OutputTooLarge: return "insufficient memory to output (text * qantity)";
    // The last two ids lie beyond the block 53-97. The switch matches by enumerator, so the gap
    // between the values makes no difference here.
    case ScriptError::StepLimit: return "script step limit reached";
    case ScriptError::NotAvailable: return "command not available in this version";
    }
    // This is reached for an int cast to ScriptError that names no enumerator. Examples are 72, 94
    // and 96, which the enum skips, or any value outside 53-97 and 200-201.
    return "script error";
}

} // namespace quillet::script
