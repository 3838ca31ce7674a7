// The engine's window calls from any thread, carried out in order on the GUI thread.
#pragma once

#include "make/engine_window.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;

namespace anvil {

// Widgets may only be touched on the GUI thread. The bridge queues every call with its own copy
// of its text and has the GUI thread carry the queue out in order; a request is never dropped,
// however slow the window is. Boxes and the Results text wait for their answer; everything else
// returns at once. Calls made on the GUI thread itself go through the same queue (a call that
// waits first carries out what is queued before it).
class WindowBridge : public EngineWindow {
public:
    // `gui` is called on the thread that owns `context`.
    WindowBridge(EngineWindow& gui, QObject* context);
    ~WindowBridge() override;
    WindowBridge(const WindowBridge&) = delete;
    WindowBridge& operator=(const WindowBridge&) = delete;

    void status(std::string_view text) override;
    void clearStatus() override;
    void results(std::string_view text) override;
    void clearResults() override;
    std::string resultsText() override;
    int messageBox(std::string_view text, std::string_view caption, int style) override;
    // `done` is asked on the GUI thread while the caller waits for the box.
    int messageBoxUntil(std::string_view text, std::string_view caption, int style,
                        const std::function<bool()>& done) override;
    void alarm(Alarm kind) override;
    void menusChanged() override;
    void busyChanged(bool busy) override;
    void runStarted() override;
    void runEnded() override;
    void running(const std::vector<std::string>& targets) override;
    void fatal(std::string_view caption, std::string_view text) override;
    void closeAfterMake() override;
    void restoreWindow() override;

    // GUI thread: carries out everything queued so far.
    void drain();
    // Requests queued and not yet carried out (a test sees a worker's box arrive).
    std::size_t queued();
    // From now on nothing reaches the window: a box is answered with its first button and the
    // Results text is empty, so no worker waits for a window that is going away.
    void close();

private:
    enum class Kind {
        Status,
        ClearStatus,
        Results,
        ClearResults,
        ResultsText,
        Box,
        Alarm,
        MenusChanged,
        Busy,
        RunStarted,
        RunEnded,
        Running,
        Fatal,
        CloseAfterMake,
        RestoreWindow,
    };
    struct Answer {
        std::mutex mutex;
        std::condition_variable ready;
        bool done = false;
        int value = 0;
        std::string text;
    };
    struct Request {
        explicit Request(Kind k, std::string t = {}, std::string c = {}, int v = 0)
            : kind(k), text(std::move(t)), caption(std::move(c)), value(v) {}
        Kind kind;
        std::string text;
        std::string caption;
        int value;
        std::vector<std::string> list;  // the running targets
        std::function<bool()> done;     // a box's condition for closing by itself
        std::shared_ptr<Answer> answer; // set for the requests that wait
    };

    void post(Request request);
    // Queues a request that waits and returns its answer.
    std::shared_ptr<Answer> ask(Request request);
    void perform(Request& request);
    bool onGuiThread() const;

    EngineWindow& gui_;
    QObject* context_;
    std::mutex mutex_;
    std::deque<Request> queue_;
    bool drainPosted_ = false;
    bool closed_ = false;
};

} // namespace anvil
