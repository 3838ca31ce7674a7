// Batch mode: the engine's work on a worker thread, signals turned into interruptions.
#include "make/window/batch_front.h"

#include "common/message_boxes.h"
#include "make/make_engine.h"
#include "platform/exit_list.h"

#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace anvil {

void BatchWindow::write(int fd, std::string_view text) {
    std::lock_guard lock(mutex_);
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return; // a closed stream loses the text, never the work
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void BatchWindow::results(std::string_view text) {
    write(resultsFd_, text);
    std::lock_guard lock(mutex_);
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

int BatchWindow::messageBox(std::string_view text, std::string_view caption, int style) {
    write(statusFd_, common::boxLine(caption, text));
    return common::firstButton(style);
}

void BatchWindow::fatal(std::string_view caption, std::string_view text) {
    failed_ = true;
    write(statusFd_, common::boxLine(caption, text));
}

int runBatch(const CommandLine& line, const std::string& runPath) {
    // Output to a pipe that closed early must not end the program before its clean-up.
    std::signal(SIGPIPE, SIG_IGN);
    platform::installExitHandling();
    BatchWindow window;
    EngineConfig config;
    config.runPath = runPath;
    MakeEngine engine(window, config);
    if (!engine.usable()) return kExitAborted;
    engine.setOptions(line.runOptions());
    if (!line.pluginName.empty())
        window.status("KEDGE link -> " + line.pluginName +
                      " FAILED: this build does not load plug-ins\n");

    int done[2];
    if (::pipe2(done, O_CLOEXEC) != 0) return kExitAborted;
    std::atomic<bool> loaded{false};
    std::thread worker([&] {
        loaded = engine.loadProject(line.makeFile, line.includeFile, line.variablesFile);
        if (loaded) engine.getvars(); // with the automatic make when the options ask for it
        char byte = 1;
        while (::write(done[1], &byte, 1) < 0 && errno == EINTR) {
        }
    });
    // SIGINT, SIGTERM and SIGHUP stop the work as Esc does; a second one ends the program.
    for (;;) {
        pollfd fds[2] = {{platform::exitSignalFd(), POLLIN, 0}, {done[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            while (platform::takeExitSignal() != 0) {
            }
            engine.interrupt();
        }
        if (fds[1].revents) break;
    }
    worker.join();
    ::close(done[0]);
    ::close(done[1]);

    if (window.failed()) return kExitAborted;
    if (!loaded) return kExitNoProject;
    if (engine.aborted()) return kExitAborted;
    int code = engine.lastExitCode();
    return code > 0 && code < 255 ? code : code == 0 ? 0 : kExitAborted;
}

} // namespace anvil
