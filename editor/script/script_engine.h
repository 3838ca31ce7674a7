// The script engine: the script store, the run requests, the script thread and its run cycles,
// stopping, and the request handshake with the thread that serves requests.
//
// The serving thread (the window's GUI thread, a batch main loop, a test) loads scripts, asks
// for runs and serves requests; the script thread runs one cycle per run request and waits
// between them. A request is numbered and its record lives until it has been served or
// withdrawn: one that is not taken up within the request timeout is withdrawn, three tones
// sound and the run is told to stop. The script thread is never abandoned: the engine ends it
// and waits for it before anything it may touch is freed.
#pragma once

#include "editor/script/interpreter.h"
#include "editor/script/script_host.h"
#include "editor/script/script_library.h"
#include "editor/script/script_requests.h"
#include "editor/script/script_store.h"
#include "editor/script/string_store.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <pthread.h>

namespace quillet {
struct Editor;
}

namespace quillet::script {

struct EngineOptions {
    // A request not taken up by then is withdrawn (about a second: 100 timer ticks).
    std::chrono::milliseconds requestTimeout{1000};
    // How long stop(wait = true) waits for a run to end.
    std::chrono::milliseconds stopTimeout{2000};
    // The script thread's stack.
    std::size_t stackSize = std::size_t(16) << 20;
};

class ScriptEngine final : private RequestChannel {
public:
    ScriptEngine(Editor& ed, ScriptHost& host, EngineOptions options = {});
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // ---- On the serving thread, while no run is in progress.
    // Loads a script file; a failure shows the system-error box and answers false.
    bool loadFile(const std::string& path);
    // The return code of the last failed load (0 after one that succeeded).
    platform::ReturnCode lastLoadCode() const { return lastLoadCode_; }
    // Stores a typed script (with its NUL).
    bool loadText(std::string_view text);
    std::uint32_t scriptLength() const { return store_.length(); }
    void setScriptDirectory(std::string dir);
    void setStepLimit(std::uint64_t steps);
    // Whether system() may start shell commands (it may unless a driver of arbitrary scripts,
    // such as the fuzz target, forbids it; system() then answers -1, as when no shell starts).
    void allowShellCommands(bool allowed);
    // Arms the trace log for the next run ("Create script trace log", option -L).
    void armTrace(bool armed);
    bool traceArmed() const;
    void setVersionText(std::string v);
    // The page header of the printing settings, which prnthead reads.
    void setPrintHeader(std::string header);

    // Starts a run cycle on the script thread (made by the first request); false while a run
    // is requested or in progress, or when no thread can be made.
    bool requestRun(RunOrigin origin);
    // Performs a whole run cycle on the calling thread, serving requests directly.
    RunEnd runNow(RunOrigin origin);

    // Serves the requests that wait, waiting up to `wait` for one to arrive or for the cycle to
    // end when none waits yet.
    void serveRequests(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // No run requested or in progress.
    bool idle() const;
    // Runs asked for and accepted (counted before requestRun or runNow returns), run cycles
    // begun on their thread, and cycles ended (counted after the script-done notice went out).
    // Once the ended count has reached the count of runs asked for, every run asked for so far
    // has ended; a request that was refused is not counted.
    std::uint64_t runsRequested() const { return runsRequested_.load(); }
    std::uint64_t runsStarted() const { return runsStarted_.load(); }
    std::uint64_t runsEnded() const { return runsEnded_.load(); }

    // wait = false (after every run): returns once the run state is idle. wait = true (at
    // shut-down): asks the run to stop and waits up to the stop timeout; on success the script
    // thread is ended; otherwise three tones sound, the thread stays known and false is the
    // answer (the window does not close).
    bool stop(bool wait);
    // How long a run may take to stop at shut-down.
    std::chrono::milliseconds stopTimeout() const { return options_.stopTimeout; }

    // The Escape and key-hit flags, set by the window's key handling (Escape: the batch loop's
    // SIGINT handler).
    ScriptSignals& signals() { return signals_; }
    // Committed bytes of the stores, for the statistics.
    std::uint32_t scriptStoreBytes() const { return store_.committed(); }
    std::uint32_t stringStoreBytes() const { return strings_.committed(); }
    // Registers and the other state that outlives runs.
    LastingState& lasting() { return lasting_; }
    // Asks a run in progress to end before its next statement (the window's shut-down).
    void requestStop() { interpreter_.requestStop(); }
    // The script slots and menu entries that setkey and setmenu assign.
    ScriptLibrary& library() { return library_; }
    const ScriptLibrary& library() const { return library_; }

private:
    struct Pending;

    std::optional<int> submit(const ScriptRequest& r) override;
    void alarm(int kind) override;
    void runStateChanged() override;
    void errorListFlag(bool present) override;
    void progressValue(std::int32_t value) override;
    bool onScriptThread() const;
    void threadBody();
    bool startThread();
    RunEnd runCycle(RunOrigin origin);
    void showLoadFailure(const LoadFailure& f);
    void setRunState(std::uint32_t state);
    // The run state becomes idle and a thread waiting for the end is woken.
    void endCycle();

    Editor& ed_;
    ScriptHost& host_;
    EngineOptions options_;
    ScriptStore store_;
    StringStore strings_;
    ScriptSignals signals_;
    ScriptLibrary library_;
    LastingState lasting_;
    Interpreter interpreter_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;   // the script thread: a run request or the end
    std::condition_variable served_; // a request was served
    std::condition_variable serve_;  // the serving thread: a request or the end of a cycle
    bool runRequested_ = false;
    bool endThread_ = false;
    RunOrigin origin_ = RunOrigin::Startup;
    platform::ReturnCode lastLoadCode_ = 0;
    std::string scriptDirectory_;
    std::deque<std::shared_ptr<Pending>> queue_;
    std::uint64_t requestNumber_ = 0;

    // A pthread, because the stack size is chosen: scripts nest deeply.
    pthread_t thread_{};
    bool threadStarted_ = false;
    std::atomic<std::thread::id> threadId_{};
    std::atomic<std::uint64_t> runsRequested_{0};
    std::atomic<std::uint64_t> runsStarted_{0};
    std::atomic<std::uint64_t> runsEnded_{0};
};

} // namespace quillet::script
