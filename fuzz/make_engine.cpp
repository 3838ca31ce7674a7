// Fuzz target: anvil's make engine on any make text. Loads it, runs the variables pass, two test
// makes, the file collection and dependency queries: never a command file or a session. Checks
// that a STOP is reported in its one-line form, that each pass gives back what it borrowed, that
// a test make says the same twice, and that a dependency query names only project files. A pass
// that runs too long is interrupted as Esc would, and must then end.
#include "make/make_engine.h"

#include "fuzz_support.h"
#include "recorder_window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using fuzzing::require;
using namespace std::chrono_literals;

// Presses Esc on the engine whose pass has run past its deadline.
class Watchdog {
public:
    Watchdog() {
        std::thread([this] {
            for (;;) {
                std::this_thread::sleep_for(10ms);
                std::lock_guard lock(mutex_);
                if (engine_ && std::chrono::steady_clock::now() > deadline_) {
                    engine_->interrupt();
                    fired_ = true;
                    engine_ = nullptr;
                }
            }
        }).detach();
    }
    void watch(anvil::MakeEngine* engine) {
        std::lock_guard lock(mutex_);
        engine_ = engine;
        deadline_ = std::chrono::steady_clock::now() + 2s;
        fired_ = false;
    }
    // Stops watching; true when Esc was pressed meanwhile.
    bool release() {
        std::lock_guard lock(mutex_);
        engine_ = nullptr;
        return fired_;
    }

private:
    std::mutex mutex_;
    anvil::MakeEngine* engine_ = nullptr;
    std::chrono::steady_clock::time_point deadline_;
    bool fired_ = false;
};

// After a STOP the status ends with the STOP line: "\nSTOP - " and at most 32 characters of the
// message, "-> " and at most 79 bytes of context on the same line, and its line end.
void requireStopLast(const std::string& status) {
    std::size_t at = status.rfind("\nSTOP - ");
    require(at != std::string::npos, "a STOP is reported", fuzzing::shown(status));
    std::string_view line = std::string_view(status).substr(at + 8);
    require(!line.empty() && line.back() == '\n', "the STOP line ends the status",
            fuzzing::shown(line));
    line.remove_suffix(1);
    require(line.find('\n') == std::string_view::npos, "the STOP line is one line",
            fuzzing::shown(line));
    std::size_t arrow = line.find("-> ");
    require(arrow != std::string_view::npos && arrow <= 32, "the STOP message is cut to 32",
            fuzzing::shown(line));
    std::string_view context = line.substr(arrow + 3);
    require(context.size() <= 79, "the STOP context is cut to 79 bytes", fuzzing::shown(line));
    require(context.find_first_of("\t\r\x1A") == std::string_view::npos,
            "the STOP context shows no tab, CR or EOF mark", fuzzing::shown(line));
}

struct Project {
    std::string folder;
    std::string makeFile;
    std::string commandFile;
};

const Project& project() {
    static const Project p = [] {
        fuzzing::sealEnvironment();
        Project q;
        q.folder = fuzzing::privateFolder() + "/project";
        std::filesystem::create_directories(q.folder + "/src");
        // A few files with known times, so out-of-date tests have something to compare.
        const std::pair<const char*, long> files[] = {
            {"a.c", 2000}, {"b.h", 3000}, {"app.o", 2500}, {"src/x.c", 1000}, {"app", 4000}};
        for (auto [name, seconds] : files) {
            std::string path = q.folder + "/" + name;
            std::ofstream(path) << name;
            timespec times[2] = {{seconds, 0}, {seconds, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        q.makeFile = q.folder + "/project.mak";
        q.commandFile = q.folder + "/ANVK.sh";
        return q;
    }();
    return p;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Watchdog& watchdog = *new Watchdog; // its thread outlives every run
    const Project& p = project();
    make_testing::RecorderWindow window;
    auto errors = [&] {
        return std::count(window.alarms.begin(), window.alarms.end(), anvil::Alarm::Error);
    };
    anvil::EngineConfig config;
    config.runPath = p.folder;
    config.areaSize = 8u << 20;
    config.commandFile = p.commandFile;
    anvil::MakeEngine engine(window, config);
    require(engine.usable(), "the engine starts");

    std::string_view text(reinterpret_cast<const char*>(data), size);
    require(engine.loadText(text, p.makeFile), "a make text that fits loads");

    // Runs one piece of work under the watchdog; false when it was interrupted or fatal.
    auto run = [&](auto&& work) {
        watchdog.watch(&engine);
        work();
        bool pressed = watchdog.release();
        require(!engine.busy(), "the engine is idle after its work");
        require(engine.passNumber() == anvil::kIdle, "no pass is left running");
        return !pressed && window.fatalCaption.empty();
    };

    auto stops = errors();
    if (!run([&] { require(engine.getvars(), "the variables pass runs"); })) return 0;
    if (errors() != stops) requireStopLast(window.status());
    const std::uint32_t varsCount = engine.workArea().count();

    std::string results[2], status[2];
    for (int i = 0; i < 2; ++i) {
        stops = errors();
        if (!run([&] { require(engine.make(anvil::MakeMode::Test), "a test make runs"); }))
            return 0;
        results[i] = window.results();
        status[i] = window.status();
        if (errors() != stops) requireStopLast(status[i]);
        require(engine.workArea().count() == varsCount, "a make pass keeps only what getvars made");
    }
    require(results[0] == results[1] && status[0] == status[1],
            "a test make says the same twice", fuzzing::shown(status[0]) + " | " +
                                                   fuzzing::shown(status[1]));

    stops = errors();
    if (!run([&] { require(engine.getfiles(anvil::FilesMode::All), "getfiles runs"); })) return 0;
    const bool filesComplete = errors() == stops && !engine.aborted();
    std::set<std::string> projectFiles;
    std::string someFile;
    for (std::uint32_t i : engine.workArea().files()) {
        projectFiles.emplace(engine.workArea().at(i).valueText());
        if (someFile.empty()) someFile = engine.workArea().at(i).valueText();
    }
    require(engine.discardFiles(), "collected files can be discarded");
    require(engine.workArea().count() == varsCount, "discarding gives back the collected files");

    for (const std::string& query : {someFile, p.folder + "/a.c"}) {
        std::optional<std::vector<std::string>> targets;
        if (!run([&] { targets = engine.queryDependencies(query); })) return 0;
        require(targets.has_value(), "a dependency query runs when idle");
        require(std::is_sorted(targets->begin(), targets->end()), "targets come sorted");
        if (filesComplete)
            for (const std::string& t : *targets)
                require(projectFiles.count(t) == 1, "a target found is a project file", t);
        require(engine.workArea().count() == varsCount, "a query gives back what it added");
    }

    require(window.runsStarted == 0, "no session is started");
    require(!exists(p.commandFile), "no command file is written");
    return 0;
}
