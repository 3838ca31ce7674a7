// Interaction and run control: ok_box, cancel_box, alarm, file, system, ls, trace, exec, exit,
// close.
#include "editor/settings/settings_script_path.h"
#include "editor/script/command_table.h"
#include "editor/script/commands_shared.h"
#include "editor/script/interpreter.h"
#include "platform/file_info.h"
#include "platform/process.h"

#include <cstdio>

namespace quillet::script {

namespace {

// The keywords of ok_box, alarm and file; each command gives the names it does not list a
// default of its own.
constexpr Interpreter::Keyword kIconKeywords[] = {
    {"noicon", 0},  {"question", 0x10},    {"query", 0x10}, {"exclamation", 0x20},
    {"warning", 0x20}, {"asterisk", 0x30}, {"information", 0x30}, {"error", 0x40},
    {"hand", 0x40}};
constexpr Interpreter::Keyword kAlarmKeywords[] = {{"error", 2}, {"warning", 0}, {"note", 1}};
constexpr Interpreter::Keyword kFileKeywords[] = {
    {"save_upd", 0}, {"save", 0},     {"rewrite", 1},  {"new", 4},       {"trash", 5},
    {"open", 8},     {"open_ql", 9},  {"save_to", 18}, {"save_new", 19}, {"claim", 40}};

Icon iconOf(std::int32_t style) {
    switch (style) {
    case 0x10: return Icon::Question;
    case 0x20: return Icon::Warning;
    case 0x30: return Icon::Information;
    case 0x40: return Icon::Error;
    default: return Icon::None;
    }
}

// ok_box and cancel_box: one box with OK and Cancel; the result tells whether `wanted` closed it.
template <int wanted>
void cmdBox(Interpreter& in, CommandHead& h, Slot& r) {
    Slot title, text;
    in.evaluateResolved(h, 0, title);
    in.evaluateResolved(h, 1, text);
    Slot holder;
    const std::int32_t icon = in.toInteger(in.keywordArgument(h, 2, kIconKeywords, holder, 0));
    const Piece t = in.placeString(title.value());
    const Piece x = in.placeString(text.value());
    std::string& area = in.lasting().titleArea;
    area.assign(t.text, std::min<std::uint32_t>(t.length, 254));
    if (const std::size_t nul = area.find('\0'); nul != std::string::npos) area.resize(nul);
    ScriptRequest req{RequestKind::MessageBox, area, std::string(x.view()), Buttons::OkCancel,
                      iconOf(icon), 0};
    if (const std::size_t nul = req.text.find('\0'); nul != std::string::npos) req.text.resize(nul);
    r.setFlag(in.request(req).value_or(0) == wanted);
}

void cmdAlarm(Interpreter& in, CommandHead& h, Slot&) {
    Slot holder;
    in.alarm(in.toInteger(in.keywordArgument(h, 0, kAlarmKeywords, holder, 2)));
}

void cmdFile(Interpreter& in, CommandHead& h, Slot& r) {
    Slot holder;
    const std::int32_t code = in.toInteger(in.keywordArgument(h, 0, kFileKeywords, holder, 0));
    const Piece name = in.stringArgument(h, 1);
    ScriptRequest req;
    req.kind = RequestKind::File;
    req.text.assign(name.text, name.length);
    req.code = code;
    const std::optional<int> status = in.request(req);
    // A failure was shown by the system-error box, which ends the run.
    if (status && *status != 0) in.failQuietly();
    r.setNumber(0);
}

// Runs the command with /bin/sh -c and waits for it; its exit status is the result (128 + the
// signal for a killed command, -1 when no shell could be started). What the command writes
// reaches the editor's standard output, as it would from the system call. Escape stops the
// command (its whole process group) and ends the run; so does the stop asked for at shut-down,
// which the capture asks about while it waits for the command.
void cmdSystem(Interpreter& in, CommandHead& h, Slot& r) {
    const Piece command = in.stringArgument(h, 0, LineEnds::SingleLf);
    platform::Session session;
    if (!in.shellCommandsAllowed()) return r.setNumber(-1);
    if (session.start(platform::shellCommand(std::string(beforeNul(command.view())))) != 0)
        return r.setNumber(-1);
    const int status = session.capture(
        [](std::string_view out) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fflush(stdout);
        },
        [&in] { return in.escapeDown() || in.externalStopRequested(); });
    if (in.escapeDown()) in.fail(ScriptError::Interrupted);
    r.setNumber(status);
}

// The n-th normal file (no hidden, system or directory entries) that the pattern matches, by
// name; n of 0 and 1 both give the first. An empty text when there are fewer matches.
void cmdLs(Interpreter& in, CommandHead& h, Slot& r) {
    const Piece pattern = in.stringArgument(h, 0, LineEnds::SingleLf);
    const std::int32_t n = in.integerArgument(h, 1);
    platform::DirSearch search;
    platform::FileInfo found;
    platform::ReturnCode code =
        search.first(std::string(beforeNul(pattern.view())), platform::attr::Normal, found);
    for (std::int32_t i = 1; code == platform::rc::NoError && i < n; ++i)
        code = search.next(found);
    if (code != platform::rc::NoError) found.name.clear();
    r.setText(found.name.data(), static_cast<std::uint32_t>(found.name.size()));
}

void cmdTrace(Interpreter& in, CommandHead& h, Slot&) {
    const std::int32_t on = in.integerArgument(h, 0);
    TraceLog& log = in.trace();
    if (on != 0) {
        log.setTracing(true);
        if (in.openTraceLog())
            log.line("Trace ON *****");
        else
            log.plain("Trace ON *****");
    } else {
        log.partial("***** Trace OFF - ");
        log.setTracing(false);
    }
}

void cmdExec(Interpreter& in, CommandHead& h, Slot&) {
    if (in.dialogPass() != DialogPass::None) in.fail(ScriptError::ExecInDialog);
    const Piece name = in.stringArgument(h, 0);
    in.requestExec(resolveScriptName(in.scriptDirectory(), name.view()));
}

void cmdExit(Interpreter& in, CommandHead&, Slot&) {
    if (in.dialogPass() != DialogPass::None) in.fail(ScriptError::ExitInDialog);
    in.stopRun();
}

void cmdClose(Interpreter& in, CommandHead&, Slot&) {
    if (in.dialogPass() != DialogPass::None) in.fail(ScriptError::CannotBeInDialog);
    in.requestClose();
}

using C = CommandClass;
using namespace row_flag;

constexpr CommandRow kRows[] = {
    {"ok_box", C::Either, 3, 3, 0, cmdBox<1>},
    {"cancel_box", C::Either, 3, 3, 0, cmdBox<2>},
    {"alarm", C::Statement, 1, 1, kCountFirst, cmdAlarm},
    {"file", C::Either, 2, 2, 0, cmdFile},
    {"system", C::Either, 1, 1, 0, cmdSystem},
    {"ls", C::Argument, 2, 2, 0, cmdLs},
    {"trace", C::Statement, 1, 1, 0, cmdTrace},
    {"exec", C::Statement, 1, 1, 0, cmdExec},
    {"exit", C::Statement, 0, 0, kCountFirst, cmdExit},
    {"close", C::Statement, 0, 0, kCountFirst, cmdClose},
};

} // namespace

std::span<const CommandRow> systemCommands() {
    return kRows;
}

} // namespace quillet::script
