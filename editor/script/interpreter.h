// The interpreter: runs the loaded script statement by statement, straight from its text.
//
// One interpreter belongs to the engine. What outlives runs (registers, time record, progress
// value, text areas) is the engine's LastingState, which the interpreter works on; the trace
// setting and the host's settings outlive runs too; everything else is reset when a run starts. A run happens on one thread (the
// script thread, or the caller of ScriptEngine::runNow). Commands reach the editor's buffers
// under the editor lock; requests for the main thread go through the request channel.
//
// Errors: every script error goes through fail(), the one throw point, which shows the error
// box and throws RunAbandoned; run() is the one protected loop and always reaches its end steps.
#pragma once

#include "editor/script/command_head.h"
#include "editor/script/expression.h"
#include "editor/script/lasting_state.h"
#include "editor/script/position_cache.h"
#include "editor/script/script_requests.h"
#include "editor/script/script_value.h"
#include "editor/script/string_store.h"
#include "editor/script/trace_log.h"
#include "editor/script/variable_table.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {
struct Editor;
}

namespace quillet::script {

class ScriptStore;
class ScriptLibrary;
enum class CallMode : std::uint8_t { TopLevel = 0, Block = 1, Argument = 2 };
enum class DialogPass : std::uint8_t { None, Layout, Build, Action };

// The script dialog box of a run while it is built and open (one at a time).
struct OpenDialog {
    DialogLayout layout;
    std::vector<CommandHead*> actions; // the control statement of each control of layout
    std::shared_ptr<DialogEvents> events = std::make_shared<DialogEvents>();
    std::int32_t stack = 12; // the stack position, dialog units from the top
    ControlKind acting = ControlKind::Static; // the kind whose action runs
    std::optional<std::int32_t> exitValue;    // set by dlgexit
    bool withWindow = false;
};

inline constexpr std::uint32_t kCommandStackSize = 58;
inline constexpr std::uint32_t kResultStackSize = 40;
// Parenthesis groups and index brackets nested deeper than this end the run.
inline constexpr std::uint32_t kMaxNesting = 64;
inline constexpr std::uint64_t kNoStepLimit = ~std::uint64_t(0);
// The timer tick that timed waits count in.
inline constexpr int kTimerTickMs = 10;

// Flags that other threads set and the run reads with one atomic load.
struct ScriptSignals {
    std::atomic<bool> escape{false}; // the Escape key is down (batch mode: SIGINT)
    std::atomic<bool> keyHit{false}; // a key went down in the editor window since it was read
};

// What one run left behind for the run cycle.
struct RunOutcome {
    bool failed = false;       // ended on an error box
    bool execRequested = false;
    bool closeRequested = false;
    std::string execPath;
};

class Interpreter : private FaultSink {
public:
    Interpreter(Editor& ed, ScriptStore& store, StringStore& strings, RequestChannel& requests,
                ScriptSignals& signals, ScriptLibrary& library, LastingState& lasting);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // ---- The run.
    // Performs one run over the loaded script (the run loop).
    RunOutcome run();
    // Asks the run to end before its next statement (every block and loop ends at its check).
    void requestStop() { externalStop_.store(true, std::memory_order_relaxed); }
    void clearExternalStop() { externalStop_.store(false, std::memory_order_relaxed); }
    // The stop asked for from another thread (shut-down), which other threads may read too.
    bool externalStopRequested() const { return externalStop_.load(std::memory_order_relaxed); }
    bool stopRequested() const {
        return stop_ || externalStop_.load(std::memory_order_relaxed);
    }

    // ---- Settings the host gives (before a run).
    void setScriptDirectory(std::string dir) { scriptDirectory_ = std::move(dir); }
    const std::string& scriptDirectory() const { return scriptDirectory_; }
    // Statements and loop passes allowed per run (kNoStepLimit: no limit).
    void setStepLimit(std::uint64_t steps) { stepLimit_ = steps; }
    void allowShellCommands(bool allowed) { shellCommands_ = allowed; }
    bool shellCommandsAllowed() const { return shellCommands_; }
    void armTrace(bool armed) { traceArmed_ = armed; }
    bool traceArmed() const { return traceArmed_; }
    void setVersionText(std::string v) { version_ = std::move(v); }
    void setPrintHeader(std::string header) { printHeader_ = std::move(header); }
    const std::string& printHeader() const { return printHeader_; }

    // ---- State that outlives runs.
    LastingState& lasting() { return lasting_; }
    void setTabValue(std::int32_t t) { tabValue_ = t; }

    // ---- For commands: arguments and values.
    Editor& editor() { return ed_; }
    StringStore& strings() { return strings_; }
    const char* scriptText() const { return scanner_.text(); }
    const Scanner& scanner() const { return scanner_; }
    CallMode callMode() const { return callMode_; }
    DialogPass dialogPass() const { return dialogPass_; }

    // Argument i of the head as it evaluates: a name stays a name. A missing argument ends the
    // run with the box " argument %d not found".
    void evaluate(CommandHead& h, std::uint32_t i, Slot& out);
    // The same with a name resolved to its value.
    void evaluateResolved(CommandHead& h, std::uint32_t i, Slot& out);
    // An integer argument (a string is "argument cannot be a string").
    std::int32_t integerArgument(CommandHead& h, std::uint32_t i);
    // An argument that must be of kind number.
    std::int32_t numberArgument(CommandHead& h, std::uint32_t i);
    // A string argument placed in the string store (literal processed, text copied).
    Piece stringArgument(CommandHead& h, std::uint32_t i, LineEnds ends = LineEnds::CrLf);
    // A value that is a literal or text placed in the string store; any other kind fails with
    // "argument must be a string".
    Piece placeString(const ScriptValue& v, LineEnds ends = LineEnds::CrLf);
    // A string for a command that only reads it while it runs: a text without NUL bytes is used
    // where it stands (it must outlive the use, as `v`'s slot does), anything else is placed as
    // placeString places it. The bytes read are the same either way.
    Piece readString(const ScriptValue& v);
    // Argument i, resolved, for a command that uses it at once and evaluates nothing after it: a
    // variable's value is a view of the variable itself (its text is not copied); anything else
    // is resolved into `holder`.
    ScriptValue finalArgumentView(CommandHead& h, std::uint32_t i, Slot& holder);
    // The keyword value of argument i, by one rule for every command: a name listed in `keywords`
    // gives its value; any other name gives `otherName` when the command has such a default and
    // is otherwise resolved as any argument's name is (an unknown one then fails as usual); a
    // value that is not a name is used as it is. `holder` keeps the value.
    struct Keyword {
        std::string_view name;
        std::int32_t value;
    };
    ScriptValue keywordArgument(CommandHead& h, std::uint32_t i, std::span<const Keyword> keywords,
                                Slot& holder, std::optional<std::int32_t> otherName = {});

    // Replaces a name by what it names (register, system value, numeral or variable).
    void resolve(Slot& v);
    // The integer a value stands for (a name is resolved first).
    std::int32_t toInteger(const Slot& v);
    std::int32_t toInteger(const ScriptValue& v);

    // ---- For commands: variables.
    // Assigns `value` (names already resolved) to the target as written (a name or register).
    void assign(const ScriptValue& target, const ScriptValue& value);
    void declareArray(const ScriptValue& target, std::int32_t count);

    // ---- For commands: blocks and flow.
    // Runs the block after the current head with `r` as the enclosing result slot.
    void executeBlock(Slot& r);
    bool breakState() const { return breakState_; }
    void setBreak(bool on) { breakState_ = on; }
    bool returnState() const { return returnState_; }
    void setReturn() { returnState_ = true; }
    // Counts a loop pass as a step and reads the Escape key.
    void poll() {
        if (signals_.escape.load(std::memory_order_relaxed)) fail(ScriptError::Interrupted);
        if (++steps_ > stepLimit_) fail(ScriptError::StepLimit);
    }
    void stopRun() { stop_ = true; }
    bool escapeDown() const { return signals_.escape.load(std::memory_order_relaxed); }
    void requestExec(std::string path) {
        execPath_ = std::move(path);
        execRequest_ = true;
        stop_ = true;
    }
    void requestClose() {
        closeRequest_ = true;
        stop_ = true;
    }

    // ---- For commands: the main thread and the fixed areas.
    std::optional<int> request(const ScriptRequest& r) { return requests_.submit(r); }
    void alarm(int kind) { requests_.alarm(kind); }
    // Tells the window the run state word changed (it was set in the editor).
    void announceRunState() { requests_.runStateChanged(); }
    void errorListFlag(bool present) { requests_.errorListFlag(present); }
    ScriptLibrary& library() { return library_; }
    const std::string& versionText() const { return version_; }
    TraceLog& trace() { return trace_; }
    // Opens the log if it is not open; true when this call opened it.
    bool openTraceLog();

    // ---- Script dialog boxes and the progress bar (interpreter_dialog.cpp).
    // The dialog being built or open, or null.
    OpenDialog* dialog() { return dialog_.get(); }
    // dlgbox: builds the dialog of head h, shows it, runs its actions until it ends; the result
    // (the button's id, dlgexit's value, 2 when closed) goes to r and the last dialog result.
    void runDialog(CommandHead& h, Slot& r);
    // A ctrl* command on control `id`: through the window, or on the records without one.
    std::int32_t controlCommand(ControlOp op, std::int32_t id, std::int32_t value,
                                std::string& text);
    void showProgress(const std::string& title, std::int32_t value, std::int32_t max);
    void progressChanged(std::int32_t value);
    void endProgress();

    // ---- Errors (each shows its box and ends the run).
    [[noreturn]] void fail(ScriptError id);
    [[noreturn]] void failAt(ScriptError id, const char* text, std::uint32_t length);
    [[noreturn]] void failWithBox(const std::string& caption, const std::string& text);
    // A system error box was already shown: end the run.
    [[noreturn]] void failQuietly();
    [[noreturn]] void failMissingArgument(std::uint32_t i);

    // ---- Used by the expression evaluator.
    const Expression& expressionAt(std::uint32_t pos, std::uint32_t length);
    const NameSite& nameSiteAt(std::uint32_t pos, std::uint32_t length);
    // The integer a name stands for (numerals, registers and integer variables without a slot).
    std::int32_t integerOfName(const NameSite& site) {
        if (!trace_.active()) {
            if (site.cls == NameClass::Numeral) return site.value;
            if (site.cls == NameClass::Register) return lasting_.registers.cells[site.value];
            if (site.cls == NameClass::Variable && !site.hasIndex && !site.parameter &&
                site.generation == lookupGeneration_) {
                const VariableEntry& e = variables_[site.entry];
                if (isInteger(e.valueKind())) return e.payload;
            }
        }
        return integerOfNameSlowly(site);
    }
    // Runs the call at `pos` in argument mode and leaves its result in `out`; returns the
    // characters it took (head and blanks).
    std::uint32_t executeCall(std::uint32_t pos, Slot& out);
    void enterNesting(std::uint32_t at) {
        if (++nesting_ > kMaxNesting) nestingFault(at);
    }
    void leaveNesting() { --nesting_; }
    // Where the current head ends (expression faults quote from their place to here).
    std::uint32_t headEnd() const;

private:
    friend struct FunctionCall;

    [[noreturn]] void scanFault(ScriptError id, std::uint32_t at) override;
    [[noreturn]] void nestingFault(std::uint32_t at);
    [[noreturn]] void showAndAbandon(const std::string& caption, const char* text,
                                     std::size_t length);

    void beginRun();
    void runDialogPass(DialogPass pass, Slot& r);
    void runControlAction(std::size_t index, Slot& r);
    // Dismisses the dialog (first of all when an error ends the run inside it).
    void closeDialog();
    void setRunState(std::uint32_t state);
    void endRun();
    void accessViolation();
    CommandHead& headAt(std::uint32_t p);
    std::uint32_t executeStatement(std::uint32_t p, Slot& r, CallMode mode);
    // Runs the statement of head h; returns the position after it (its terminator or block;
    // after the head and its blanks in argument mode).
    std::uint32_t runStatement(CommandHead& h, Slot& r, CallMode mode);
    bool dispatch(CommandHead& h, Slot& r);
    bool callOrDeclare(CommandHead& h, Slot& r);
    void callFunction(std::uint32_t entry, CommandHead& caller, Slot& r);
    void runBody(CommandHead& decl, Slot& callSlot);
    std::uint32_t afterComments(CommandHead& h);
    std::uint32_t skipBlock(CommandHead& h, std::uint32_t from);
    void shapeBlock(CommandHead& h);
    // Runs the statements of a braced block from the first after "{" to its "}" (or the end,
    // a break, a return or the stop request); returns where it stopped.
    std::uint32_t runStatements(CommandHead& owner, Slot& r);
    // Runs a shaped (non-empty) block in a frame of its own; true when it reached the end.
    bool runShapedBlock(CommandHead& h, Slot& r);

    void pushFrame();
    void popFrame() {
        if (depth_) --depth_;
    }
    Slot& pushSlot();
    void popSlot() {
        if (slotCount_) --slotCount_;
    }

    std::int32_t integerOfNameSlowly(const NameSite& site);
    void resolveName(const NameSite& site, Slot& out);
    void traceResolution(const Slot& out);
    void resolveVariable(const NameSite& site, Slot& out);
    std::uint32_t evaluateIndex(const NameSite& site);
    std::uint32_t findForRead(const NameSite& site, std::uint32_t index, bool& isParameter);
    void readSystemValue(int id, Slot& out);
    void storeRegister(int cell, const ScriptValue& value);
    void truncateVariables(std::uint32_t count);

    Editor& ed_;
    ScriptStore& store_;
    StringStore& strings_;
    RequestChannel& requests_;
    ScriptSignals& signals_;
    ScriptLibrary& library_;
    LastingState& lasting_;
    Scanner scanner_;
    std::uint64_t scannedGeneration_ = ~std::uint64_t(0);

    PositionCache<CommandHead> heads_;
    PositionCache<std::unique_ptr<Expression>> expressions_;
    PositionCache<NameSite> names_;

    std::array<CommandHead*, kCommandStackSize> frames_{};
    std::uint32_t depth_ = 0;
    CommandHead topFrame_; // the frame before any statement was parsed
    std::array<Slot, kResultStackSize> slots_;
    std::uint32_t slotCount_ = 0;

    VariableTable variables_;
    ParameterTable params_;
    bool inFunction_ = false;
    // Changes whenever a found variable may no longer be the first match (the table shrank or
    // the parameters changed), so names can remember where they found their variable.
    std::uint64_t lookupGeneration_ = 1;

    CallMode callMode_ = CallMode::TopLevel;
    DialogPass dialogPass_ = DialogPass::None;
    std::unique_ptr<OpenDialog> dialog_;
    bool progressShown_ = false;
    bool breakState_ = false;
    bool returnState_ = false;
    bool stop_ = false;
    std::atomic<bool> externalStop_{false};
    bool execRequest_ = false;
    bool closeRequest_ = false;
    std::string execPath_;
    std::uint32_t nesting_ = 0;
    std::uint64_t steps_ = 0;
    std::uint64_t stepLimit_ = kNoStepLimit;
    bool shellCommands_ = true;

    std::string scriptDirectory_;
    std::string version_;
    std::string printHeader_;
    bool traceArmed_ = false;
    TraceLog trace_;
    std::int32_t tabValue_ = 8;
};

} // namespace quillet::script
