// The plug-in's one instance: its thread with its message queue, the build memory, the exchange
// block and the list window's logic, and the bodies of the five exported entries.
//
// The thread owns the build memory, the exchange block and the list window's socket on the
// window bus for as long as it runs, and carries out everything the list window does. Widgets
// live on the host's GUI thread (the window module puts them there); they only show what the
// thread decides and pass the user's choices to its queue.
#pragma once

#include "plugin/build_functions.h"
#include "plugin/build_memory.h"
#include "plugin/error_list.h"
#include "plugin/event_loop.h"
#include "plugin/kedge_interface.h"
#include "plugin/list_view.h"

#include "platform/shared_block.h"
#include "platform/window_link.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

namespace anvbuild {

// The list window's number in the host's process on the window bus.
inline constexpr unsigned kListWindowNumber = 1;
// How long StartDLLThread waits for the thread to be ready.
inline constexpr int kStartWaitMs = 5000;

struct CoreConfig {
    std::size_t memorySize = platform::kMaxPrivateMemory / 8;
    unsigned windowNumber = kListWindowNumber;
    // The window module; empty: libanvbuild-window.so beside this library.
    std::string windowModule;
};

class PluginCore : private FunctionHost, private ListHost, private ListActions {
public:
    explicit PluginCore(CoreConfig config = {});
    ~PluginCore() override;
    PluginCore(const PluginCore&) = delete;
    PluginCore& operator=(const PluginCore&) = delete;

    // The entries.
    void start(KedgeHandle frame, void* module, std::int32_t* running, std::uint32_t* threadId);
    std::int32_t kill();
    void reportErrors(KedgeHandle window, KedgeShareDescriptor* output, std::int32_t failed);
    std::int32_t reportFunc(KedgeHostServices* services, const char* text, std::int32_t pass);
    void reportStat(char* size, char* alloc, char* link);

    bool running() const { return running_.load() != 0; }
    // The thread runs but the list window cannot listen on the window bus, so no editor can
    // link to it.
    bool linkUnavailable() const { return linkFailure_.load() != platform::rc::NoError; }
    // The list window as the host addresses it (WM_INITMENU and WM_COMMAND of item 2700).
    KedgeHandle listWindow() { return reinterpret_cast<KedgeHandle>(&listRecord_); }
    // Runs `task` on the plug-in's thread and waits for it (tests).
    void onThread(const std::function<void(ErrorList&)>& task);

private:
    struct ListRecord {
        KedgeWindow base;
        PluginCore* core;
    };
    // One run of the thread: its queue and the list's logic. A run's session stays until the
    // next start or the core's end, so a thread that still holds it after the stop (a late
    // report, a click) posts into a loop that has ended, and nothing is queued any more.
    struct Session {
        explicit Session(ListHost& host) : list(host) {}
        EventLoop loop;
        ErrorList list;
    };
    std::shared_ptr<Session> session() const;
    static std::intptr_t listWindowProc(KedgeWindow* window, std::uint32_t message,
                                        std::uintptr_t mp1, std::uintptr_t mp2);
    void threadMain(std::shared_ptr<Session> session);
    void createWindow(ErrorList& list);
    void destroyWindow();
    void printMessages(const std::vector<CompilerMessage>& messages,
                       const std::function<bool()>& aborted);
    // A text for the host's status output (standard error before the host's services are
    // known).
    void printText(const std::string& text);
    // Whether the host was told to stop (its abort flag: Esc, or a signal in batch mode).
    bool hostAborted();
    void showPluginError(const std::string& caption, platform::ReturnCode code);
    void showBox(const std::string& caption, const std::string& text, bool warning = false);

    // FunctionHost
    BuildMemory& buildMemory() override { return memory_; }
    HeaderIndex& headerIndex() override { return headers_; }
    void setCompiler(std::string name) override;
    void setEditor(std::string path) override;
    void showError(std::string_view caption, platform::ReturnCode code) override {
        showPluginError(std::string(caption), code);
    }
    // ListHost
    std::intptr_t sendHost(std::uint32_t message, std::uintptr_t mp1, std::uintptr_t mp2) override;
    void postEditor(platform::WindowHandle editor, const platform::WindowMessage& m) override;
    void sendEditor(platform::WindowHandle editor, const platform::WindowMessage& m) override;
    platform::ReturnCode startEditor(const std::vector<std::string>& argv) override;
    std::uint32_t exchangeName(const std::string& name) override;
    std::uint32_t exchangePosition(std::uint32_t line, std::uint32_t column) override;
    void after(int ms, std::function<void()> task) override;
    platform::WindowHandle listHandle() override { return listener_.handle(); }
    void showLinkUnavailable() override;
    std::string editorPath() override;
    std::string compilerName() override;
    void showError(const std::string& caption, platform::ReturnCode code,
                   const std::string& subject) override;
    std::string runFolder() override;
    void statusLine(const std::string& text) override;
    // ListActions (the GUI thread)
    void fileChosen(int index) override;
    void messageChosen(int index) override;
    void editChosen() override;
    void doneChosen() override;

    CoreConfig config_;
    std::atomic<std::int32_t> running_{0};
    std::atomic<std::uint32_t> threadId_{0};
    std::thread thread_;
    std::atomic<KedgeHandle> frame_{0};
    std::atomic<KedgeHandle> hostWindow_{0}; // where requests go: the frame, then the report's
    KedgeHandle menuWindow_ = 0;             // the host's menu bar; 0: the host has no windows
    void* module_ = nullptr;
    std::atomic<KedgeHostServices*> services_{nullptr};

    // Start-up handshake: the thread reports ready or failed.
    std::mutex startMutex_;
    std::condition_variable startChanged_;
    enum class StartState { Starting, Ready, Failed } startState_ = StartState::Starting;

    BuildMemory memory_;
    HeaderIndex headers_; // used on the host's thread only, in the directives
    platform::SharedMemory exchange_;
    std::uint32_t exchangeId_ = 0;
    std::atomic<std::size_t> exchangeText_{0}; // the length of the text in the exchange block
    platform::WindowListener listener_;
    // Why the list window does not listen (0 when it does, or when there is no list window).
    std::atomic<platform::ReturnCode> linkFailure_{platform::rc::NoError};

    mutable std::mutex sessionMutex_;
    std::shared_ptr<Session> session_;
    // The entries that other threads call (ReportDLLFunc on the host's worker, the statistics)
    // hold this shared while they work with the thread's memory; the stop takes it alone, so
    // nothing is released under a call that is still running.
    std::shared_mutex entryGate_;

    // The window, made by the window module on the plug-in's thread and ended through the
    // module on the host's thread at the stop; the module is closed after it. Error boxes from
    // any thread use the view under its mutex.
    std::mutex viewMutex_;
    ListView* view_ = nullptr;
    void* windowModule_ = nullptr;
    ListRecord listRecord_{{&PluginCore::listWindowProc}, this};

    std::mutex namesMutex_;
    std::string compiler_;
    std::string editor_;
};

} // namespace anvbuild
