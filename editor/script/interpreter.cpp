// The run loop, statements, blocks, the dispatcher, the two stacks and the one throw point.
#include "editor/script/interpreter.h"

#include "editor/script/command_table.h"
#include "editor/script/expression.h"
#include "editor/script/script_store.h"
#include "platform/paths.h"

#include <cstring>
#include <exception>

namespace quillet::script {

namespace {

// A cleared frame: what the command stack holds between a push and the parse of its statement.
CommandHead emptyFrame;

// After a command in an argument only an operator, "," or ")" may follow (and "]" when the
// argument is an index, so that a call can compute one).
bool continuesArgument(unsigned char c) {
    switch (c) {
    case '!': case '%': case '&': case ')': case '*': case '+': case ',': case '-': case '/':
    case '<': case '=': case '>': case '|': case ']': case kAltBar:
        return true;
    default:
        return false;
    }
}

} // namespace

Interpreter::Interpreter(Editor& ed, ScriptStore& store, StringStore& strings,
                         RequestChannel& requests, ScriptSignals& signals,
                         ScriptLibrary& library, LastingState& lasting)
    : ed_(ed), store_(store), strings_(strings), requests_(requests), signals_(signals),
      library_(library), lasting_(lasting), version_(QUILLET_VERSION) {
    frames_[0] = &topFrame_;
}

Interpreter::~Interpreter() = default;

// ---- The run loop

void Interpreter::beginRun() {
    if (store_.generation() != scannedGeneration_) {
        heads_.clear();
        expressions_.clear();
        names_.clear();
        scannedGeneration_ = store_.generation();
    }
    scanner_ = Scanner(store_.text(), store_.endPosition(), this);
    slotCount_ = 0;
    slots_[0].setFlag(1); // an else() as the first statement skips its block
    breakState_ = returnState_ = stop_ = false;
    execRequest_ = closeRequest_ = false;
    execPath_.clear();
    variables_.reset(store_);
    params_.clear();
    inFunction_ = false;
    ++lookupGeneration_;
    depth_ = 0;
    frames_[0] = &topFrame_;
    callMode_ = CallMode::TopLevel;
    dialogPass_ = DialogPass::None;
    nesting_ = 0;
    steps_ = 0;
    trace_.resetLevel();
    if (traceArmed_) {
        openTraceLog();
        trace_.setTracing(true);
    }
}

void Interpreter::endRun() {
    trace_.close();
    trace_.setTracing(false);
    traceArmed_ = false;
    variables_.truncate(0);
    params_.clear();
    depth_ = slotCount_ = 0;
    frames_[0] = &topFrame_;
    dialogPass_ = DialogPass::None;
    closeDialog();
    endProgress();
    lasting_.endOfRun();
}

RunOutcome Interpreter::run() {
    RunOutcome out;
    beginRun();
    try {
        std::uint32_t p = scanner_.skipBlanksAndComments(0);
        while (!stopRequested() && !scanner_.atEnd(p)) {
            p += executeStatement(p, slots_[0], CallMode::TopLevel);
            p = scanner_.skipBlanksAndComments(p);
        }
        // Escape that a waiting statement saw (sleep, system) ends the run with its box even
        // when that statement was the last.
        if (escapeDown()) fail(ScriptError::Interrupted);
    } catch (const RunAbandoned&) {
        out.failed = true;
    } catch (const std::exception&) {
        // An internal failure (out of memory): the run ends as after a memory fault.
        accessViolation();
        out.failed = true;
    }
    endRun();
    out.execRequested = execRequest_;
    out.closeRequested = closeRequest_;
    out.execPath = execPath_;
    return out;
}

void Interpreter::accessViolation() {
    try {
        const CommandHead& h = *frames_[depth_];
        std::size_t n = std::min<std::size_t>(h.headLength, 79);
        const char* text = h.headLength ? scanner_.text() + h.pos : "";
        if (const void* nul = std::memchr(text, 0, n))
            n = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
        requests_.submit({RequestKind::MessageBox, "Error - Access Violation Exception",
                          std::string(text, n), Buttons::Ok, Icon::Error, 0});
    } catch (const std::exception&) {
        // Nothing more can be shown.
    } catch (const RunAbandoned&) {
    }
}

bool Interpreter::openTraceLog() {
    if (trace_.isOpen()) return false;
    // A log that cannot be opened stays absent: tracing then writes nothing.
    return trace_.open(platform::joinPath(scriptDirectory_, "script.log"));
}

// ---- Statements

CommandHead& Interpreter::headAt(std::uint32_t p) {
    if (CommandHead* h = heads_.find(p)) return *h;
    return heads_.insert(p, parseHead(scanner_, p));
}

std::uint32_t Interpreter::afterComments(CommandHead& h) {
    if (h.afterComments == kUnknown) h.afterComments = scanner_.skipBlanksAndComments(h.end());
    return h.afterComments;
}

std::uint32_t Interpreter::headEnd() const {
    return frames_[depth_]->end();
}

std::uint32_t Interpreter::executeStatement(std::uint32_t p, Slot& r, CallMode mode) {
    if (scanner_.atEnd(p)) return 0;
    return runStatement(headAt(p), r, mode) - p;
}

std::uint32_t Interpreter::runStatement(CommandHead& h, Slot& r, CallMode mode) {
    const CallMode saved = callMode_;
    callMode_ = mode;
    frames_[depth_] = &h;
    poll();
    const char* head = scanner_.text() + h.pos;
    if (trace_.active()) {
        trace_.line("============================================================");
        trace_.line("%.*s", static_cast<int>(h.headLength), head);
    }
    const bool block = dispatch(h, r);
    if (trace_.active()) {
        const ScriptValue& v = r.value();
        const int n = static_cast<int>(h.headLength);
        if (isInteger(v.kind))
            trace_.line("...done %.*s return= %d", n, head, v.number);
        else if (isString(v.kind))
            trace_.line("...done %.*s return= %.*s", n, head, static_cast<int>(v.length), v.text);
        else
            trace_.line("...done %.*s return undefined", n, head);
    }
    std::uint32_t q;
    if (mode == CallMode::Argument) {
        if (h.afterBlanks == kUnknown) h.afterBlanks = scanner_.skipBlanks(h.end());
        q = h.afterBlanks;
        if (scanner_.atEnd(q) || !continuesArgument(scanner_.at(q)))
            fail(ScriptError::CommandSyntax);
    } else if (h.statementEnd != kUnknown) {
        q = h.statementEnd;
    } else {
        q = afterComments(h);
        if (scanner_.is(q, ';'))
            ++q;
        else if (block)
            q = skipBlock(h, q);
        else
            fail(ScriptError::TerminatorMissing);
        h.statementEnd = q;
    }
    callMode_ = saved;
    return q;
}

std::uint32_t Interpreter::executeCall(std::uint32_t pos, Slot& out) {
    // A call starts a statement of its own: its expressions nest afresh.
    const std::uint32_t nesting = nesting_;
    nesting_ = 0;
    pushFrame();
    const std::uint32_t n = executeStatement(pos, out, CallMode::Argument);
    popFrame();
    nesting_ = nesting;
    return n;
}

void Interpreter::nestingFault(std::uint32_t at) {
    const std::uint32_t end = headEnd();
    failAt(ScriptError::ExpressionSyntax, scanner_.text() + at, end > at ? end - at : 0);
}

// ---- Blocks

void Interpreter::shapeBlock(CommandHead& h) {
    if (h.shape != BlockShape::Unknown) return;
    const std::uint32_t q = afterComments(h);
    if (scanner_.is(q, ';')) {
        h.shape = BlockShape::Empty;
        return;
    }
    const std::uint32_t n = scanner_.scanName(q);
    if (n > q && scanner_.is(n, '(')) {
        // One statement: a name and its arguments followed by ";".
        const std::uint32_t t = scanner_.skipBlanksAndComments(
            scanner_.skipGroup(n, scanner_.end(), ScriptError::TerminatorMissing));
        if (scanner_.atEnd(t)) fail(ScriptError::TerminatorMissing);
        if (scanner_.at(t) == ';') {
            h.shape = BlockShape::Single;
            h.blockStart = q;
            return;
        }
    }
    if (!scanner_.is(q, '{')) fail(ScriptError::BlockMissing);
    h.shape = BlockShape::Braced;
    h.blockStart = q + 1;
}

std::uint32_t Interpreter::runStatements(CommandHead& owner, Slot& r) {
    if (owner.bodyStart == kUnknown) owner.bodyStart = scanner_.skipBlanksAndComments(owner.blockStart);
    std::uint32_t p = owner.bodyStart;
    // Statements follow each other the same way every time: the chain is remembered.
    CommandHead** link = &owner.bodyHead;
    while (!scanner_.atEnd(p) && scanner_.at(p) != '}' && !returnState_ && !breakState_ &&
           !stopRequested()) {
        if (!*link) *link = &headAt(p);
        CommandHead& h = **link;
        runStatement(h, r, CallMode::Block);
        if (h.nextStart == kUnknown) h.nextStart = scanner_.skipBlanksAndComments(h.statementEnd);
        p = h.nextStart;
        link = &h.nextHead;
    }
    return p;
}

bool Interpreter::runShapedBlock(CommandHead& h, Slot& r) {
    pushFrame();
    trace_.raise();
    bool atEof = false;
    if (h.shape == BlockShape::Single)
        executeStatement(h.blockStart, r, CallMode::Block);
    else
        atEof = scanner_.atEnd(runStatements(h, r));
    trace_.lower();
    popFrame();
    return atEof;
}

void Interpreter::executeBlock(Slot& r) {
    CommandHead& h = *frames_[depth_];
    Slot& s = pushSlot();
    shapeBlock(h);
    if (h.shape != BlockShape::Empty) {
        const std::uint32_t mark = variables_.size();
        const bool atEof = runShapedBlock(h, s);
        truncateVariables(mark);
        if (atEof) fail(ScriptError::BlockAtEof);
    }
    // A return value travels out of nested blocks.
    if (returnState_) r.assign(s);
    popSlot();
}

std::uint32_t Interpreter::skipBlock(CommandHead& h, std::uint32_t q) {
    if (h.blockEnd != kUnknown) return h.blockEnd;
    const Scanner& s = scanner_;
    // Statements are stepped over until a "{" or ";" turns up.
    while (!s.is(q, '{') && !s.is(q, ';')) {
        const std::uint32_t n = s.skipNameAndGroup(q, ScriptError::BlockMissing);
        if (n == q) fail(ScriptError::BlockMissing);
        q = s.skipBlanksAndComments(n);
    }
    if (s.at(q) == ';') return h.blockEnd = q + 1;
    // Braces are counted; statements (with literals in their arguments) are stepped over whole.
    std::uint32_t depth = 0;
    for (;;) {
        if (s.atEnd(q)) fail(ScriptError::BlockAtEof);
        const unsigned char c = s.at(q);
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return h.blockEnd = q + 1;
        q = s.skipBlanksAndComments(q + 1);
        q = s.skipNameAndGroup(q, ScriptError::BlockAtEof);
        q = s.skipBlanksAndComments(q);
    }
}

// ---- The dispatcher

bool Interpreter::dispatch(CommandHead& h, Slot& r) {
    breakState_ = false;
    if (!h.rowKnown) {
        const std::string_view name(scanner_.text() + h.pos, h.nameLength);
        h.row = findCommand(name);
        if (!h.row) h.row = findDialogCommand(name);
        h.rowKnown = true;
    }
    // A dialog box's block holds control statements only.
    if ((dialogPass_ == DialogPass::Layout || dialogPass_ == DialogPass::Build) &&
        (!h.row || !h.row->has(row_flag::kDialogBlock)))
        fail(ScriptError::CommandNotFound);
    // The control commands are commands only inside actions.
    if (!h.row || (h.row->has(row_flag::kInActions) && dialogPass_ != DialogPass::Action))
        return callOrDeclare(h, r);
    const CommandRow& row = *h.row;
    // A head stands as a statement or in an argument, always the same: one check is enough.
    if (!h.checked && !row.has(row_flag::kNoChecks)) {
        const bool badClass = (row.cls == CommandClass::Statement &&
                               callMode_ == CallMode::Argument) ||
                              (row.cls == CommandClass::Argument && callMode_ != CallMode::Argument);
        const bool badCount = h.argCount < row.minArgs || h.argCount > row.maxArgs;
        auto countFault = [&] {
            fail(row.has(row_flag::kFewIsShort) && h.argCount < row.minArgs
                     ? ScriptError::InsufficientArguments
                     : ScriptError::ArgumentCount);
        };
        auto classFault = [&] {
            fail(callMode_ == CallMode::Argument ? ScriptError::CannotBeArgument
                                                 : ScriptError::MustBeArgument);
        };
        if (row.has(row_flag::kCountFirst) && badCount) countFault();
        if (badClass) classFault();
        if (badCount) countFault();
        h.checked = true;
    }
    if (!row.handler) fail(ScriptError::NotAvailable);
    const std::uint32_t mark = strings_.used();
    row.handler(*this, h, r);
    if (strings_.used() != mark && !row.has(row_flag::kKeepsStrings)) strings_.releaseTo(mark);
    return row.has(row_flag::kBlock);
}

// ---- The stacks

void Interpreter::pushFrame() {
    if (depth_ > kCommandStackSize - 2) fail(ScriptError::CommandStack);
    frames_[++depth_] = &emptyFrame;
}

Slot& Interpreter::pushSlot() {
    if (slotCount_ > kResultStackSize - 2) fail(ScriptError::ReturnStack);
    Slot& s = slots_[++slotCount_];
    s.setFlag(1);
    return s;
}

// ---- Errors

void Interpreter::showAndAbandon(const std::string& caption, const char* text,
                                 std::size_t length) {
    // An open script dialog box goes first.
    closeDialog();
    dialogPass_ = DialogPass::None;
    // The box shows at most 511 bytes of the script text, up to a NUL.
    std::size_t n = std::min<std::size_t>(length, 511);
    if (n && text) {
        if (const void* nul = std::memchr(text, 0, n))
            n = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    } else {
        n = 0;
    }
    requests_.submit({RequestKind::MessageBox, caption, std::string(text ? text : "", n),
                      Buttons::Ok, Icon::Error, 0});
    failQuietly();
}

void Interpreter::fail(ScriptError id) {
    const CommandHead& h = *frames_[depth_];
    failAt(id, scanner_.text() + h.pos, h.headLength);
}

void Interpreter::failAt(ScriptError id, const char* text, std::uint32_t length) {
    showAndAbandon(scriptErrorText(id), text, length);
}

void Interpreter::failWithBox(const std::string& caption, const std::string& text) {
    showAndAbandon(caption, text.data(), text.size());
}

// The one throw point: every error leaves the run from here, to the run loop's end steps.
void Interpreter::failQuietly() {
    throw RunAbandoned{};
}

void Interpreter::failMissingArgument(std::uint32_t i) {
    const CommandHead& h = *frames_[depth_];
    showAndAbandon(" argument " + std::to_string(i) + " not found", scanner_.text() + h.pos,
                   h.headLength);
}

void Interpreter::scanFault(ScriptError id, std::uint32_t at) {
    // The text from the fault to the end of its line.
    std::uint32_t e = at;
    while (e < scanner_.end() && scanner_.at(e) != '\r' && scanner_.at(e) != '\n')
        ++e;
    failAt(id, scanner_.text() + at, e - at);
}

} // namespace quillet::script
