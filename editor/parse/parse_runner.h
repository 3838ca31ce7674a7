// The parse runner: the parse command in a session of its own, its output captured into the error
// buffer by a thread of its own while the editor stays usable.
//
// The capture thread owns a write offset of its own (the error buffer's cursor is the user's), so
// moving the cursor while output arrives changes nothing. It keeps the buffer whole after every
// piece (CR LF line ends, the EOF character last, the line count), so the error list can be
// watched while it fills. When the region has no more room the session is stopped: the output
// so far stays, up to its last whole line, and the end reports the full buffer.
#pragma once

#include "platform/return_codes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quillet {

struct Editor;
struct FileSession;

// The status indicator's pictures.
enum class ParseIndicator : int {
    Succeeded = 1000, // the command ended with result 0
    Failed = 1001,    // it ended with another result
    Running = 1002,
};

// How a run ended.
struct ParseEnd {
    platform::ReturnCode startCode = 0; // not 0: the session could not be started
    int result = 0;                     // the command's exit status (128 + signal when killed)
    bool output = false;                // the error buffer holds what it wrote
    bool full = false;                  // the error buffer ran out of room; the session was stopped
    bool aborted = false;               // shut-down: no indicator and no alarm
    bool stopped = false;               // Esc or shut-down stopped the session
};

// What the runner tells its window. The calls come from the capture thread; a window hands them
// to its own thread and does not wait there for anything of the runner's.
class ParseEvents {
public:
    virtual ~ParseEvents() = default;
    // The capture has begun: show the indicator's "running" picture.
    virtual void parseStarted() = 0;
    // Output arrived in the error buffer (a repaint when it is shown).
    virtual void parseOutput() = 0;
    // The run is over and the running flag is clear.
    virtual void parseEnded(const ParseEnd& end) = 0;
};

// What a run needs besides the command.
struct ParseRequest {
    std::string command;        // for /bin/sh -c, the file name already quoted in it
    std::string folder;         // where it runs: the working directory
    bool standardError = true;  // capture standard error, else standard output
};

// The capture's writer: appends output to the error buffer at its own offset, turning each LF
// that does not follow a CR into CR LF. Tests drive it without a session.
class ErrorCapture {
public:
    explicit ErrorCapture(Editor& ed) : ed_(ed) {}
    // Empties the error buffer (its pages given back) for a new run.
    void begin();
    // Appends one piece; false once the buffer is full (the piece and what follows are dropped).
    bool append(std::string_view bytes);
    // Ends the run: the cursor to the start, the buffer counted as changed when it holds output.
    // True when it does.
    bool finish();
    bool full() const { return full_; }

private:
    Editor& ed_;
    std::uint64_t written_ = 0; // bytes of output stored (the write offset)
    bool lastWasCr_ = false;
    bool full_ = false;
};

class ParseRunner {
public:
    // `running` is the flag the enabling rules read (set while a run is in progress).
    ParseRunner(Editor& ed, FileSession& session, ParseEvents& events, std::atomic<bool>& running);
    ~ParseRunner(); // as shutDown()
    ParseRunner(const ParseRunner&) = delete;
    ParseRunner& operator=(const ParseRunner&) = delete;

    // Starts a run; false (nothing started) while one is in progress.
    bool start(ParseRequest request);
    // Esc: stops the session's whole process group; the capture then ends as usual.
    void stop();
    // Shut-down: stops the session, skips the end's indicator and alarm, and waits for the
    // capture thread to end.
    void shutDown();
    bool running() const { return running_.load(); }
    // Runs started (counted before start returns) and ended (counted after the end notice went
    // out): once the two are equal, every run started so far has ended and its end is on its way.
    std::uint64_t runsStarted() const { return runsStarted_.load(); }
    std::uint64_t runsEnded() const { return runsEnded_.load(); }

private:
    void run(ParseRequest request);
    void join();

    Editor& ed_;
    FileSession& session_;
    ParseEvents& events_;
    std::atomic<bool>& running_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> abort_{false};
    std::atomic<std::uint64_t> runsStarted_{0};
    std::atomic<std::uint64_t> runsEnded_{0};
    std::mutex threadMutex_; // guards thread_ between start, shutDown and the destructor
    std::thread thread_;
};

} // namespace quillet
