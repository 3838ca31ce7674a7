// Batch mode (-B): no window; the Status window's bytes go to standard error, the Results
// window's to standard output, and boxes are answered with their first button.
#pragma once

#include "make/engine_window.h"
#include "make/front/command_line.h"

#include <atomic>
#include <mutex>
#include <string>

namespace anvil {

// The two windows as two output streams, from any thread. A stream on a terminal gets each
// text as it comes; otherwise texts are gathered and written in few calls: when a run, a backup
// or a restore starts (its lines then go out as they come), at a STOP or a box, when much has
// gathered, and at the end. When both streams go to one file or pipe, one buffer keeps their texts
// in the order they came. A box becomes "caption: text" on the status stream and is answered with
// OK, the first button of every box the engine shows.
class BatchWindow : public EngineWindow {
public:
    explicit BatchWindow(int statusFd = 2, int resultsFd = 1);
    ~BatchWindow() override { flush(); }
    BatchWindow(const BatchWindow&) = delete;
    BatchWindow& operator=(const BatchWindow&) = delete;

    void status(std::string_view text) override;
    void clearStatus() override {}
    // The Results text is kept as the window keeps it: a plug-in's error report reads it.
    void results(std::string_view text) override;
    void clearResults() override;
    std::string resultsText() override;
    int messageBox(std::string_view text, std::string_view caption, int style) override;
    void alarm(Alarm kind) override;
    void menusChanged() override {}
    void busyChanged(bool) override {}
    void runStarted() override { setLive(true); }
    void runEnded() override { setLive(false); }
    void fatal(std::string_view caption, std::string_view text) override;

    // Writes what has gathered.
    void flush();
    // While live, each text is written as it comes (a run's output, a backup's lines).
    void setLive(bool live);
    bool failed() const { return failed_.load(); }

private:
    struct Stream {
        int fd;
        bool terminal;
        std::string pending;
    };
    enum Which { Status = 0, Results = 1 };
    void put(Which which, std::string_view text, bool now = false);
    void flushLocked();

    std::mutex mutex_;
    Stream streams_[2];
    bool shared_;       // both streams are one file or pipe: the status buffer holds both
    bool live_ = false; // a run or an archive work is going: its texts go out as they come
    std::string results_;
    std::atomic<bool> failed_{false};
};

// Loads the files, runs the variables pass and the automatic make the options ask for, and
// returns the exit status: 2 when the make file did not load, 255 after a STOP (a malformed
// ANVIL_DISK_SIZE or ANVIL_DISK_WAIT among them), a backup or restore that left files out, an
// interruption (SIGINT acts as Esc) or a fatal failure, the command file's exit code when a
// run failed, else 0.
// A plug-in (-E) is looked for beside the program, then in `libraryFolder` (relative to the
// program's folder); it runs for the whole of the work and is stopped before the end.
int runBatch(const CommandLine& line, const std::string& runPath,
             const std::string& libraryFolder);

} // namespace anvil
