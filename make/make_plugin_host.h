// The plug-in named by -E: found, loaded, bound by ordinal, and its entries called at their
// moments (start, kill, statistics; the engine calls the other two).
#pragma once

#include "make/engine_window.h"
#include "make/make_engine.h"
#include "plugin/kedge_interface.h"

#include <array>
#include <string>
#include <vector>

namespace anvil {

// The files a -E value may name, in the order they are looked for: the value itself when it
// holds a "/", else lib<value in lower case>.so in each of `folders`.
std::vector<std::string> pluginCandidates(const std::string& name,
                                          const std::vector<std::string>& folders);
// The first of the candidates that exists; empty when none does.
std::string locatePlugin(const std::string& name, const std::vector<std::string>& folders);

// Where a program of the suite looks for plug-ins: its own folder, then the suite's library
// folder (`libraryFolder`, relative to the program's folder).
std::vector<std::string> pluginFolders(const std::string& libraryFolder);

// The start entry's answer as a Status line: "KEDGE link -> <name> RUNNING", "... FAILED @
// StartDLLThread", or, for a plug-in that runs without its edit link, "... LIMITED @ edit link
// unavailable" (its builds work, but no editor can link to its window).
std::string linkStatusLine(const std::string& name, std::int32_t answer);

class PluginModule {
public:
    PluginModule() = default;
    // Stops a plug-in still running. The library stays loaded until the program ends.
    ~PluginModule() { kill(); }
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads the library and binds its five entries through its ordinal table. A failure is
    // shown as a system-error box through `window` (a library not found with the name as its
    // caption and the files looked for after the text, one that does not load with the reason
    // as its caption, each missing entry with "@ QueryProcAdd 'fn...'"); true when all five
    // are bound.
    bool load(const std::string& name, const std::vector<std::string>& folders,
              EngineWindow& window);
    // StartDLLThread with the host's frame window; its answer decides whether the plug-in is
    // linked. Writes the KEDGE link line to the Status window. No entry is called after a
    // failed start.
    bool start(KedgeHandle frame, EngineWindow& window);
    // KillDLLThread, once, when the plug-in runs.
    void kill();
    // ReportDLLStat's three texts (empty when not linked).
    std::array<std::string, 3> statistics();

    bool linked() const { return linked_ != 0; }
    const std::string& name() const { return name_; }
    // The entries the engine calls; `window` is handed to the error report.
    PluginEntries entries(KedgeHandle window) const;

private:
    std::string name_;
    void* module_ = nullptr;
    KedgeStartEntry start_ = nullptr;
    KedgeKillEntry kill_ = nullptr;
    KedgeErrorsEntry errors_ = nullptr;
    KedgeFuncEntry func_ = nullptr;
    KedgeStatEntry stat_ = nullptr;
    bool bound_ = false;
    std::int32_t linked_ = 0;
    std::uint32_t threadId_ = 0;
};

} // namespace anvil
