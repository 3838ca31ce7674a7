// A small partner for the edit link tests: a window in another process that the editor links to,
// which then sends the commands and queries its arguments name and prints what comes back.
//
//   edit_link_peer <own handle> <editor handle> <step>...
// Steps: wait-link, query:<n>, name, load:<path>, goto:<line>,<column>, position,
// file:<operation>:<name>, script:<name>, wait:<notification>, close, wait-closing.
#include "platform/edit_link_protocol.h"
#include "platform/shared_block.h"
#include "platform/window_link.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace el = quillet::edit_link;
using platform::WindowMessage;

namespace {

// Every wait loop and every synchronous send here gives up after this many milliseconds.
constexpr int kTimeoutMs = 10000;

// Receives messages at this program's own handle; editor holds the handle that send and
// postMessage address, and main sets it before any step runs.
platform::WindowListener listener;
platform::WindowHandle editor = 0;

// Dispatches until a command message with one of the codes arrives; -1 on timeout.
long waitFor(std::uint32_t a, std::uint32_t b = 0xFFFFFFFF) {
    // Polls in 100 ms slices until the deadline; with the default second code, only a command
    // whose code is a, or all ones, ends the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    long found = -1;
    while (found < 0 && std::chrono::steady_clock::now() < deadline) {
        listener.wait(100);
        listener.dispatch([&](const WindowMessage& m, bool) -> std::uint32_t {
            // Every dispatched message is answered 0, and one that does not match is consumed
            // without being kept, so a later wait cannot see it; found < 0 keeps the first match
            // only.
            if (m.msg == el::kCommandMessage && (m.mp1 == a || m.mp1 == b) && found < 0)
                found = long(m.mp1);
            return 0;
        });
    }
    return found;
}

// A failed send comes back as the negated return code and a success as the answer, so "position
// 4294967295" in the test is an answer, not an error.
long send(std::uint32_t msg, std::uint32_t mp1, std::uint32_t mp2) {
    std::uint32_t answer = 0;
    platform::ReturnCode code = platform::sendMessage(editor, {msg, mp1, mp2}, answer, kTimeoutMs);
    return code == 0 ? long(answer) : -long(code);
}

// An exchange object holding `name`, or empty.
std::optional<platform::SharedMemory> exchange(std::uint32_t& id, const std::string& name = {}) {
    // The block is made gettable by id, and the id goes to the editor as mp2; callers keep the
    // returned object alive through the send so the editor can still read and write it.
    platform::SharedMemory object;
    if (platform::createGettable(el::kExchangeSize, object, id) != 0) return std::nullopt;
    platform::storeTerminated(object.data(), object.size(), name);
    return object;
}

// Decimal prefix only: strtoul stops at the first non-digit, so "2,1" gives 2 and "7:name" gives
// 7, and text with no leading digits gives 0.
std::uint32_t word(const std::string& text) {
    return std::uint32_t(std::strtoul(text.c_str(), nullptr, 10));
}

void step(const std::string& s) {
    std::uint32_t id = 0;
    // Without a colon, find gives npos, and npos + 1 wraps to 0, so arg is all of s; the steps
    // without an argument never use it.
    std::string arg = s.substr(s.find(':') + 1);
    // Only a synchronously sent kLinked counts; its mp2 is compared with the editor handle to show
    // who linked.
    if (s == "wait-link") {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        bool linked = false;
        while (!linked && std::chrono::steady_clock::now() < deadline) {
            listener.wait(100);
            listener.dispatch([&](const WindowMessage& m, bool sent) -> std::uint32_t {
                if (m.msg == el::kCommandMessage && m.mp1 == el::kLinked && sent) {
                    linked = true;
                    std::printf("linked %s\n", m.mp2 == editor ? "by the editor" : "by another");
                }
                return 0;
            });
        }
        if (!linked) std::printf("not linked\n");
    } else if (s.rfind("query:", 0) == 0) {
        std::printf("query %s = %ld\n", arg.c_str(), send(el::kQueryMessage, word(arg), 0));
    } else if (s == "name") {
        auto object = exchange(id, "left over");
        long answer = send(el::kQueryMessage, el::kFileName, id);
        // The block is filled with "left over" first, so the printed text shows whether the editor
        // wrote the name into it.
        std::printf("name %ld %s\n", answer, object->data());
    } else if (s.rfind("load:", 0) == 0) {
        auto object = exchange(id, arg);
        // The load is posted, not sent, so it gets no synchronous answer; the outcome comes back
        // later as a kLoaded or kNotLoaded command message, which waitFor catches.
        platform::postMessage(editor, {el::kCommandMessage, el::kLoadFile, id});
        std::printf("load %ld\n", waitFor(el::kLoaded, el::kNotLoaded));
    } else if (s.rfind("goto:", 0) == 0) {
        std::uint32_t line = word(arg), column = word(arg.substr(arg.find(',') + 1));
        long answer;
        // Positions that fit go packed into mp2; larger ones go into the exchange block, with
        // kPositionInExchange in the high 16 bits of mp1.
        if (el::fitsShortPosition(line, column)) {
            answer = send(el::kCommandMessage, el::kGotoPosition, el::packPosition(line, column));
        } else {
            auto object = exchange(id);
            el::storePosition(object->data(), line, column);
            answer =
                send(el::kCommandMessage, el::kGotoPosition | el::kPositionInExchange << 16, id);
        }
        std::printf("goto %ld\n", answer);
    } else if (s == "position") {
        auto object = exchange(id);
        // The editor writes the position into the block; both halves are read back even when the
        // answer also packs them.
        long answer = send(el::kQueryMessage, el::kPosition, id);
        std::uint32_t line = 0, column = 0;
        el::readPosition(object->data(), line, column);
        std::printf("position %ld %u,%u\n", answer, line, column);
    } else if (s.rfind("file:", 0) == 0) {
        // For "file:7:" the operation is 7 and the name after the second colon is empty; the
        // operation rides in the high half of mp1.
        std::uint32_t operation = word(arg);
        auto object = exchange(id, arg.substr(arg.find(':') + 1));
        std::printf("file %u %ld\n", operation,
                    send(el::kCommandMessage, el::kFileOperation | operation << 16, id));
    } else if (s.rfind("script:", 0) == 0) {
        auto object = exchange(id, arg);
        std::printf("script %ld\n", send(el::kCommandMessage, el::kRunScript, id));
    } else if (s.rfind("wait:", 0) == 0) {
        std::printf("notice %ld\n", waitFor(word(arg)));
    } else if (s == "close") {
        // kCloseEditor goes in both mp1 and mp2, the pairing the editor requires before it closes.
        std::printf("close %ld\n", send(el::kCommandMessage, el::kCloseEditor, el::kCloseEditor));
    } else if (s == "wait-closing") {
        std::printf("closing %ld\n", waitFor(el::kClosing));
    } else {
        std::printf("unknown step %s\n", s.c_str());
    }
    // Flushed after each step, so a step's line is out before the next step may block for up to
    // ten seconds.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: edit_link_peer <own handle> <editor handle> <step>...\n");
        return 2;
    }
    platform::WindowHandle own = word(argv[1]);
    editor = word(argv[2]);
    std::string path;
    // The listener must be up before any step, or the editor's link notice would find no socket;
    // failing here ends with exit 1.
    if (platform::windowSocketPath(own, path) != 0 || listener.listenAt(path, own) != 0) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    // Steps run strictly in argument order, each finishing or timing out before the next.
    for (int i = 3; i < argc; ++i)
        step(argv[i]);
    return 0;
}
