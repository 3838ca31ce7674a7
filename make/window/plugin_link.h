// The plug-in in the window: its windows as the plug-in addresses them (frame, client, menus,
// the two output windows), its requests carried out on the GUI thread, and the File menu's
// WM_INITMENU and unknown commands forwarded to the plug-in's window.
#pragma once

#include "make/make_plugin_host.h"
#include "make/make_plugin_requests.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class QAction;
class QMenu;
class QMenuBar;

namespace anvil {

class MainWindow;

class PluginLink : public QObject, private PluginHostSide {
public:
    PluginLink(MainWindow& main, MakeEngine& engine, const std::string& includeFile);
    ~PluginLink() override;

    // Loads and binds the plug-in (boxes on failure); before the window shows.
    void load(const std::string& name, const std::vector<std::string>& folders);
    // StartDLLThread, at the start-up announcement; links the engine when it runs.
    void start();
    // Before the window closes: requests are answered with 0 from now on (a plug-in thread
    // waiting for an answer is let go at once), then KillDLLThread.
    void stop();

    bool linked() const { return module_.linked(); }
    std::array<std::string, 3> statistics() { return module_.statistics(); }
    // A menu of the bar is about to show (after the window's own enabling).
    void menuShowing(int menuId, QMenu* menu);
    // A command the window does not handle: sent to the plug-in's window; false without one.
    bool forwardCommand(int id);

    // The handles the plug-in gets.
    KedgeHandle frameHandle() { return handleOf(frame_); }
    KedgeHandle clientHandle() { return handleOf(client_); }

private:
    enum class Kind { Frame, Client, MenuBar, Menu, Output };
    struct Record {
        KedgeWindow base;
        PluginLink* owner;
        Kind kind;
        QPointer<QMenu> menu;
    };
    static KedgeHandle handleOf(Record& r) { return reinterpret_cast<KedgeHandle>(&r); }
    static std::intptr_t send(KedgeWindow* window, std::uint32_t message, std::uintptr_t mp1,
                              std::uintptr_t mp2);
    std::intptr_t handle(Record& r, std::uint32_t message, std::uintptr_t mp1, std::uintptr_t mp2);
    std::intptr_t menuMessage(Record& r, std::uint32_t message, std::uintptr_t mp1,
                              std::uintptr_t mp2);
    Record& menuRecord(QMenu* menu);
    QAction* findItem(Record& r, int id, bool submenus);

    // PluginHostSide
    bool idle() override;
    void collectFiles(FilesMode mode) override;
    KedgeHandle window(int which) override;
    std::intptr_t command(std::uint32_t mp1, std::uintptr_t mp2) override;

    MainWindow& main_;
    MakeEngine& engine_;
    PluginModule module_;
    PluginRequests requests_;
    Record frame_{{&PluginLink::send}, this, Kind::Frame, {}};
    Record client_{{&PluginLink::send}, this, Kind::Client, {}};
    Record menuBar_{{&PluginLink::send}, this, Kind::MenuBar, {}};
    Record status_{{&PluginLink::send}, this, Kind::Output, {}};
    Record results_{{&PluginLink::send}, this, Kind::Output, {}};
    std::deque<Record> menus_; // one per menu the plug-in reached; addresses stay put

    // Messages from other threads wait here for the GUI thread's answer.
    std::mutex mutex_;
    std::condition_variable answered_;
    bool closed_ = false;
};

} // namespace anvil
