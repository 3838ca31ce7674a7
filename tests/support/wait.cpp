// Waiting in tests with a deadline, and the one check that a process has gone.
#include "wait.h"

#include "temp_dir.h"

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <thread>
#include <utility>

namespace testing_support {
namespace {

std::function<void()>& pumpSlot() {
    static std::function<void()> pump;
    return pump;
}

} // namespace

void setWaitPump(std::function<void()> pump) { pumpSlot() = std::move(pump); }

PumpPaused::PumpPaused() : saved_(std::exchange(pumpSlot(), nullptr)) {}

PumpPaused::~PumpPaused() {
    pumpSlot() = std::move(saved_);
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        if (pumpSlot()) pumpSlot()();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

pid_t pidInFile(const std::string& path) {
    const std::string text = readFile(path);
    // A number is whole once its line end follows it.
    if (text.empty() || text.back() != '\n') return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size() - 1, pid);
    return error == std::errc() && end == text.data() + text.size() - 1 && pid > 0 ? pid : 0;
}

bool processGone(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    // The state is the first field after the command name's closing parenthesis.
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
}

bool waitProcessGone(pid_t pid, std::chrono::milliseconds deadline) {
    return waitUntil([pid] { return processGone(pid); }, deadline);
}

} // namespace testing_support
