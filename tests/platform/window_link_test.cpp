// Tests of the window socket bus: the link folder's checks, send and post, partial and nested
// deliveries, timeouts, and peers of another user.
#include "platform/window_link.h"

#include "wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace platform;

// Dispatches `listener` on a thread of its own until it is stopped, recording what arrives.
class Receiver {
public:
    explicit Receiver(WindowListener& listener) : listener_(listener) {
        thread_ = std::thread([this] {
            while (!stop_) {
                listener_.wait(20);
                listener_.dispatch([this](const WindowMessage& m, bool sent) {
                    std::lock_guard lock(mutex_);
                    seen_.push_back(std::to_string(m.msg) + " " + std::to_string(m.mp1) + " " +
                                    std::to_string(m.mp2) + (sent ? " sent" : " posted"));
                    return m.mp1 + m.mp2;
                });
            }
        });
    }
    ~Receiver() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    WindowListener& listener_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> seen_;
    std::thread thread_;
};

// Connects to `path` and writes `bytes` as they are, without any check of the other end.
int rawConnect(const std::string& path) {
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

std::string frame(std::uint32_t mark, std::uint32_t msg, std::uint32_t mp1, std::uint32_t mp2) {
    std::uint32_t words[4] = {mark, msg, mp1, mp2};
    return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

constexpr std::uint32_t kSent = 0x57480053;

TEST(WindowLink, HandlesAreProcessTimesSixteenPlusTheWindow) {
    EXPECT_EQ(windowHandle(1000, 0), 16000u);
    EXPECT_EQ(windowHandle(1000, 5), 16005u);
    std::string path;
    ASSERT_EQ(windowSocketPath(16005, path), 0u);
    EXPECT_EQ(path, std::string(std::getenv("XDG_RUNTIME_DIR")) + "/westholm/win-16005");
}

TEST(WindowLink, TheFolderIsMadePrivateAndRefusedOtherwise) {
    std::string folder;
    ASSERT_EQ(linkFolder(folder), 0u);
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    std::string refused;
    EXPECT_EQ(linkFolder(refused), rc::AccessDenied);
    WindowListener listener;
    EXPECT_EQ(listener.listen(3), rc::AccessDenied);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);

    // A link where the folder should be is refused too, wherever it points.
    std::string moved = folder + ".real";
    ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(moved.c_str(), folder.c_str()), 0);
    EXPECT_EQ(linkFolder(refused), rc::AccessDenied);
    ::unlink(folder.c_str());
    ASSERT_EQ(::rename(moved.c_str(), folder.c_str()), 0);
}

TEST(WindowLink, SentMessagesAreAnsweredAndPostedOnesDelivered) {
    WindowListener listener;
    ASSERT_EQ(listener.listen(1), 0u);
    EXPECT_EQ(listener.handle(), windowHandle(::getpid(), 1));
    Receiver receiver(listener);

    std::uint32_t answer = 0;
    ASSERT_EQ(sendMessage(listener.handle(), {0x1015, 20, 0x10000}, answer, 5000), 0u);
    EXPECT_EQ(answer, 0x10014u);
    ASSERT_EQ(postMessage(listener.handle(), {0x1014, 128, 77}), 0u);
    ASSERT_EQ(sendMessage(listener.handle(), {0x1014, 1, 2}, answer, 5000), 0u); // after the post
    EXPECT_EQ(receiver.seen(), (std::vector<std::string>{"4117 20 65536 sent", "4116 128 77 posted",
                                                         "4116 1 2 sent"}));
}

TEST(WindowLink, TheSocketIsTheOwnersAloneWhateverTheUmask) {
    for (mode_t mask : {0000, 0022, 0077, 0277}) {
        SCOPED_TRACE(mask);
        mode_t before = ::umask(mask);
        WindowListener listener;
        ReturnCode code = listener.listen(2);
        ::umask(before);
        ASSERT_EQ(code, 0u);
        struct stat st;
        ASSERT_EQ(::lstat(listener.path().c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        // Usable too: a umask that takes the owner's bits does not lock the owner out.
        Receiver receiver(listener);
        std::uint32_t answer = 0;
        EXPECT_EQ(sendMessage(listener.handle(), {1, 2, 3}, answer, 5000), 0u);
        EXPECT_EQ(answer, 5u);
    }
}

TEST(WindowLink, NoWindowAtAHandleIsReported) {
    std::uint32_t answer = 0;
    EXPECT_EQ(sendMessage(windowHandle(::getpid(), 15), {1, 2, 3}, answer, 1000),
              rc::InvalidHandle);
    EXPECT_EQ(postMessage(windowHandle(::getpid(), 15), {1, 2, 3}), rc::InvalidHandle);
}

TEST(WindowLink, ASendTimesOutWhenTheWindowDoesNotAnswer) {
    WindowListener listener;
    ASSERT_EQ(listener.listen(2), 0u);
    std::uint32_t answer = 0;
    EXPECT_EQ(sendMessage(listener.handle(), {1, 2, 3}, answer, 100), rc::Timeout);
    // The message still arrives; its sender has gone, so the answer goes nowhere.
    int handled = 0;
    listener.dispatch([&](const WindowMessage&, bool) { return std::uint32_t(++handled); });
    listener.dispatch([&](const WindowMessage&, bool) { return std::uint32_t(++handled); });
    EXPECT_EQ(handled, 1);
}

TEST(WindowLink, AMessageInPiecesIsHandledOnceWholeAndForeignFramesNever) {
    WindowListener listener;
    ASSERT_EQ(listener.listen(4), 0u);
    std::vector<std::uint32_t> got;
    auto handler = [&](const WindowMessage& m, bool) {
        got.push_back(m.mp2);
        return 7u;
    };
    int s = rawConnect(listener.path());
    ASSERT_GE(s, 0);
    std::string bytes = frame(kSent, 0x1014, 3, 99);
    ASSERT_EQ(::write(s, bytes.data(), 6), 6);
    listener.wait(1000);
    EXPECT_EQ(listener.dispatch(handler), 0); // accepted, nothing whole yet
    ASSERT_EQ(::write(s, bytes.data() + 6, 10), 10);
    ASSERT_TRUE(listener.wait(1000));
    EXPECT_EQ(listener.dispatch(handler), 1);
    std::uint32_t answer = 0;
    ASSERT_EQ(::read(s, &answer, 4), 4);
    EXPECT_EQ(answer, 7u);
    ::close(s);

    int bad = rawConnect(listener.path());
    std::string junk = frame(0x12345678, 0x1014, 3, 100);
    ASSERT_EQ(::write(bad, junk.data(), junk.size()), ssize_t(junk.size()));
    listener.wait(1000);
    listener.dispatch(handler);
    listener.wait(200);
    listener.dispatch(handler);
    char byte;
    EXPECT_EQ(::read(bad, &byte, 1), 0); // closed unanswered
    ::close(bad);
    EXPECT_EQ(got, std::vector<std::uint32_t>{99});
}

TEST(WindowLink, AHandlerMayDispatchAgainFromANestedLoop) {
    WindowListener listener;
    ASSERT_EQ(listener.listen(5), 0u);
    ASSERT_EQ(postMessage(listener.handle(), {1, 1, 0}), 0u);
    ASSERT_EQ(postMessage(listener.handle(), {1, 2, 0}), 0u);
    std::vector<std::uint32_t> order;
    std::function<std::uint32_t(const WindowMessage&, bool)> handler = [&](const WindowMessage& m,
                                                                           bool) -> std::uint32_t {
        order.push_back(m.mp1);
        if (m.mp1 == 1) {
            // As a modal dialog's loop would: the second message is handled inside the first.
            while (order.size() < 2 && listener.wait(1000))
                listener.dispatch(handler);
        }
        return 0;
    };
    while (order.size() < 2 && listener.wait(1000))
        listener.dispatch(handler);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 2}));
}

TEST(WindowLink, AWindowWaitingForAnAnswerStillAnswersWhatIsSentToIt) {
    WindowListener a, b;
    ASSERT_EQ(a.listen(6), 0u);
    ASSERT_EQ(b.listen(7), 0u);
    std::uint32_t inner = 0;
    std::atomic<bool> stop{false};
    std::thread other([&] {
        while (!stop) {
            b.wait(10);
            b.dispatch([&](const WindowMessage& m, bool) {
                sendMessage(a.handle(), {2, m.mp1 + 1, 0}, inner, 5000); // back while A waits
                return 100u;
            });
        }
    });
    std::uint32_t answer = 0;
    EXPECT_EQ(sendMessage(b.handle(), {1, 41, 0}, answer, 5000, &a,
                          [](const WindowMessage& m, bool) { return m.mp1; }),
              0u);
    stop = true;
    other.join();
    EXPECT_EQ(answer, 100u);
    EXPECT_EQ(inner, 42u);
}

// Whether the other end of `socket` has closed it (what is left unread counts for nothing).
bool closedByPeer(int socket) {
    pollfd p{socket, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char bytes[64];
    return ::recv(socket, bytes, sizeof bytes, MSG_DONTWAIT) <= 0;
}

// Idle connections that each hold half a message, more of them than the window keeps waiting
// at once: a sender is still answered, and each idle one is dropped once its time is up.
TEST(WindowLink, IdleHalfMessagesNeverBlockTheLink) {
    WindowListener listener;
    ASSERT_EQ(listener.listen(8), 0u);
    listener.setArrivalTime(300);
    Receiver receiver(listener);
    const std::string half = frame(kSent, 0x1014, 1, 2).substr(0, 8);
    std::vector<int> idle;
    for (int i = 0; i < 100; ++i) {
        int s = rawConnect(listener.path());
        ASSERT_GE(s, 0);
        ASSERT_EQ(::write(s, half.data(), half.size()), ssize_t(half.size()));
        idle.push_back(s);
    }
    for (std::uint32_t mp2 : {10u, 20u, 30u}) {
        SCOPED_TRACE(mp2);
        std::uint32_t answer = 0;
        EXPECT_EQ(sendMessage(listener.handle(), {0x1014, 1, mp2}, answer, 10000), 0u);
        EXPECT_EQ(answer, mp2 + 1);
    }
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            return std::all_of(idle.begin(), idle.end(), [](int s) { return closedByPeer(s); });
        },
        std::chrono::seconds(20)));
    for (int s : idle)
        ::close(s);
}

TEST(WindowLink, PeersOfAnotherUserAreRefused) {
    EXPECT_TRUE(peerAllowed(::geteuid(), ::geteuid()));
    EXPECT_FALSE(peerAllowed(::geteuid() + 1, ::geteuid()));
    EXPECT_FALSE(peerAllowed(std::nullopt, ::geteuid()));
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(peerUser(pair[0]), ::geteuid());
    ::close(pair[0]);
    ::close(pair[1]);

    if (::geteuid() != 0) GTEST_SKIP() << "a second user is only at hand when running as root";
    // A listener in a folder anyone may reach (the test's own folders are private), so that
    // another user can connect to its socket.
    char folder[] = "/tmp/westholm-peer-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ASSERT_EQ(::chmod(folder, 0755), 0);
    WindowListener listener;
    ASSERT_EQ(listener.listenAt(std::string(folder) + "/win-1", 1), 0u);
    ASSERT_EQ(::chmod(listener.path().c_str(), 0777), 0);

    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        int s = rawConnect(listener.path());
        if (s < 0) ::_exit(4);
        std::string bytes = frame(kSent, 0x1014, 127, 127);
        // The listener may close before the frame is even written.
        ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        std::uint32_t answer;
        // Refused: closed without an answer (or reset, the frame being left unread).
        ::_exit(::read(s, &answer, 4) <= 0 ? 0 : 6);
    }
    int handled = 0;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        listener.wait(10);
        handled += listener.dispatch([](const WindowMessage&, bool) { return 9u; });
    }
    listener.close();
    ::rmdir(folder);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(handled, 0);
}

} // namespace

// A peer that goes away in the middle of a message: the window drops it and goes on, and a
// sender whose window closes before its answer is whole learns so at once instead of waiting.
TEST(WindowLink, APeerClosingMidMessageIsDroppedAndTheOtherSideGoesOn) {
    WindowListener listener;
    ASSERT_EQ(listener.listen(6), 0u);
    std::vector<std::uint32_t> got;
    auto handler = [&](const WindowMessage& m, bool) {
        got.push_back(m.mp2);
        return 5u;
    };
    const std::string whole = frame(kSent, 0x1014, 1, 42);
    for (std::size_t cut : {0u, 1u, 7u, 15u}) {
        SCOPED_TRACE(cut);
        int s = rawConnect(listener.path());
        ASSERT_GE(s, 0);
        ASSERT_EQ(::write(s, whole.data(), cut), ssize_t(cut));
        ::close(s);
        for (int i = 0; i < 3 && listener.wait(100); ++i)
            listener.dispatch(handler);
    }
    EXPECT_TRUE(got.empty());
    Receiver receiver(listener);
    std::uint32_t answer = 0;
    EXPECT_EQ(sendMessageAt(listener.path(), {0x1014, 1, 43}, answer, 5000), 0u);
    EXPECT_EQ(answer, 44u);

    // A "window" that reads the message and leaves, once without answering and once after half
    // of the answer.
    const std::string path = listener.path() + ".gone";
    int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    std::thread gone([&] {
        for (std::size_t answered : {0u, 2u}) {
            int c = ::accept(server, nullptr, nullptr);
            char bytes[16];
            ::recv(c, bytes, sizeof bytes, MSG_WAITALL);
            std::uint32_t half = 7;
            if (answered) ::send(c, &half, answered, MSG_NOSIGNAL);
            ::close(c);
        }
    });
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(sendMessageAt(path, {0x1014, 1, 2}, answer, -1), rc::BrokenPipe);
    gone.join();
    ::close(server);
    ::unlink(path.c_str());
}
