// The plug-in in batch mode: loaded, bound and started as in the window, its requests answered
// on the thread that sends them, and stopped when the work is done. There is no window: the
// plug-in is told so by the answer to its window query, and shows no list window.
#pragma once

#include "make/make_plugin_host.h"
#include "make/make_plugin_requests.h"

#include <string>

namespace anvil {

class BatchPlugin : private PluginHostSide {
public:
    BatchPlugin(MakeEngine& engine, EngineWindow& window, const std::string& includeFile);
    ~BatchPlugin() override { stop(); }
    BatchPlugin(const BatchPlugin&) = delete;
    BatchPlugin& operator=(const BatchPlugin&) = delete;

    // Loads `name` from `folders` and starts it; the engine calls it from then on when it runs.
    void start(const std::string& name, const std::vector<std::string>& folders);
    // KillDLLThread; the requests are refused from then on.
    void stop();
    bool linked() const { return module_.linked(); }
    // The plug-in asked for could not be loaded, bound or started: the work went on without it,
    // but a batch run must not end as if nothing was missing.
    bool failed() const { return failed_; }

private:
    struct Window {
        KedgeWindow base;
        BatchPlugin* owner;
    };
    static std::intptr_t send(KedgeWindow* window, std::uint32_t message, std::uintptr_t mp1,
                              std::uintptr_t mp2);
    KedgeHandle handle() { return reinterpret_cast<KedgeHandle>(&window_); }

    // PluginHostSide: the engine's own busy flag is the whole of "busy" here.
    bool idle() override { return true; }
    void collectFiles(FilesMode mode) override { engine_.getfiles(mode); }
    KedgeHandle window(int which) override;
    std::intptr_t command(std::uint32_t, std::uintptr_t) override { return 0; }

    MakeEngine& engine_;
    EngineWindow& engineWindow_;
    PluginModule module_;
    PluginRequests requests_;
    Window window_;
    bool failed_ = false;
};

} // namespace anvil
