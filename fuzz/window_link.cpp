// Fuzz target: the window link's receiving side against peers that send anything: frames in
// pieces, foreign marks, short frames, bytes after the frame, connections closed mid-message or
// left open. The receiver never blocks, hands every whole frame with a known mark to its handler
// exactly once with the words sent, answers a sent one, and drops everything else. Messages sent
// the ordinary way (with the listener pumping while it waits) are answered too.
#include "platform/window_link.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

using fuzzing::require;
using platform::WindowMessage;

constexpr std::uint32_t kSentMark = 0x57480053;
constexpr std::uint32_t kPostedMark = 0x57480050;

std::uint32_t answerFor(const WindowMessage& m) {
    return m.msg * 31 + m.mp1 * 7 + m.mp2;
}

int connectTo(const std::string& path) {
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    require(s >= 0, "a socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    require(::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
            "a peer connects");
    return s;
}

struct Peer {
    int socket = -1;
    std::string sent; // every byte written so far
    bool closed = false;
};

std::uint32_t wordAt(const std::string& bytes, std::size_t at) {
    std::uint32_t w;
    std::memcpy(&w, bytes.data() + at, 4);
    return w;
}

platform::WindowListener& listener() {
    static platform::WindowListener* l = [] {
        fuzzing::sealEnvironment();
        auto* w = new platform::WindowListener;
        require(w->listen(3) == platform::rc::NoError, "the window listens");
        return w;
    }();
    return *l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Bytes in(data, size);
    platform::WindowListener& window = listener();
    std::vector<WindowMessage> handled;
    auto handler = [&](const WindowMessage& m, bool) {
        handled.push_back(m);
        return answerFor(m);
    };
    auto dispatchAll = [&] {
        while (window.wait(0))
            if (window.dispatch(handler) == 0 && !window.wait(0)) break;
    };

    std::vector<Peer> peers;
    std::vector<WindowMessage> ordinary; // sent through the link's own calls
    for (int step = 0; step < 48 && !in.empty(); ++step) {
        const unsigned action = in.below(8);
        if (action == 0 && peers.size() < 24) {
            peers.push_back({connectTo(window.path()), {}, false});
        } else if (action <= 3 && !peers.empty()) {
            Peer& p = peers[in.below(std::uint32_t(peers.size()))];
            if (p.closed) continue;
            std::string bytes;
            switch (in.below(4)) {
            case 0: bytes = in.piece(20); break;
            case 1: {
                std::uint32_t words[4] = {in.flag() ? kSentMark : kPostedMark, in.word(), in.word(),
                                          in.word()};
                bytes.assign(reinterpret_cast<char*>(words), 16);
                bytes = bytes.substr(0, 1 + in.below(16));
                break;
            }
            default: {
                std::uint32_t words[4] = {in.flag() ? kSentMark : kPostedMark, in.word(), in.word(),
                                          in.word()};
                bytes.assign(reinterpret_cast<char*>(words), 16);
                break;
            }
            }
            ssize_t n = ::send(p.socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            // A receiver that took its frame has closed the connection: later bytes may bounce.
            if (n > 0) p.sent.append(bytes, 0, std::size_t(n));
        } else if (action == 4 && !peers.empty()) {
            Peer& p = peers[in.below(std::uint32_t(peers.size()))];
            if (!p.closed) ::shutdown(p.socket, SHUT_WR);
            p.closed = true;
        } else if (action == 5) {
            WindowMessage m{in.word(), in.word(), in.word()};
            if (in.flag()) {
                require(platform::postMessageAt(window.path(), m) == platform::rc::NoError,
                        "a post is delivered");
            } else {
                std::uint32_t answer = 0;
                require(platform::sendMessageAt(window.path(), m, answer, 5000, &window, handler) ==
                            platform::rc::NoError,
                        "a send with the window pumping is answered");
                require(answer == answerFor(m), "the answer is the handler's");
            }
            ordinary.push_back(m);
        } else {
            dispatchAll();
        }
    }
    dispatchAll();

    // What each peer should have caused: a whole frame with a known mark is one message.
    std::vector<WindowMessage> expected = ordinary;
    for (Peer& p : peers) {
        if (p.sent.size() >= 16) {
            std::uint32_t mark = wordAt(p.sent, 0);
            WindowMessage m{wordAt(p.sent, 4), wordAt(p.sent, 8), wordAt(p.sent, 12)};
            if (mark == kSentMark || mark == kPostedMark) expected.push_back(m);
            if (mark == kSentMark) {
                std::uint32_t answer = 0;
                pollfd pf{p.socket, POLLIN, 0};
                require(::poll(&pf, 1, 1000) == 1, "a sent frame is answered at once");
                require(::recv(p.socket, &answer, 4, MSG_WAITALL) == 4 && answer == answerFor(m),
                        "a sent frame gets its handler's answer");
            }
        }
        ::close(p.socket);
    }
    dispatchAll();

    auto key = [](const WindowMessage& m) { return std::tuple(m.msg, m.mp1, m.mp2); };
    auto byKey = [&](const WindowMessage& a, const WindowMessage& b) { return key(a) < key(b); };
    std::sort(expected.begin(), expected.end(), byKey);
    std::sort(handled.begin(), handled.end(), byKey);
    require(expected.size() == handled.size() &&
                std::equal(expected.begin(), expected.end(), handled.begin(),
                           [&](const WindowMessage& a, const WindowMessage& b) {
                               return key(a) == key(b);
                           }),
            "every whole frame is handled once, and nothing else",
            std::to_string(expected.size()) + " expected, " + std::to_string(handled.size()) +
                " handled");
    return 0;
}
