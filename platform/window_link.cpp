// The window socket bus: link folder, listener with its poll descriptor, send and post.
#include "window_link.h"

#include "private_file.h"
#include "scoped_fd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// The first word of every message on the wire: whether the sender waits for an answer.
constexpr std::uint32_t kSentMark = 0x57480053;   // "WH" S
constexpr std::uint32_t kPostedMark = 0x57480050; // "WH" P
constexpr std::size_t kFrameSize = 16;
// Connections that have not yet delivered their message; a flood cannot use up the descriptors
// of the receiving program: beyond these, the one waiting longest is dropped for a new one.
constexpr std::size_t kMostWaiting = 64;
// How long a post may wait for a busy window to take the connection.
constexpr int kPostTimeoutMs = 2000;

using Clock = std::chrono::steady_clock;

// Milliseconds left before `deadline` (-1 stays for ever, never below 0).
int remaining(std::optional<Clock::time_point> deadline) {
    if (!deadline) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

std::optional<Clock::time_point> deadlineAfter(int timeoutMs) {
    if (timeoutMs < 0) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

bool socketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

// Waits until `fd` is ready for `events`: 0 ready, else the code (640 on timeout).
ReturnCode waitFor(int fd, short events, std::optional<Clock::time_point> deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, remaining(deadline));
        if (n > 0) return rc::NoError;
        if (n == 0) return rc::Timeout;
        if (errno != EINTR) return fromErrno(errno);
    }
}

// Connects to the window socket at `path` and checks that it belongs to this user.
ReturnCode connectTo(const std::string& path, std::optional<Clock::time_point> deadline,
                     ScopedFd& out) {
    sockaddr_un address;
    if (!socketAddress(path, address)) return rc::FilenameTooLong;
    for (;;) {
        ScopedFd s{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
        if (s.fd < 0) return fromErrno(errno);
        if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            if (!peerAllowed(peerUser(s.fd), ::geteuid())) return rc::AccessDenied;
            out.fd = s.take();
            return rc::NoError;
        }
        switch (errno) {
        case EINTR:
            continue;
        case ENOENT:
        case ECONNREFUSED:
        case ENOTSOCK:
            return rc::InvalidHandle;
        case EACCES:
        case EPERM:
            return rc::AccessDenied;
        case EAGAIN: // the window's queue of connections is full: it is busy
            if (remaining(deadline) == 0) return rc::Timeout;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        default:
            return fromErrno(errno);
        }
    }
}

ReturnCode writeAll(int fd, const unsigned char* bytes, std::size_t size,
                    std::optional<Clock::time_point> deadline) {
    while (size > 0) {
        ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            size -= std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (ReturnCode code = waitFor(fd, POLLOUT, deadline); code != rc::NoError) return code;
            continue;
        }
        return errno == EPIPE || errno == ECONNRESET ? rc::BrokenPipe : fromErrno(errno);
    }
    return rc::NoError;
}

void putWord(unsigned char* at, std::uint32_t word) {
    std::memcpy(at, &word, sizeof word);
}

std::uint32_t getWord(const unsigned char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Waits for the answer on `fd`, handling the pump's messages meanwhile.
ReturnCode waitForAnswer(int fd, std::optional<Clock::time_point> deadline, WindowListener* pump,
                         const WindowListener::Handler& pumpHandler) {
    if (!pump || pump->fd() < 0) return waitFor(fd, POLLIN, deadline);
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {pump->fd(), POLLIN, 0}};
        int n = ::poll(p, 2, remaining(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fromErrno(errno);
        if (n == 0) return rc::Timeout;
        if (p[0].revents) return rc::NoError;
        pump->dispatch(pumpHandler);
    }
}

ReturnCode deliver(const std::string& path, const WindowMessage& message, std::uint32_t* answer,
                   int timeoutMs, WindowListener* pump = nullptr,
                   const WindowListener::Handler& pumpHandler = {}) {
    std::optional<Clock::time_point> deadline = deadlineAfter(timeoutMs);
    ScopedFd s;
    if (ReturnCode code = connectTo(path, deadline, s); code != rc::NoError) return code;
    unsigned char frame[kFrameSize];
    putWord(frame, answer ? kSentMark : kPostedMark);
    putWord(frame + 4, message.msg);
    putWord(frame + 8, message.mp1);
    putWord(frame + 12, message.mp2);
    if (ReturnCode code = writeAll(s.fd, frame, sizeof frame, deadline); code != rc::NoError)
        return code;
    if (!answer) return rc::NoError;

    unsigned char reply[4];
    std::size_t have = 0;
    while (have < sizeof reply) {
        if (ReturnCode code = waitForAnswer(s.fd, deadline, pump, pumpHandler); code != rc::NoError)
            return code;
        ssize_t n = ::read(s.fd, reply + have, sizeof reply - have);
        if (n > 0) {
            have += std::size_t(n);
        } else if (n == 0) {
            return rc::BrokenPipe; // closed unanswered: the window went away or refused us
        } else if (errno != EINTR && errno != EAGAIN) {
            return errno == ECONNRESET ? rc::BrokenPipe : fromErrno(errno);
        }
    }
    *answer = getWord(reply);
    return rc::NoError;
}

} // namespace

WindowHandle windowHandle(pid_t process, unsigned windowNumber) {
    return WindowHandle(process) * kWindowsPerProcess + (windowNumber % kWindowsPerProcess);
}

std::string linkFolderName() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/' ? std::string(runtime) + "/westholm"
                                        : "/tmp/westholm-" + std::to_string(::geteuid());
}

ReturnCode linkFolder(std::string& out) {
    const std::string folder = linkFolderName();
    if (ReturnCode code = privateFolder(folder); code != rc::NoError) return code;
    out = folder;
    return rc::NoError;
}

ReturnCode windowSocketPath(WindowHandle handle, std::string& out) {
    std::string folder;
    if (ReturnCode code = linkFolder(folder); code != rc::NoError) return code;
    std::string path = folder + "/win-" + std::to_string(handle);
    sockaddr_un address;
    if (!socketAddress(path, address)) return rc::FilenameTooLong;
    out = path;
    return rc::NoError;
}

std::optional<uid_t> peerUser(int socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool peerAllowed(std::optional<uid_t> peer, uid_t self) {
    return peer && *peer == self;
}

WindowListener::~WindowListener() {
    close();
}

ReturnCode WindowListener::listen(unsigned windowNumber) {
    if (windowNumber >= kWindowsPerProcess) return rc::InvalidParameter;
    WindowHandle handle = windowHandle(::getpid(), windowNumber);
    std::string path;
    if (ReturnCode code = windowSocketPath(handle, path); code != rc::NoError) return code;
    return listenAt(path, handle);
}

ReturnCode WindowListener::listenAt(const std::string& path, WindowHandle handle) {
    close();
    sockaddr_un address;
    if (!socketAddress(path, address)) return rc::FilenameTooLong;
    // A socket left by an ended process that had our number is ours to replace; anything else
    // under the name is not.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) return rc::AlreadyExists;
        ::unlink(path.c_str());
    }
    ScopedFd s{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (s.fd < 0) return fromErrno(errno);
    // The socket is bound under a name of its own and only takes the window's name once it
    // listens: a sender that sees the name can always connect (a socket bound but not yet
    // listening would refuse it). A path too long for that extra name is bound directly.
    const std::string building = path + ".new";
    sockaddr_un buildingAddress;
    const bool renamed = socketAddress(building, buildingAddress);
    if (renamed) {
        ::unlink(building.c_str());
        address = buildingAddress;
    }
    const std::string& bound = renamed ? building : path;
    // The socket is the owner's alone (0600) whatever the umask: the mode an unbound socket
    // carries is the one bind gives it (less the umask), so it is never wider, even for a
    // moment; the mode is set again once bound, where a umask took the owner's own bits.
    if (::fchmod(s.fd, 0600) != 0) return fromErrno(errno);
    if (::bind(s.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fromErrno(errno);
    if (::chmod(bound.c_str(), 0600) != 0) {
        ReturnCode code = fromErrno(errno);
        ::unlink(bound.c_str());
        return code;
    }
    ScopedFd poller{::epoll_create1(EPOLL_CLOEXEC)};
    ScopedFd timer{::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)};
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = s.fd;
    epoll_event timerEvent{};
    timerEvent.events = EPOLLIN;
    timerEvent.data.fd = timer.fd;
    if (::listen(s.fd, SOMAXCONN) != 0 || poller.fd < 0 || timer.fd < 0 ||
        ::epoll_ctl(poller.fd, EPOLL_CTL_ADD, s.fd, &event) != 0 ||
        ::epoll_ctl(poller.fd, EPOLL_CTL_ADD, timer.fd, &timerEvent) != 0 ||
        (renamed && ::rename(building.c_str(), path.c_str()) != 0)) {
        ReturnCode code = fromErrno(errno);
        ::unlink(bound.c_str());
        return code;
    }
    listener_ = s.take();
    poller_ = poller.take();
    timer_ = timer.take();
    handle_ = handle;
    path_ = path;
    return rc::NoError;
}

void WindowListener::close() {
    for (auto& [socket, connection] : connections_)
        ::close(socket);
    connections_.clear();
    if (poller_ >= 0) ::close(poller_);
    if (timer_ >= 0) ::close(timer_);
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(path_.c_str());
    }
    poller_ = listener_ = timer_ = -1;
    handle_ = 0;
    path_.clear();
}

void WindowListener::drop(int socket) {
    ::epoll_ctl(poller_, EPOLL_CTL_DEL, socket, nullptr);
    connections_.erase(socket);
    ::close(socket);
}

void WindowListener::acceptWaiting() {
    for (;;) {
        int socket = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR) continue;
            return; // EAGAIN: none left; anything else: try again at the next readiness
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = socket;
        if (!peerAllowed(peerUser(socket), ::geteuid())) {
            ::close(socket);
            continue;
        }
        if (connections_.size() >= kMostWaiting) {
            // The one waiting longest has had its time: it gives way.
            auto oldest = connections_.begin();
            for (auto it = connections_.begin(); it != connections_.end(); ++it)
                if (it->second.deadline < oldest->second.deadline) oldest = it;
            drop(oldest->first);
        }
        if (::epoll_ctl(poller_, EPOLL_CTL_ADD, socket, &event) != 0) {
            ::close(socket);
            continue;
        }
        Connection connection{};
        connection.deadline = Clock::now() + std::chrono::milliseconds(arrivalMs_);
        connections_[socket] = connection;
    }
}

void WindowListener::expire() {
    std::uint64_t expirations = 0;
    while (::read(timer_, &expirations, sizeof expirations) > 0) {
    }
    const Clock::time_point now = Clock::now();
    for (auto it = connections_.begin(); it != connections_.end();) {
        int socket = it->first;
        bool late = it->second.deadline <= now;
        ++it;
        if (late) drop(socket);
    }
}

void WindowListener::armTimer() {
    if (timer_ < 0) return;
    itimerspec when{};
    if (!connections_.empty()) {
        Clock::time_point first = connections_.begin()->second.deadline;
        for (const auto& [socket, connection] : connections_)
            first = std::min(first, connection.deadline);
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(first - Clock::now());
        // Zero would disarm it: a deadline already past goes off at once.
        const long long ns = std::max<long long>(left.count(), 1);
        when.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    ::timerfd_settime(timer_, 0, &when, nullptr);
}

int WindowListener::readFrom(int socket, const Handler& handler) {
    auto it = connections_.find(socket);
    if (it == connections_.end()) return 0; // handled by a nested dispatch meanwhile
    Connection& c = it->second;
    for (;;) {
        ssize_t n = ::read(socket, c.bytes + c.received, kFrameSize - c.received);
        if (n > 0) {
            c.received += std::size_t(n);
            if (c.received == kFrameSize) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return 0; // the rest comes later
        drop(socket);                           // closed early or failed
        return 0;
    }
    const std::uint32_t mark = getWord(c.bytes);
    const WindowMessage message{getWord(c.bytes + 4), getWord(c.bytes + 8), getWord(c.bytes + 12)};
    // Out of the tables before the handler runs, so a nested dispatch never sees it again.
    ::epoll_ctl(poller_, EPOLL_CTL_DEL, socket, nullptr);
    connections_.erase(it);
    ScopedFd s{socket};
    if (mark != kSentMark && mark != kPostedMark) return 0;
    const bool sent = mark == kSentMark;
    std::uint32_t answer = handler(message, sent);
    if (sent) {
        unsigned char reply[4];
        putWord(reply, answer);
        // Four bytes always fit an empty socket buffer; a sender that left gets nothing.
        writeAll(s.fd, reply, sizeof reply, Clock::now());
    }
    return 1;
}

int WindowListener::dispatch(const Handler& handler) {
    if (poller_ < 0) return 0;
    epoll_event events[32];
    int n;
    do {
        n = ::epoll_wait(poller_, events, 32, 0);
    } while (n < 0 && errno == EINTR);
    int handled = 0;
    for (int i = 0; i < n && poller_ >= 0; ++i) {
        if (events[i].data.fd == listener_)
            acceptWaiting();
        else if (events[i].data.fd == timer_)
            expire();
        else
            handled += readFrom(events[i].data.fd, handler);
    }
    armTimer();
    return handled;
}

bool WindowListener::wait(int timeoutMs) const {
    if (poller_ < 0) return false;
    return waitFor(poller_, POLLIN, deadlineAfter(timeoutMs)) == rc::NoError;
}

ReturnCode sendMessageAt(const std::string& path, const WindowMessage& message,
                         std::uint32_t& answer, int timeoutMs, WindowListener* pump,
                         const WindowListener::Handler& pumpHandler) {
    return deliver(path, message, &answer, timeoutMs, pump, pumpHandler);
}

ReturnCode postMessageAt(const std::string& path, const WindowMessage& message) {
    return deliver(path, message, nullptr, kPostTimeoutMs);
}

ReturnCode sendMessage(WindowHandle to, const WindowMessage& message, std::uint32_t& answer,
                       int timeoutMs, WindowListener* pump,
                       const WindowListener::Handler& pumpHandler) {
    std::string path;
    if (ReturnCode code = windowSocketPath(to, path); code != rc::NoError) return code;
    return sendMessageAt(path, message, answer, timeoutMs, pump, pumpHandler);
}

ReturnCode postMessage(WindowHandle to, const WindowMessage& message) {
    std::string path;
    if (ReturnCode code = windowSocketPath(to, path); code != rc::NoError) return code;
    return postMessageAt(path, message);
}

} // namespace platform
