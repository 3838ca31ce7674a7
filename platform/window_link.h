// Windows of another process: a Unix-socket bus that carries three-word messages between windows.
//
// A window that other processes may address listens on "<link folder>/win-<handle>". A sender
// connects, writes one message and, for a sent message, waits for the 32-bit answer; a posted
// message gets none. Both ends check that the other runs as the same user.
#pragma once

#include "return_codes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace platform {

// A window's address: the process id × 16 + the window's number in its process.
using WindowHandle = std::uint32_t;
inline constexpr unsigned kWindowsPerProcess = 16;

WindowHandle windowHandle(pid_t process, unsigned windowNumber);

// A message as windows exchange it: the message number and its two parameters.
struct WindowMessage {
    std::uint32_t msg = 0;
    std::uint32_t mp1 = 0;
    std::uint32_t mp2 = 0;
};

// The folder that holds this user's window sockets: $XDG_RUNTIME_DIR/westholm, or
// /tmp/westholm-<uid> without XDG_RUNTIME_DIR. Created (mode 0700) when missing. Anything else
// than a real folder of this user with mode 0700 there is refused with 5, so no other user can
// plant or read a socket in it.
ReturnCode linkFolder(std::string& out);
// The folder's name alone, unchecked (for messages that say which folder was refused).
std::string linkFolderName();
// The socket path of window `handle` (206 when it would not fit a socket address).
ReturnCode windowSocketPath(WindowHandle handle, std::string& out);

// The user at the other end of a connected Unix socket.
std::optional<uid_t> peerUser(int socket);
// Whether a peer may talk to us: only a peer of the same user.
bool peerAllowed(std::optional<uid_t> peer, uid_t self);

// How long a connection may take to deliver its whole message once accepted (a sender writes
// it at once); a connection slower than that is dropped.
inline constexpr int kMessageArrivalMs = 2000;

// The receiving side of one window. Never blocks: an event loop watches fd() and calls
// dispatch() when it is readable. A connection that has not delivered its message within the
// arrival time is dropped (fd() becomes readable for that too), and when the most connections
// wait at once, the one waiting longest gives way to a new one: a slow or idle peer never
// keeps another from being heard.
class WindowListener {
public:
    // The answer to a sent message (ignored for a posted one).
    using Handler = std::function<std::uint32_t(const WindowMessage& message, bool sent)>;

    WindowListener() = default;
    ~WindowListener();
    WindowListener(const WindowListener&) = delete;
    WindowListener& operator=(const WindowListener&) = delete;

    // Listens as window `windowNumber` (0-15) of this process in the link folder.
    ReturnCode listen(unsigned windowNumber);
    // Listens on an explicit socket path under an explicit handle.
    ReturnCode listenAt(const std::string& path, WindowHandle handle);
    // The arrival time for connections accepted from now on (tests shorten it).
    void setArrivalTime(int milliseconds) { arrivalMs_ = milliseconds; }
    // Connections accepted whose message is not whole yet.
    std::size_t waitingConnections() const { return connections_.size(); }
    // Stops listening, drops waiting connections and removes the socket.
    void close();

    bool listening() const { return listener_ >= 0; }
    WindowHandle handle() const { return handle_; }
    const std::string& path() const { return path_; }
    // Readable whenever a connection or a message waits (-1 when not listening).
    int fd() const { return poller_; }

    // Accepts waiting connections and hands every message that has arrived whole to `handler`,
    // then answers a sent one. Connections of another user are closed unread. The handler may
    // run a nested event loop that calls dispatch() again. Returns the number of messages handled.
    int dispatch(const Handler& handler);
    // Waits up to `timeoutMs` (-1: for ever) until dispatch() has work; false on timeout.
    bool wait(int timeoutMs) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        unsigned char bytes[16];
        std::size_t received = 0;
        Clock::time_point deadline; // dropped when the message is not whole by then
    };
    void acceptWaiting();
    int readFrom(int socket, const Handler& handler);
    void drop(int socket);
    // Drops the connections past their deadline and sets the timer for the next deadline.
    void expire();
    void armTimer();

    int listener_ = -1;
    int poller_ = -1;
    int timer_ = -1; // in the poll set: goes off at the earliest deadline
    int arrivalMs_ = kMessageArrivalMs;
    WindowHandle handle_ = 0;
    std::string path_;
    std::map<int, Connection> connections_;
};

// Sends `message` to window `to` and waits up to `timeoutMs` (-1: for ever) for its answer.
// 6 when no such window listens, 5 when its owner is another user or the folder is refused,
// 640 on timeout, 109 when the window went away before answering. With a `pump`, messages that
// arrive for that listener meanwhile are handled by `pumpHandler`, as a window that waits for
// an answer still answers what is sent to it (so two windows sending to each other at once
// never wait for ever). Never send to a window of the same thread without a pump.
ReturnCode sendMessage(WindowHandle to, const WindowMessage& message, std::uint32_t& answer,
                       int timeoutMs = -1, WindowListener* pump = nullptr,
                       const WindowListener::Handler& pumpHandler = {});
// Hands `message` to window `to` without waiting for it to be handled.
ReturnCode postMessage(WindowHandle to, const WindowMessage& message);
// The same to a socket path.
ReturnCode sendMessageAt(const std::string& path, const WindowMessage& message,
                         std::uint32_t& answer, int timeoutMs = -1, WindowListener* pump = nullptr,
                         const WindowListener::Handler& pumpHandler = {});
ReturnCode postMessageAt(const std::string& path, const WindowMessage& message);

} // namespace platform
