// Batch mode: the program start without a window, the loop that serves the script's requests,
// and the shut-down that saves nothing.
#include "editor/front/batch_mode.h"

#include "editor/dispatch/goto_line.h"
#include "editor/files/file_commands.h"
#include "editor/settings/settings_script_path.h"
#include "platform/exit_list.h"
#include "platform/profile.h"

#include <csignal>
#include <cstdio>

namespace quillet::front {

namespace {

// How long one wait of the serving loop lasts when nothing happens (a request or the end of the
// run cycle wakes it at once).
constexpr std::chrono::milliseconds kServeWait{100};

} // namespace

BatchRun::BatchRun(BatchConfig config)
    : config_(std::move(config)), session_(makeFileSession()), console_(ed_, session_, config_.boxFd),
      store_(config_.userProfilePath.empty() ? platform::Profile::userProfilePath()
                                             : config_.userProfilePath) {
    if (!config_.workingDirectory.empty()) session_.workingDirectory = config_.workingDirectory;
    if (!config_.confinedTo.empty()) console_.confineFiles(config_.confinedTo);
    store_.setShippedScripts(config_.shippedScripts);
    ed_.ui = &console_;
    ed_.clipboard = &console_.runClipboard();
    ed_.insertMode = true; // the system's insert-mode setting
    store_.readOnly();     // a batch run writes no setting, nor a profile that was missing
}

BatchRun::~BatchRun() {
    std::lock_guard<std::mutex> lock(engineMutex_);
    engine_.reset();
    ed_.ui = nullptr;
}

void BatchRun::pressEscape() {
    escape_ = true;
    std::lock_guard<std::mutex> lock(engineMutex_);
    if (engine_) engine_->signals().escape = true;
}

int BatchRun::run(const StartOptions& options) {
    console_.countErrors();
    // Without a stored start-up script path the default is used: there is nobody to ask.
    if (store_.load(ed_, session_, options) != 1) return kBatchFailed;
    console_.usePrintSettings(&store_.settings());
    ed_.expandTabs = trueTabs(ed_);
    const std::size_t regionSize = config_.regionSize ? config_.regionSize : editorRegionSize();
    if (initializeEditor(ed_, regionSize) != platform::rc::NoError) return kBatchFailed;
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        engine_.emplace(ed_, console_);
        engine_->signals().escape = escape_.load();
    }
    console_.watchEscape(&engine_->signals().escape);

    if (options.fileName) openStartFile(ed_, session_, *options.fileName);
    if (options.errorFile) openStartErrorFile(ed_, session_, *options.errorFile);
    // The place is taken before the script starts, so the script finds the cursor there.
    if (options.position)
        gotoLineColumn(ed_, kEditBuffer, options.position->line, options.position->column);
    if (!console_.closeRequested()) runStartupScript(options);
    shutDown();
    return console_.errorShown() ? kBatchFailed : kBatchSucceeded;
}

void BatchRun::runStartupScript(const StartOptions& options) {
    script::ScriptEngine& engine = *engine_;
    const std::string folder = store_.scriptDirectory();
    engine.setScriptDirectory(folder);
    engine.setPrintHeader(store_.settings().printHeader); // what prnthead reads
    engine.setStepLimit(config_.stepLimit);
    engine.allowShellCommands(config_.shellCommands);
    engine.armTrace(options.traceLog);
    const std::string path = startupScriptToRun(options, folder, store_.settings().scriptPath);
    if (path.empty() || !engine.loadFile(path)) return;
    if (engine.requestRun(script::RunOrigin::Startup))
        serveUntilIdle();
    else
        engine.runNow(script::RunOrigin::Startup); // no thread could be made: run it here
}

void BatchRun::serveUntilIdle() {
    script::ScriptEngine& engine = *engine_;
    const auto started = std::chrono::steady_clock::now();
    while (!engine.idle()) {
        engine.serveRequests(kServeWait);
        if (config_.escapeAfter.count() > 0 &&
            std::chrono::steady_clock::now() - started >= config_.escapeAfter)
            engine.signals().escape = true;
    }
}

void BatchRun::shutDown() {
    console_.beginShutDown();
    if (engine_) engine_->stop(true);
    // The save question, answered No; a text the script left unchanged is not touched at all
    // (not even its jump marks are stored).
    if (ed_.files[kEditBuffer].modificationCount != 0) checkBeforeDiscard(ed_, session_);
}

int runBatchProgram(const std::vector<std::string>& args) {
    // Boxes written to a pipe that closed early must not end the program before its clean-up.
    std::signal(SIGPIPE, SIG_IGN);
    BatchRun run;
    StartOptions options;
    if (parseStartOptions(args, options, run.console()) != 0) return kBadCommandLine;
    if (options.partner) {
        std::fputs("quillet: -W links to a window, and batch mode (-B) has none\n", stderr);
        return kBadCommandLine;
    }
    // SIGINT, SIGTERM and SIGHUP hold Escape down: the script ends with "script interrupted by
    // user" and the program shuts down as after any run; a second signal ends the program.
    platform::InterruptOnExitSignals interruption([&run] { run.pressEscape(); });
    return run.run(options);
}

} // namespace quillet::front
