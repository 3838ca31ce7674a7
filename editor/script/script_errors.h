// Script errors: the message ids with their texts, and the exception that leaves a run.
#pragma once

namespace quillet::script {

// The ids are the string-table entries of the texts (53-97); the last two are our own.
enum class ScriptError : int {
    StrfFormat = 53,
    MustBeArgument = 54,
    CannotBeArgument = 55,
    ArgumentCount = 56,
    InsufficientArguments = 57,
    MustBeString = 58,
    CannotBeString = 59,
    DivideByZero = 60,
    ArgumentsMustMatch = 61,
    CommandNotFound = 62,
    RegisterNumber = 63,
    VariableNotFound = 64,
    MustBeVariable = 65,
    CommandStack = 66,
    ReturnStack = 67,
    NoParameters = 68,
    CommandAtEof = 69,
    ArgumentAtEof = 70,
    TextStringAtEof = 71,
    TerminatorMissing = 73,
    BlockAtEof = 74,
    CommentAtEof = 75,
    QuotesAtEof = 76,
    Interrupted = 77,
    BlockMissing = 78,
    LoopUnderrun = 79,
    CommandSyntax = 80,
    Assignment = 81,
    ExpressionAtEof = 82,
    ExpectedValue = 83,
    ExpectedTwoPart = 84,
    MissingExpression = 85,
    ExpectedAfterUnary = 86,
    ExpressionSyntax = 87,
    MustBeInDialog = 88,
    NotSupportedByControl = 89,
    AllocateFailed = 90,
    ExitInDialog = 91,
    ExecInDialog = 92,
    CannotBeInDialog = 93,
    ArrayDefined = 95,
    OutputTooLarge = 97,
    StepLimit = 200,    // the host's limit of steps per run was reached
    NotAvailable = 201, // a command this build does not provide yet
};

// The message text (at most 79 characters).
const char* scriptErrorText(ScriptError id);

// Thrown once the error's box has been shown; only the run loop catches it.
struct RunAbandoned {};

} // namespace quillet::script
