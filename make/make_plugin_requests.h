// The plug-in's requests to the make utility (WM_USER+20 commands, WM_USER+21 queries) and how
// the client window answers them.
#pragma once

#include "make/make_engine.h"
#include "plugin/kedge_interface.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace anvil {

// What the requests need of the program around the engine.
class PluginHostSide {
public:
    virtual ~PluginHostSide() = default;
    // No job runs (the engine's own busy flag and pass are checked besides).
    virtual bool idle() = 0;
    // Command 1001: the Status window cleared and a getfiles pass run as a job.
    virtual void collectFiles(FilesMode mode) = 0;
    // Query 6: one of the windows (KEDGE_WINDOW_FRAME ...); 0 when there is no such window.
    virtual KedgeHandle window(int which) = 0;
    // A command the requests do not know: carried out as a menu command; its answer.
    virtual std::intptr_t command(std::uint32_t mp1, std::uintptr_t mp2) = 0;
};

// Answers the requests on the client window's behalf. Commands are ignored while the plug-in is
// not linked, and the state-changing ones while the make utility is busy; queries always answer.
class PluginRequests {
public:
    PluginRequests(MakeEngine& engine, PluginHostSide& host, std::string includeFile);

    void setLinked(bool linked) { linked_ = linked; }
    bool linked() const { return linked_; }
    // The window the plug-in announced with command 1003 (0: none); menus are forwarded to it
    // while it is set.
    KedgeHandle pluginWindow() const { return pluginWindow_; }
    bool forwarding() const { return pluginWindow_ != 0; }

    // A message to the client window: the two requests; anything else answers 0.
    std::intptr_t message(std::uint32_t message, std::uintptr_t mp1, std::uintptr_t mp2);
    std::intptr_t command(std::uintptr_t mp1, std::uintptr_t mp2);
    std::intptr_t query(std::uintptr_t mp1, std::uintptr_t mp2);

private:
    bool idle();
    // Writes `text` with NULs after it into a buffer of `size` bytes; a text that does not fit
    // is not written at all (a cut path could name another file). Returns the characters written.
    static std::intptr_t storeText(std::uintptr_t buffer, std::size_t size, const std::string& text);

    MakeEngine& engine_;
    PluginHostSide& host_;
    std::string includeFile_;
    std::atomic<bool> linked_{false};
    std::atomic<KedgeHandle> pluginWindow_{0};
};

} // namespace anvil
