// Batch mode (-B): the editor's program start without a window. The settings are read, the file
// is loaded as the window loads it (then -E and -G), the start-up script (or the -S script) runs
// with its exec chain on the script thread while this thread serves its requests in the
// window's place, and the program ends. Nothing is saved that the script did not save, and no
// setting or recent file is written.
#pragma once

#include "editor/core/editor.h"
#include "editor/files/file_session.h"
#include "editor/files/shipped_scripts.h"
#include "editor/front/batch_console.h"
#include "editor/script/script_engine.h"
#include "editor/settings/command_line.h"
#include "editor/settings/settings_profile.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

namespace quillet::front {

// Exit statuses: no error box was shown; a script error or system error box was shown (or the
// editor could not start). A bad command line ends with kBadCommandLine (87).
inline constexpr int kBatchSucceeded = 0;
inline constexpr int kBatchFailed = 1;

struct BatchConfig {
    int boxFd = 2;                // where the boxes are written
    std::string userProfilePath;  // empty: the user's own
    std::string workingDirectory; // empty: the current folder
    std::size_t regionSize = 0;   // 0: the editor's own region size
    // Statements and loop passes allowed per run; the fuzz driver limits them.
    std::uint64_t stepLimit = script::kNoStepLimit;
    // Escape goes down when a run has taken this long (0: never); the fuzz driver's sleep limit.
    std::chrono::milliseconds escapeAfter{0};
    // Whether system() may start shell commands; the fuzz driver forbids them.
    bool shellCommands = true;
    // Keeps the file operations inside this folder (empty: anywhere); see BatchConsole.
    std::string confinedTo;
    // Where the shipped script library is copied from on first use (empty: it is not).
    std::string shippedScripts = shippedScriptFolder();
};

class BatchRun {
public:
    explicit BatchRun(BatchConfig config = {});
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // The window interface the command line's boxes go to.
    EditorUi& console() { return console_; }
    // Escape is held down from now on (SIGINT); any thread, at any time.
    void pressEscape();
    // The whole program start for `options` (already checked); the exit status.
    int run(const StartOptions& options);
    // The editor after the run (the fuzz driver checks its buffers).
    const Editor& editor() const { return ed_; }

private:
    void runStartupScript(const StartOptions& options);
    void serveUntilIdle();
    void shutDown();

    BatchConfig config_;
    Editor ed_;
    FileSession session_;
    BatchConsole console_;
    SettingsStore store_;
    std::atomic<bool> escape_{false};
    std::mutex engineMutex_; // the engine's coming and going, against pressEscape
    // Made once the regions exist; it ends (and joins its thread) before the editor goes. Held
    // in place: the engine is neither copied nor moved.
    std::optional<script::ScriptEngine> engine_;
};

// `quillet -B`: the command line (87 when it is bad, or when it asks for a window link), then
// the run, with SIGINT, SIGTERM and SIGHUP holding Escape down (a second one ends the program).
int runBatchProgram(const std::vector<std::string>& args);

} // namespace quillet::front
