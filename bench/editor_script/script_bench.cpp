// Times the script interpreter on a one-million-pass while loop (an assignment with a remainder
// and an increment), run in-process through the library, against the same loop in python3 and in
// Rexx (regina) run as whole processes (goal: not slower than either).
//
// Usage: quillet_script_bench [runs] (default 5; the median is shown). The three programs are
// loop.scr, loop.py and loop.rexx beside this driver; their results must agree.
#include "bench/support/bench_timing.h"
#include "editor/core/editor.h"
#include "editor/script/script_engine.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace quillet;
using namespace quillet::script;
using bench::Clock;
using bench::median;
using bench::msSince;

// Shows boxes on standard error; no window, no requests of any other kind.
class ConsoleHost : public ScriptHost {
public:
    void scriptStateChanged(std::uint32_t) override {}
    void scriptDone(const RunEnd&) override {}
    void requestWaiting() override {}
    void beeps(Beeps) override {}
    int messageBox(const std::string& caption, const std::string& text, Buttons, Icon) override {
        std::fprintf(stderr, "%s | %s\n", caption.c_str(), text.c_str());
        failed = true;
        return mb::IdOk;
    }
    bool failed = false;
};

std::string beside(const char* name) {
    return std::string(SCRIPT_BENCH_DIR) + "/" + name;
}

// The median wall time of a program run whole, or -1 when it cannot run; `answer` gets its output.
double timeProgram(const std::vector<std::string>& args, int runs, std::string& answer) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = bench::timeCommand(args, &answer);
        if (ms < 0) return -1;
        times.push_back(ms);
    }
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Editor ed;
    if (initializeEditor(ed, std::size_t(16) << 20) != 0) return 1;
    ConsoleHost host;
    ScriptEngine engine(ed, host);
    if (!engine.loadFile(beside("loop.scr"))) return 1;

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        engine.runNow(RunOrigin::Batch);
        times.push_back(msSince(start));
    }
    if (host.failed) return 1;
    const std::string ours = std::to_string(engine.lasting().registers.cells[1]);
    const double script = median(times);
    std::printf("quillet script, in process:  %8.1f ms  (result %s)\n", script, ours.c_str());

    bool ok = true;
    const struct {
        const char* label;
        std::vector<std::string> args;
    } others[] = {
        {"python3, whole process:     ", {"python3", beside("loop.py")}},
        {"regina (Rexx), whole process:", {"regina", beside("loop.rexx")}},
    };
    for (const auto& other : others) {
        std::string answer;
        const double ms = timeProgram(other.args, runs, answer);
        if (ms < 0) {
            std::printf("%s  not available\n", other.label);
            continue;
        }
        std::printf("%s %8.1f ms  (result %s)  ratio %.2f\n", other.label, ms, answer.c_str(),
                    script / ms);
        if (answer != ours) {
            std::printf("  the results differ\n");
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
