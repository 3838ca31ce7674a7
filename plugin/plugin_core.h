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
#include <mutex>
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
    // The list window as the host addresses it (WM_INITMENU and WM_COMMAND of item 2700).
    KedgeHandle listWindow() { return reinterpret_cast<KedgeHandle>(&listRecord_); }
    // Runs `task` on the plug-in's thread and waits for it (tests).
    void onThread(const std::function<void(ErrorList&)>& task);

private:
    struct ListRecord {
        KedgeWindow base;
        PluginCore* core;
    };
    static std::intptr_t listWindowProc(KedgeWindow* window, std::uint32_t message,
                                        std::uintptr_t mp1, std::uintptr_t mp2);
    void threadMain();
    void createWindow();
    void printMessages(const std::vector<CompilerMessage>& messages);
    void showPluginError(const std::string& caption, const std::string& text);

    // FunctionHost
    BuildMemory& buildMemory() override { return memory_; }
    HeaderIndex& headerIndex() override { return headers_; }
    void setCompiler(std::string name) override;
    void setEditor(std::string path) override;
    void showError(std::string_view caption, platform::ReturnCode code) override {
        showPluginError(std::string(caption), platform::returnCodeText(code));
    }
    // ListHost
    std::intptr_t sendHost(std::uint32_t message, std::uintptr_t mp1, std::uintptr_t mp2) override;
    void postEditor(platform::WindowHandle editor, const platform::WindowMessage& m) override;
    void sendEditor(platform::WindowHandle editor, const platform::WindowMessage& m) override;
    platform::ReturnCode startEditor(const std::vector<std::string>& argv) override;
    std::uint32_t exchangeName(const std::string& name) override;
    std::uint32_t exchangePosition(std::uint32_t line, std::uint32_t column) override;
    void after(int ms, std::function<void()> task) override { loop_->after(ms, std::move(task)); }
    platform::WindowHandle listHandle() override { return listener_.handle(); }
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
    std::unique_ptr<EventLoop> loop_;
    std::unique_ptr<ErrorList> list_;
    std::atomic<ListView*> view_{nullptr}; // read by the build functions' error boxes
    void* windowModule_ = nullptr;
    ListRecord listRecord_{{&PluginCore::listWindowProc}, this};

    std::mutex namesMutex_;
    std::string compiler_;
    std::string editor_;
};

} // namespace anvbuild
