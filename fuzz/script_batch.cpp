// Fuzz target: any script text run as `quillet -B` runs it, on a file or none, in-process: the
// settings and the file loaded, the script run on the script thread with its exec chain while
// this thread serves its requests, the shut-down that saves nothing. A step limit and Escape
// pressed after 300 ms end every run; file operations stay inside the run's folder. Checks
// that the run ends, that both buffers keep their invariants, that every box is one line of
// the batch form, that the exit status says whether an error box was shown, that the run
// leaves no descriptor open and writes nothing outside its folder.
#include "editor/core/buffer_invariants.h"
#include "editor/front/batch_mode.h"

#include "fuzz_support.h"

#include <chrono>
#include <cstdlib>
#include <new>
#include <filesystem>
#include <fstream>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace {

using fuzzing::require;
using fuzzing::shown;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything below `root` but the run's folder and the editor's own folder (where its private
// profile and attribute template are made, as at any start): what a run must leave alone.
std::set<std::string> entriesOutside(const std::string& root, const std::string& work) {
    const std::string own = root + "/config/quillet";
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string path = it->path().string();
        if (path == work || path == own) {
            it.disable_recursion_pending();
            continue;
        }
        out.insert(path);
    }
    return out;
}

// One whole batch run of `script` in `work`, as `quillet -B -@<work>/scripts/main.scr [file.txt]`;
// the boxes go to `boxesPath`. Checks the buffers afterwards; returns the exit status.
int runBatch(const std::string& work, const quillet::StartOptions& options,
             const std::string& boxesPath) {
    const int boxFd = ::open(boxesPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    require(boxFd >= 0, "the box stream opens");
    quillet::front::BatchConfig config;
    config.boxFd = boxFd;
    config.userProfilePath = work + "/profile.ini";
    config.workingDirectory = work;
    config.regionSize = std::size_t(4) << 20;
    config.stepLimit = 50000;
    config.shellCommands = false; // a fuzzed script never starts a shell
    config.escapeAfter = std::chrono::milliseconds(300);
    config.confinedTo = work;
    int status;
    {
        quillet::front::BatchRun run(config);
        status = run.run(options);
        for (int buffer : {quillet::kEditBuffer, quillet::kErrorBuffer}) {
            const std::string broken = quillet::checkInvariants(run.editor(), buffer);
            require(broken.empty(), "the buffers keep their invariants", broken);
        }
    }
    ::close(boxFd);
    return status;
}

} // namespace

// A script can ask for texts of any length (a strf width of two thousand million, a text doubled
// forty times). A real process then fails an allocation, which the run loop reports in its error
// box and the run ends; here an allocation beyond 64 MiB fails the same way, instead of the
// sanitizer's allocator ending the whole fuzzing run.
constexpr std::size_t kLargestAllocation = std::size_t(64) << 20;

void* operator new(std::size_t size) {
    void* p = size <= kLargestAllocation ? std::malloc(size ? size : 1) : nullptr;
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return size <= kLargestAllocation ? std::malloc(size ? size : 1) : nullptr;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& root = fuzzing::privateFolder();
    const std::string work = root + "/work";
    static const bool started = [&] {
        fuzzing::sealEnvironment();
        std::filesystem::create_directories(work + "/scripts");
        // The first start makes the editor's private profile, as any first start does.
        std::ofstream(work + "/scripts/main.scr");
        quillet::StartOptions options;
        options.scriptPath = work + "/scripts/main.scr";
        runBatch(work, options, work + "/boxes");
        return true;
    }();
    (void)started;
    std::filesystem::create_directories(work);
    fuzzing::emptyFolder(work);
    std::filesystem::create_directories(work + "/scripts");

    // The first byte chooses whether there is a file (and a piece of its text follows) and
    // whether the trace log is armed; the rest is the script.
    fuzzing::Bytes in(data, size);
    const std::uint8_t choice = in.byte();
    quillet::StartOptions options;
    if (choice & 1) {
        std::ofstream(work + "/file.txt", std::ios::binary) << in.piece(2048);
        options.fileName = "file.txt";
    }
    options.traceLog = (choice & 2) != 0;
    const std::string script = in.rest();
    std::ofstream(work + "/scripts/main.scr", std::ios::binary) << script;
    options.scriptPath = work + "/scripts/main.scr";
    const std::string boxesPath = work + "/boxes";
    const std::set<std::string> before = entriesOutside(root, work);
    const std::size_t descriptors = fuzzing::openDescriptors();

    const int status = runBatch(work, options, boxesPath);

    require(status == quillet::front::kBatchSucceeded || status == quillet::front::kBatchFailed,
            "the status is 0 or 1");
    const std::string boxes = readAll(boxesPath);
    require(boxes.empty() || boxes.back() == '\n', "every box ends its line", shown(boxes));
    require(boxes.find(": ") != std::string::npos || boxes.empty(),
            "a box is written as caption: text", shown(boxes));
    require(status == quillet::front::kBatchSucceeded || !boxes.empty(),
            "a failed run shows why", shown(script));
    require(fuzzing::openDescriptors() == descriptors, "the run leaves no descriptor open");
    const std::set<std::string> after = entriesOutside(root, work);
    std::string changed;
    for (const std::string& path : after)
        if (!before.count(path)) changed += path + " ";
    for (const std::string& path : before)
        if (!after.count(path)) changed += "-" + path + " ";
    require(changed.empty(), "nothing is written outside the run's folder", changed);
    return 0;
}
