// Batch mode (-B): no window; the Status window's bytes go to standard error, the Results
// window's to standard output, and boxes are answered with their first button.
#pragma once

#include "make/engine_window.h"
#include "make/window/command_line.h"

#include <atomic>
#include <mutex>
#include <string>

namespace anvil {

// Writes every byte as it comes, from any thread; a box becomes "caption: text" on the status
// stream and is answered with its first button (OK, Yes or Retry).
class BatchWindow : public EngineWindow {
public:
    explicit BatchWindow(int statusFd = 2, int resultsFd = 1)
        : statusFd_(statusFd), resultsFd_(resultsFd) {}

    void status(std::string_view text) override { write(statusFd_, text); }
    void clearStatus() override {}
    // The Results text is kept as the window keeps it: a plug-in's error report reads it.
    void results(std::string_view text) override;
    void clearResults() override;
    std::string resultsText() override;
    int messageBox(std::string_view text, std::string_view caption, int style) override;
    void alarm(Alarm) override {}
    void menusChanged() override {}
    void busyChanged(bool) override {}
    void fatal(std::string_view caption, std::string_view text) override;

    bool failed() const { return failed_.load(); }

private:
    void write(int fd, std::string_view text);

    int statusFd_;
    int resultsFd_;
    std::mutex mutex_;
    std::string results_;
    std::atomic<bool> failed_{false};
};

// Loads the files, runs the variables pass and the automatic make the options ask for, and
// returns the exit status: 2 when the make file did not load, 255 after a STOP, an
// interruption (SIGINT acts as Esc) or a fatal failure, the command file's exit code when a
// run failed, else 0.
int runBatch(const CommandLine& line, const std::string& runPath);

} // namespace anvil
