// Waiting in tests with a deadline, and the one check that a process has gone.
#include "wait.h"

#include "temp_dir.h"

#include <signal.h>

#include <cerrno>
#include <string>
#include <thread>

namespace testing_support {
namespace {

std::function<void()>& pumpSlot() {
    static std::function<void()> pump;
    return pump;
}

} // namespace

void setWaitPump(std::function<void()> pump) { pumpSlot() = std::move(pump); }

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        if (pumpSlot()) pumpSlot()();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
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
