// The plug-in's thread, its memory and the bodies of the exported entries.
#include "plugin/plugin_core.h"

#include "platform/edit_link_protocol.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <utility>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace anvbuild {

namespace rc = platform::rc;
namespace el = quillet::edit_link;

namespace {

// The folder this library was loaded from.
std::string ownFolder() {
    Dl_info info{};
    static const int anchor = 0;
    if (::dladdr(&anchor, &info) == 0 || !info.dli_fname) return {};
    return platform::folderOf(info.dli_fname);
}

void writeError(const std::string& text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        ssize_t n = ::write(2, rest.data(), rest.size());
        if (n <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

PluginCore::PluginCore(CoreConfig config) : config_(std::move(config)) {}

PluginCore::~PluginCore() {
    // A host that never stopped the plug-in: the thread ends, the window is left to the host.
    if (thread_.joinable()) {
        if (std::shared_ptr<Session> s = session()) s->loop.requestStop();
        thread_.join();
    }
}

std::shared_ptr<PluginCore::Session> PluginCore::session() const {
    std::lock_guard lock(sessionMutex_);
    return session_;
}

// ---- the entries

void PluginCore::start(KedgeHandle frame, void* module, std::int32_t* running,
                       std::uint32_t* threadId) {
    frame_ = frame;
    module_ = module;
    if (!running_.load()) {
        if (thread_.joinable()) thread_.join();
        hostWindow_ = frame;
        // A host without a menu bar has no windows: no list window is made then.
        menuWindow_ = 0;
        kedgeSend(frame, KEDGE_WM_QUERY, kedgeWords(KEDGE_QUERY_WINDOW, KEDGE_WINDOW_MENU),
                  reinterpret_cast<std::uintptr_t>(&menuWindow_));
        auto fresh = std::make_shared<Session>(static_cast<ListHost&>(*this));
        {
            std::lock_guard lock(sessionMutex_);
            session_ = fresh;
        }
        startState_ = StartState::Starting;
        thread_ = std::thread(&PluginCore::threadMain, this, fresh);
        std::unique_lock lock(startMutex_);
        bool answered = startChanged_.wait_for(lock, std::chrono::milliseconds(kStartWaitMs), [this] {
            return startState_ != StartState::Starting;
        });
        if (!answered || startState_ == StartState::Failed) {
            // Too late counts as failed: a thread that gets ready now ends at once.
            startState_ = StartState::Failed;
            lock.unlock();
            fresh->loop.requestStop();
            thread_.join();
            running_ = 0;
        }
    }
    // Running, but without the edit link: the host says so instead of a plain "RUNNING".
    if (running) *running = running_.load() && linkUnavailable() ? KEDGE_RUNNING_UNLINKED
                                                                  : running_.load();
    if (threadId) *threadId = threadId_.load();
}

// The stop, in an order that is safe whatever other threads do meanwhile: calls of the other
// entries that are under way end first (and later ones find the plug-in stopped); the thread
// closes a linked editor and ends; the session stays, so a late post finds a loop that has
// ended; then the window and its module go, on the host's thread.
std::int32_t PluginCore::kill() {
    std::unique_lock gate(entryGate_);
    if (!running_.load()) return 0;
    std::shared_ptr<Session> s = session();
    s->loop.post([list = &s->list] { list->stop(); });
    s->loop.requestStop();
    running_ = 0;
    gate.unlock();
    thread_.join();
    destroyWindow();
    return 1;
}

// On the host's thread, which is the GUI thread where there is one: the module ends its window
// (and what it had queued for it), then it is closed.
void PluginCore::destroyWindow() {
    ListView* view = nullptr;
    {
        std::lock_guard lock(viewMutex_);
        view = std::exchange(view_, nullptr);
    }
    if (view && windowModule_) {
        if (auto destroy = reinterpret_cast<DestroyListView>(
                ::dlsym(windowModule_, kDestroyListViewName)))
            destroy(view);
    }
    if (windowModule_) ::dlclose(std::exchange(windowModule_, nullptr));
}

// Whether the run failed does not matter: a run can end 0 with errors in its output, and the
// list is offered whenever it has messages.
void PluginCore::reportErrors(KedgeHandle window, KedgeShareDescriptor* output, std::int32_t) {
    std::shared_lock gate(entryGate_);
    if (!running_.load() || !output) return;
    hostWindow_ = window ? window : frame_.load();
    if (menuWindow_ == 0) {
        // Without windows the list is printed; a signal the host turned into its abort ends
        // the scan and the printing at once.
        auto aborted = [this] { return hostAborted(); };
        MessageScan scan = scanMessages(*output, kMessageListBound, aborted);
        if (!scan.stopped) printMessages(scan.messages, aborted);
        if (scan.full && !hostAborted())
            printText("Listbox Out of Memory: @ UpdateFileList (the list holds the first " +
                      std::to_string(scan.messages.size()) + " messages)\n");
        return;
    }
    MessageScan scan = scanMessages(*output);
    if (scan.full) showBox("Listbox Out of Memory", "@ UpdateFileList", true);
    std::shared_ptr<Session> s = session();
    s->loop.post([list = &s->list, messages = std::move(scan.messages)]() mutable {
        list->report(std::move(messages));
    });
}

bool PluginCore::hostAborted() {
    std::int32_t aborted = 0;
    sendHost(KEDGE_WM_QUERY, kedgeWords(KEDGE_QUERY_ABORT, 0),
             reinterpret_cast<std::uintptr_t>(&aborted));
    return aborted != 0;
}

void PluginCore::printText(const std::string& text) {
    if (KedgeHostServices* services = services_.load())
        services->print(text.c_str());
    else
        writeError(text);
}

// Without a list window the messages go to the host's status output, as the window would show
// them: file by file, each file's messages in the order of the output. They go in pieces of a
// few kilobytes, and the host's abort is asked before each.
void PluginCore::printMessages(const std::vector<CompilerMessage>& messages,
                               const std::function<bool()>& aborted) {
    constexpr std::size_t kPiece = 64 * 1024;
    std::string piece;
    // The run's last status line has no line end of its own.
    bool first = true;
    for (std::size_t i : messagesByFile(messages)) {
        if (std::exchange(first, false)) piece += '\n';
        // The host takes texts up to a NUL.
        for (char c : messages[i].text)
            if (c != '\0') piece += c;
        piece += '\n';
        if (piece.size() >= kPiece) {
            if (aborted()) return;
            printText(piece);
            piece.clear();
        }
    }
    if (!piece.empty() && !aborted()) printText(piece);
}

std::int32_t PluginCore::reportFunc(KedgeHostServices* services, const char* text,
                                    std::int32_t pass) {
    std::shared_lock gate(entryGate_);
    if (!services || !running_.load()) return 0;
    services_ = services;
    return anvbuild::reportFunc(*this, *services, text, pass);
}

void PluginCore::reportStat(char* size, char* alloc, char* link) {
    std::shared_lock gate(entryGate_);
    std::shared_ptr<Session> s = session();
    const bool on = running_.load() != 0;
    std::size_t used = on ? memory_.length() + exchangeText_.load() : 0;
    std::size_t committed = on ? memory_.committed() + el::kExchangeSize : 0;
    if (size) std::snprintf(size, KEDGE_STAT_TEXT_SIZE, "size = %#.4zx", used);
    if (alloc) std::snprintf(alloc, KEDGE_STAT_TEXT_SIZE, "alloc = %#.4zx", committed);
    if (link) std::snprintf(link, KEDGE_STAT_TEXT_SIZE, "%s",
                            on && s && s->list.editorLinked() ? "Edit Linked" : "");
}

void PluginCore::onThread(const std::function<void(ErrorList&)>& task) {
    std::shared_ptr<Session> s = session();
    if (!running_.load() || !s) return;
    std::promise<void> done;
    s->loop.post([&] {
        task(s->list);
        done.set_value();
    });
    done.get_future().wait();
}

// ---- the thread

void PluginCore::threadMain(std::shared_ptr<Session> session) {
    threadId_ = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    // False when the start has already been given up.
    auto report = [this](StartState state) {
        std::lock_guard lock(startMutex_);
        if (startState_ != StartState::Starting) return false;
        startState_ = state;
        startChanged_.notify_all();
        return true;
    };
    if (platform::ReturnCode code = memory_.reserve(config_.memorySize)) {
        showError("@DosQuerySysInfo", code);
        report(StartState::Failed);
        return;
    }
    if (platform::ReturnCode code =
            platform::createGettable(el::kExchangeSize, exchange_, exchangeId_)) {
        showError("@DosAllocSharedMem", code);
        memory_.release();
        report(StartState::Failed);
        return;
    }
    exchangeText_ = 0;
    // Only a list window has editors to link. Without the socket the list still works: the
    // host's status line says so, and "Edit selected file" says why no editor can link.
    linkFailure_ = menuWindow_ == 0 ? platform::rc::NoError : listener_.listen(config_.windowNumber);
    running_ = 1;
    if (report(StartState::Ready)) {
        createWindow(session->list);
        session->loop.run(&listener_, [list = &session->list](const platform::WindowMessage& m,
                                                              bool) { return list->editorMessage(m); });
    }
    running_ = 0;
    linkFailure_ = platform::rc::NoError;

    listener_.close();
    exchange_.release();
    exchangeId_ = 0;
    exchangeText_ = 0;
    memory_.release();
}

// The list window: made hidden by the window module, its menu item added to the host's File
// menu, and announced to the host. Only when the host has windows.
void PluginCore::createWindow(ErrorList& list) {
    if (menuWindow_ == 0) return;
    std::string path = config_.windowModule.empty()
                           ? platform::joinPath(ownFolder(), kWindowModuleName)
                           : config_.windowModule;
    windowModule_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto create = windowModule_ ? reinterpret_cast<CreateListView>(
                                      ::dlsym(windowModule_, kCreateListViewName))
                                : nullptr;
    if (!create) {
        showError("@ WinLoadDlg", rc::OpenFailed);
        return;
    }
    ListView* view = create(static_cast<ListActions*>(this));
    if (!view) {
        showError("@ WinLoadDlg", rc::InvalidHandle);
        return;
    }
    {
        std::lock_guard lock(viewMutex_);
        view_ = view;
    }
    list.attachView(view);
    KedgeMenuItem file{};
    if (!kedgeSend(menuWindow_, KEDGE_MM_QUERYITEM, kedgeWords(kHostFileMenu, 1),
                   reinterpret_cast<std::uintptr_t>(&file)) ||
        !file.submenu) {
        view->showBox("Failed MM_QUERYITEM", "~Error List", true);
    } else {
        KedgeMenuItem separator{KEDGE_MIT_END, KEDGE_MIS_SEPARATOR, 0, 0, 0};
        kedgeSend(file.submenu, KEDGE_MM_INSERTITEM, reinterpret_cast<std::uintptr_t>(&separator),
                  0);
        KedgeMenuItem item{KEDGE_MIT_END, KEDGE_MIS_TEXT, 0, kErrorListItem, 0};
        static const char text[] = "~Error List";
        kedgeSend(file.submenu, KEDGE_MM_INSERTITEM, reinterpret_cast<std::uintptr_t>(&item),
                  reinterpret_cast<std::uintptr_t>(text));
    }
    sendHost(KEDGE_WM_REQUEST, KEDGE_PLUGIN_WINDOW, listWindow());
}

// The host sends its File menu's WM_INITMENU and the item's WM_COMMAND here, on its own thread.
std::intptr_t PluginCore::listWindowProc(KedgeWindow* window, std::uint32_t message,
                                         std::uintptr_t mp1, std::uintptr_t mp2) {
    PluginCore* core = reinterpret_cast<ListRecord*>(window)->core;
    std::shared_ptr<Session> s = core->session();
    if (!core->running_.load() || !s) return 0;
    const std::uint32_t id = mp1 & 0xFFFF;
    if (message == KEDGE_WM_INITMENU && id == kHostFileMenu) {
        std::uint32_t disabled = s->list.errorsPresent() ? 0 : KEDGE_MIA_DISABLED;
        kedgeSend(mp2, KEDGE_MM_SETITEMATTR, kedgeWords(kErrorListItem, 1),
                  kedgeWords(KEDGE_MIA_DISABLED, disabled));
    } else if (message == KEDGE_WM_COMMAND && id == kErrorListItem) {
        s->loop.post([list = &s->list] { list->openList(); });
    }
    return 0;
}

void PluginCore::showPluginError(const std::string& caption, platform::ReturnCode code) {
    showBox(caption, platform::returnCodeText(code));
}

void PluginCore::showBox(const std::string& caption, const std::string& text, bool warning) {
    std::lock_guard lock(viewMutex_);
    if (view_)
        view_->showBox(caption, text, warning);
    else
        writeError(caption + ": " + text + "\n");
}

void PluginCore::showError(const std::string& caption, platform::ReturnCode code,
                           const std::string& subject) {
    std::string text = platform::returnCodeText(code);
    showBox(caption, subject.empty() ? text : subject + ": " + text);
}

// The make utility runs its command file in its own current folder, which is this process's.
std::string PluginCore::runFolder() {
    return platform::currentFolder();
}

void PluginCore::statusLine(const std::string& text) {
    sendHost(KEDGE_WM_REQUEST, KEDGE_STATUS_TEXT, reinterpret_cast<std::uintptr_t>(text.c_str()));
}

// "Edit selected file" while the list window does not listen: no editor could link to it.
void PluginCore::showLinkUnavailable() {
    showBox("Edit link unavailable",
            "No editor can link to this list: its window cannot listen in " +
                platform::linkFolderName() + " (" + platform::returnCodeText(linkFailure_.load()) +
                "). That folder must be a folder of yours, not a link, that only you may use "
                "(mode 0700).");
}

// ---- names set by the directives

void PluginCore::setCompiler(std::string name) {
    std::lock_guard lock(namesMutex_);
    compiler_ = std::move(name);
}

void PluginCore::setEditor(std::string path) {
    std::lock_guard lock(namesMutex_);
    editor_ = std::move(path);
}

std::string PluginCore::compilerName() {
    std::lock_guard lock(namesMutex_);
    return compiler_;
}

std::string PluginCore::editorPath() {
    std::lock_guard lock(namesMutex_);
    return editor_;
}

// ---- the world around the list

std::intptr_t PluginCore::sendHost(std::uint32_t message, std::uintptr_t mp1, std::uintptr_t mp2) {
    return kedgeSend(hostWindow_.load(), message, mp1, mp2);
}

void PluginCore::postEditor(platform::WindowHandle editor, const platform::WindowMessage& m) {
    platform::postMessage(editor, m);
}

// Sent, so the editor has read the exchange block before it is used again; what the editor
// sends meanwhile is handled, so the two never wait for each other.
void PluginCore::sendEditor(platform::WindowHandle editor, const platform::WindowMessage& m) {
    std::uint32_t answer = 0;
    std::shared_ptr<Session> s = session();
    platform::sendMessage(editor, m, answer, 5000, &listener_,
                          [list = &s->list](const platform::WindowMessage& in, bool) {
                              return list->editorMessage(in);
                          });
}

void PluginCore::after(int ms, std::function<void()> task) {
    session()->loop.after(ms, std::move(task));
}

platform::ReturnCode PluginCore::startEditor(const std::vector<std::string>& argv) {
    return platform::startDetached(argv);
}

std::uint32_t PluginCore::exchangeName(const std::string& name) {
    // A name that does not fit is not cut: a cut name could name another file.
    if (!exchange_.mapped() || !platform::storeTerminated(exchange_.data(), exchange_.size(), name))
        return 0;
    exchangeText_ = name.size();
    return exchangeId_;
}

std::uint32_t PluginCore::exchangePosition(std::uint32_t line, std::uint32_t column) {
    if (!exchange_.mapped()) return 0;
    el::storePosition(exchange_.data(), line, column);
    exchangeText_ = 0;
    return exchangeId_;
}

// ---- the user's choices in the window, queued for the thread

void PluginCore::fileChosen(int index) {
    std::shared_ptr<Session> s = session();
    s->loop.post([list = &s->list, index] { list->chooseFile(index); });
}

void PluginCore::messageChosen(int index) {
    std::shared_ptr<Session> s = session();
    s->loop.post([list = &s->list, index] { list->chooseMessage(index); });
}

void PluginCore::editChosen() {
    std::shared_ptr<Session> s = session();
    s->loop.post([list = &s->list] { list->edit(); });
}

void PluginCore::doneChosen() {
    std::shared_ptr<Session> s = session();
    s->loop.post([list = &s->list] { list->done(); });
}

} // namespace anvbuild
