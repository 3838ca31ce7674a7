// The engine's window calls queued with their own copies and carried out on the GUI thread.
#include "make/window/window_bridge.h"

#include "common/message_boxes.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace anvil {

// context_ fixes the GUI thread: gui_ is only called from drain or perform, and both run on that
// thread.
WindowBridge::WindowBridge(EngineWindow& gui, QObject* context) : gui_(gui), context_(context) {}

// Closing on destruction wakes any worker still waiting for an answer, so none waits for a bridge
// that no longer exists.
WindowBridge::~WindowBridge() {
    close();
}

bool WindowBridge::onGuiThread() const {
    return QThread::currentThread() == context_->thread();
}

// After close, a posted request is discarded.
void WindowBridge::post(Request request) {
    bool postDrain = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        queue_.push_back(std::move(request));
        // Only the first post since the last empty drain schedules a drain. For example, three
        // status calls before the GUI thread runs cause one invokeMethod, and that single drain
        // handles all three.
        postDrain = !drainPosted_;
        drainPosted_ = true;
    }
    // invokeMethod is called outside the lock, so the GUI thread can take mutex_ while this thread
    // is still here.
    if (postDrain)
        QMetaObject::invokeMethod(
            context_, [this] { drain(); }, Qt::QueuedConnection);
}

std::shared_ptr<WindowBridge::Answer> WindowBridge::ask(Request request) {
    auto answer = std::make_shared<Answer>();
    request.answer = answer;
    // kind and style are saved now because the request is moved into the queue below.
    Kind kind = request.kind;
    int style = request.value;
    // On the GUI thread, waiting would block the very thread that has to drain the queue. The
    // bridge drains first instead, so everything queued earlier still runs before this request.
    if (onGuiThread()) {
        drain();
        if (!closed_) perform(request);
    } else {
        post(std::move(request));
        std::unique_lock lock(answer->mutex);
        // The predicate checks for an answer and for a closed bridge. close notifies this answer's
        // condition variable, so a worker wakes even when its box was never shown.
        answer->ready.wait(lock, [&] {
            if (answer->done) return true;
            std::lock_guard queueLock(mutex_);
            return closed_;
        });
    }
    std::lock_guard lock(answer->mutex);
    // An answer that never arrived because of close gives a Box its first button's value; a
    // ResultsText request keeps its empty text.
    if (!answer->done && kind == Kind::Box) answer->value = common::firstButton(style);
    return answer;
}

// Swapping the whole queue out lets perform run without holding mutex_. Posts made meanwhile are
// picked up on the next pass of the loop.
void WindowBridge::drain() {
    for (;;) {
        std::deque<Request> work;
        {
            std::lock_guard lock(mutex_);
            work.swap(queue_);
            if (work.empty()) {
                // drainPosted_ is cleared under the lock only when the queue is found empty, so
                // the next post schedules a fresh drain.
                drainPosted_ = false;
                return;
            }
        }
        // Appends that follow each other reach their field as one piece.
        // Of running lists that follow each other only the last one counts.
        for (std::size_t i = 0; i < work.size(); ++i) {
            Request& r = work[i];
            // Merging follows the comment above: Status "a", Status "b", Results "c" become
            // status("ab") and then results("c").
            if (r.kind == Kind::Status || r.kind == Kind::Results)
                while (i + 1 < work.size() && work[i + 1].kind == r.kind)
                    r.text += work[++i].text;
            // Running [x] followed by Running [y] skips the first and delivers only running([y]).
            if (r.kind == Kind::Running && i + 1 < work.size() && work[i + 1].kind == Kind::Running)
                continue;
            perform(r);
        }
    }
}

void WindowBridge::perform(Request& r) {
    switch (r.kind) {
    case Kind::Status:
        gui_.status(r.text);
        break;
    case Kind::ClearStatus:
        gui_.clearStatus();
        break;
    case Kind::Results:
        gui_.results(r.text);
        break;
    case Kind::ClearResults:
        gui_.clearResults();
        break;
    case Kind::Alarm:
        gui_.alarm(static_cast<Alarm>(r.value));
        break;
    case Kind::MenusChanged:
        gui_.menusChanged();
        break;
    case Kind::Busy:
        gui_.busyChanged(r.value != 0);
        break;
    case Kind::RunStarted:
        gui_.runStarted();
        break;
    case Kind::RunEnded:
        gui_.runEnded();
        break;
    case Kind::Running:
        gui_.running(r.list);
        break;
    case Kind::Fatal:
        gui_.fatal(r.caption, r.text);
        break;
    case Kind::CloseAfterMake:
        gui_.closeAfterMake();
        break;
    case Kind::RestoreWindow:
        gui_.restoreWindow();
        break;
    case Kind::ResultsText:
    case Kind::Box: {
        int value = 0;
        std::string text;
        // A box with a done condition goes to messageBoxUntil, which may close it by itself;
        // otherwise it goes to messageBox.
        if (r.kind == Kind::Box)
            value = r.done ? gui_.messageBoxUntil(r.text, r.caption, r.value, r.done)
                           : gui_.messageBox(r.text, r.caption, r.value);
        else
            text = gui_.resultsText();
        // The result is written and done set under the answer's own mutex before notifying, so the
        // waiting ask sees all the fields together.
        std::lock_guard lock(r.answer->mutex);
        r.answer->value = value;
        r.answer->text = std::move(text);
        r.answer->done = true;
        r.answer->ready.notify_all();
        break;
    }
    }
}

std::size_t WindowBridge::queued() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

// Dropped requests are never performed. Only those with an answer, the boxes and Results text, are
// notified, and their ask fills in its own default.
void WindowBridge::close() {
    std::deque<Request> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
    }
    // Whoever waits for an answer is woken and answers for itself.
    for (Request& r : dropped)
        if (r.answer) {
            std::lock_guard lock(r.answer->mutex);
            r.answer->ready.notify_all();
        }
}

void WindowBridge::status(std::string_view text) {
    post(Request(Kind::Status, std::string(text)));
}
void WindowBridge::clearStatus() {
    post(Request(Kind::ClearStatus));
}
void WindowBridge::results(std::string_view text) {
    post(Request(Kind::Results, std::string(text)));
}
void WindowBridge::clearResults() {
    post(Request(Kind::ClearResults));
}

// The caller gets an empty text once the bridge is closed.
std::string WindowBridge::resultsText() {
    return ask(Request(Kind::ResultsText))->text;
}

int WindowBridge::messageBox(std::string_view text, std::string_view caption, int style) {
    return ask(Request(Kind::Box, std::string(text), std::string(caption), style))->value;
}

// done is copied into the request and evaluated on the GUI thread, not on the caller's thread.
int WindowBridge::messageBoxUntil(std::string_view text, std::string_view caption, int style,
                                  const std::function<bool()>& done) {
    Request request(Kind::Box, std::string(text), std::string(caption), style);
    request.done = done;
    return ask(std::move(request))->value;
}

void WindowBridge::alarm(Alarm kind) {
    post(Request(Kind::Alarm, {}, {}, static_cast<int>(kind)));
}
void WindowBridge::menusChanged() {
    post(Request(Kind::MenusChanged));
}
void WindowBridge::busyChanged(bool busy) {
    post(Request(Kind::Busy, {}, {}, busy ? 1 : 0));
}
void WindowBridge::runStarted() {
    post(Request(Kind::RunStarted));
}
void WindowBridge::runEnded() {
    post(Request(Kind::RunEnded));
}
void WindowBridge::running(const std::vector<std::string>& targets) {
    Request request(Kind::Running);
    request.list = targets;
    post(std::move(request));
}
// The caption comes first here, but Request takes the text before the caption.
void WindowBridge::fatal(std::string_view caption, std::string_view text) {
    post(Request(Kind::Fatal, std::string(text), std::string(caption)));
}
void WindowBridge::closeAfterMake() {
    post(Request(Kind::CloseAfterMake));
}
void WindowBridge::restoreWindow() {
    post(Request(Kind::RestoreWindow));
}

} // namespace anvil
