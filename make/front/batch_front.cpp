// Batch mode: the engine works on the main thread, its two windows are two output streams, and
// signals become interruptions.
#include "make/front/batch_front.h"

#include "make/front/archive_job.h"
#include "make/front/batch_plugin.h"
#include "make/make_engine.h"
#include "platform/exit_list.h"
#include "platform/files.h"

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace anvil {

namespace {

// Texts gathered beyond this are written at once, so memory stays small on huge outputs.
constexpr std::size_t kGatherLimit = 256 * 1024;

bool sameFile(int a, int b) {
    struct stat sa {}, sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A backup or restore of the source files, verified; a backup copies only files whose copy is
// older. Its lines are written as they come. False when it stopped or left files out.
bool runArchive(MakeEngine& engine, archive::Archive& archive, const std::string& path, bool backup,
                bool test, BatchWindow& window) {
    window.setLive(true);
    if (backup) window.status(backupStartLine(test, FilesMode::Source));
    std::optional<archive::Project> project = collectProject(engine, FilesMode::Source, path);
    bool done = project && (backup ? archive.backup(*project, {test, true, false})
                                   : archive.restore(*project, {test, true}, false));
    window.setLive(false);
    return done && archive.notDone() == 0;
}

} // namespace

BatchWindow::BatchWindow(int statusFd, int resultsFd)
    : streams_{{statusFd, ::isatty(statusFd) == 1, {}}, {resultsFd, ::isatty(resultsFd) == 1, {}}},
      shared_(sameFile(statusFd, resultsFd)) {}

void BatchWindow::flushLocked() {
    for (Stream& stream : streams_) {
        platform::writeToStream(stream.fd, stream.pending);
        stream.pending.clear();
    }
}

void BatchWindow::put(Which which, std::string_view text, bool now) {
    Stream& target = streams_[which];
    // Both streams into one file: one buffer, so their texts keep the order they came in.
    Stream& buffer = shared_ ? streams_[Status] : target;
    buffer.pending.append(text);
    if (now || live_ || target.terminal || buffer.pending.size() >= kGatherLimit) {
        platform::writeToStream(target.fd, buffer.pending);
        buffer.pending.clear();
    }
}

void BatchWindow::flush() {
    std::lock_guard lock(mutex_);
    flushLocked();
}

void BatchWindow::status(std::string_view text) {
    std::lock_guard lock(mutex_);
    put(Status, text);
}

void BatchWindow::results(std::string_view text) {
    std::lock_guard lock(mutex_);
    put(Results, text);
    results_.append(text);
}

void BatchWindow::clearResults() {
    std::lock_guard lock(mutex_);
    results_.clear();
}

std::string BatchWindow::resultsText() {
    std::lock_guard lock(mutex_);
    return results_;
}

void BatchWindow::setLive(bool live) {
    std::lock_guard lock(mutex_);
    if (live) flushLocked();
    live_ = live;
}

// A STOP (or a failed run) is seen at once.
void BatchWindow::alarm(Alarm kind) {
    if (kind == Alarm::Error) flush();
}

int BatchWindow::messageBox(std::string_view text, std::string_view caption, int) {
    std::lock_guard lock(mutex_);
    flushLocked();
    put(Status, std::string(caption) + ": " + std::string(text) + "\n", true);
    return mb::IdOk;
}

void BatchWindow::fatal(std::string_view caption, std::string_view text) {
    failed_ = true;
    messageBox(text, caption, mb::Ok | mb::Error);
}

int runBatch(const CommandLine& line, const std::string& runPath,
             const std::string& libraryFolder) {
    // Output to a pipe that closed early must not end the program before its clean-up.
    std::signal(SIGPIPE, SIG_IGN);
    platform::installExitHandling();
    BatchWindow window;
    EngineConfig config;
    config.runPath = runPath;
    MakeEngine engine(window, config);
    if (!engine.usable()) return kExitAborted;
    engine.setOptions(line.runOptions());
    BatchPlugin plugin(engine, window, line.includeFile);
    if (!line.pluginName.empty()) plugin.start(line.pluginName, pluginFolders(libraryFolder));

    // A backup or restore with a malformed disk setting is refused before anything is read.
    bool backup = !line.backupTo.empty();
    DiskSettings settings;
    if ((backup || !line.restoreFrom.empty()) && !diskSettingsUsable(window, settings, true))
        return kExitAborted;

    // The work runs here; a watcher thread turns SIGINT, SIGTERM and SIGHUP into Esc meanwhile
    // (a second one ends the program). The watcher is never waited for: nothing hands over
    // between threads on the way of the work, which matters on a busy machine.
    bool loaded;
    bool archived = true;
    {
        archive::RealDisk disk(settings.size);
        std::atomic<bool> interrupted{false};
        EngineArchiveWindow archiveWindow(window, settings.wait, interrupted);
        archive::Archive archive(disk, archiveWindow);
        platform::InterruptOnExitSignals interruption([&] {
            interrupted = true;
            engine.interrupt();
            archive.interrupt();
        });
        loaded = engine.loadProject(line.makeFile, line.includeFile, line.variablesFile);
        if (loaded) engine.getvars(); // with the automatic make when the options ask for it
        if (loaded && !engine.aborted() && (backup || !line.restoreFrom.empty()))
            archived = runArchive(engine, archive, backup ? line.backupTo : line.restoreFrom,
                                  backup, line.test, window);
    }
    plugin.stop();
    window.flush();

    if (window.failed()) return kExitAborted;
    if (!loaded || plugin.failed()) return kExitNoProject;
    if (engine.aborted() || !archived) return kExitAborted;
    int code = engine.lastExitCode();
    return code > 0 && code < 255 ? code : code == 0 ? 0 : kExitAborted;
}

} // namespace anvil
