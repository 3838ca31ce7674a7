// Times the build plug-in's ^build in anvil's engine, in this process, on two generated
// projects, each at two sizes so the growth shows:
//
//   anvbuild_build_bench [sources] [depth] [items] [runs]      (defaults 200 40 10000 5)
//
// - includes: `sources` sources, each with its own ^build; every source includes a chain of
//   `depth` headers of its own group (ten groups) and a shared header that includes every
//   group's chain head, so each source reaches about 10 x `depth` headers through nested
//   includes. Timed: the variables pass and a Test Make, at `sources` and twice that.
// - items: one ^build whose block lists `items` empty sources, at `items` and twice that.
// For each the best and median of `runs` are printed, with the time per (source, header) pair
// or per item; a linear scan keeps that figure about the same at both sizes.
#include "bench/make/bench_window.h"
#include "bench/support/bench_timing.h"
#include "make/make_engine.h"
#include "platform/paths.h"
#include "plugin/plugin_core.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::msSince;
using bench::summarise;
using bench::Timing;

anvbuild::PluginCore* current = nullptr;

extern "C" int32_t coreFunc(KedgeHostServices* services, const char* text, int32_t pass) {
    return current->reportFunc(services, text, pass);
}

// A window that keeps nothing but a count of the "+" the plug-in prints, one per header.
class CountingWindow : public bench::QuietWindow {
public:
    void status(std::string_view text) override {
        for (char c : text)
            headers += c == '+';
        if (text.find("STOP") != std::string_view::npos)
            std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    }
    long headers = 0;
};

std::string makeFolder() {
    std::string pattern = platform::joinPath(platform::tempFolder(), "anvbuild-bench-XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// The include project; returns the make file.
std::string includeProject(const std::string& folder, int sources, int depth) {
    const int groups = 10;
    std::string shared;
    for (int g = 0; g < groups; ++g) {
        shared += "#include \"g" + std::to_string(g) + "_0.h\"\n";
        for (int d = 0; d < depth; ++d) {
            std::string next = d + 1 < depth ? "#include \"g" + std::to_string(g) + "_" +
                                                   std::to_string(d + 1) + ".h\"\n"
                                             : "";
            write(folder + "/g" + std::to_string(g) + "_" + std::to_string(d) + ".h",
                  "/* header */\n" + next + "int v" + std::to_string(d) + ";\n");
        }
    }
    write(folder + "/shared.h", shared);
    std::string make;
    for (int s = 0; s < sources; ++s) {
        std::string name = "s" + std::to_string(s);
        write(folder + "/" + name + ".c", "#include \"g" + std::to_string(s % groups) +
                                              "_0.h\"\n#include \"shared.h\"\nint main;\n");
        make += "^build(" + name + ".o, cc -c " + name + ".c\n, 0){ " + name + ".c; }\n";
    }
    write(folder + "/inc.mak", make);
    return folder + "/inc.mak";
}

std::string itemsProject(const std::string& folder, int items) {
    std::string make = "^build(all.o, cc -c\n, 1){\n";
    for (int i = 0; i < items; ++i) {
        std::string name = "i" + std::to_string(i) + ".c";
        write(folder + "/" + name, "");
        make += name + ";\n";
    }
    make += "}\n";
    write(folder + "/items.mak", make);
    return folder + "/items.mak";
}

// Loads the make file, runs the variables pass and a Test Make with the plug-in linked.
Timing timeBuild(const std::string& folder, const std::string& makeFile, int runs,
                 long& headers) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        CountingWindow window;
        anvil::EngineConfig config;
        config.commandFile = folder + "/ANVK.sh";
        anvbuild::CoreConfig coreConfig;
        auto core = std::make_unique<anvbuild::PluginCore>(coreConfig);
        current = core.get();
        int32_t running = 0;
        uint32_t thread = 0;
        core->start(0, nullptr, &running, &thread);
        if (!running) {
            std::fprintf(stderr, "the plug-in did not start\n");
            std::exit(1);
        }
        auto start = Clock::now();
        anvil::MakeEngine engine(window, config);
        anvil::PluginEntries entries;
        entries.func = &coreFunc;
        engine.linkPlugin(entries);
        engine.loadProject(makeFile);
        engine.getvars();
        engine.make(anvil::MakeMode::Test);
        ms.push_back(msSince(start));
        headers = window.headers;
        core->kill();
    }
    return summarise(ms);
}

void report(const char* what, int size, const Timing& t, long count, const char* per) {
    std::printf("%-9s %6d  best %9.2f ms  median %9.2f ms  %8ld %-16s %7.3f us each\n", what, size,
                t.best, t.median, count, per, count ? t.best * 1000 / double(count) : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    int sources = argc > 1 ? std::atoi(argv[1]) : 200;
    int depth = argc > 2 ? std::atoi(argv[2]) : 40;
    int items = argc > 3 ? std::atoi(argv[3]) : 10000;
    int runs = argc > 4 ? std::atoi(argv[4]) : 5;
    if (sources < 1 || depth < 1 || items < 1 || runs < 1) {
        std::fprintf(stderr, "usage: anvbuild_build_bench [sources] [depth] [items] [runs]\n");
        return 87;
    }
    std::string folder = makeFolder();
    for (int n : {sources, 2 * sources}) {
        std::string sub = folder + "/inc" + std::to_string(n);
        std::filesystem::create_directory(sub);
        long pairs = 0;
        Timing t = timeBuild(sub, includeProject(sub, n, depth), runs, pairs);
        // A Test Make lists each header reached once per source.
        report("includes", n, t, pairs, "header listings");
    }
    for (int n : {items, 2 * items}) {
        std::string sub = folder + "/items" + std::to_string(n);
        std::filesystem::create_directory(sub);
        long unused = 0;
        Timing t = timeBuild(sub, itemsProject(sub, n), runs, unused);
        report("items", n, t, n, "block items");
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
