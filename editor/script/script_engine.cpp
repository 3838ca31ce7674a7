// The script engine: run requests, the script thread, run cycles, stopping and the handshake.
#include "editor/script/script_engine.h"

#include "editor/core/editor.h"
#include "editor/core/scroll_state.h"

#include <malloc.h>

#include <mutex>


namespace quillet::script {

struct ScriptEngine::Pending {
    enum class State { Waiting, Taken, Done, Withdrawn };
    std::uint64_t number = 0;
    ScriptRequest request;
    State state = State::Waiting;
    int answer = 0;
};

namespace {

// Script texts (variables, result slots, the format area) are heap strings that grow and shrink
// in loops. By default the C library maps every block above a threshold that follows the
// largest block freed, so a text that keeps growing is mapped, faulted in and unmapped at every
// statement. Fixed thresholds keep such blocks on the heap, and freed memory up to the trim
// threshold stays for the next statement; the run's end gives the rest back (malloc_trim).
void keepScriptTextsOnTheHeap() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
}

} // namespace

ScriptEngine::ScriptEngine(Editor& ed, ScriptHost& host, EngineOptions options)
    : ed_(ed), host_(host), options_(options), store_(ed), strings_(ed),
      interpreter_(ed, store_, strings_, *this, signals_, library_, lasting_) {
    keepScriptTextsOnTheHeap();
}

ScriptEngine::~ScriptEngine() {
    {
        std::lock_guard<std::mutex> lk(mutex_);
        endThread_ = true;
    }
    interpreter_.requestStop();
    wake_.notify_all();
    // Whatever the script thread is doing, it ends before its data goes.
    if (threadStarted_) pthread_join(thread_, nullptr);
}

// ---- Settings and loading

void ScriptEngine::setScriptDirectory(std::string dir) {
    std::lock_guard<std::mutex> lk(mutex_);
    scriptDirectory_ = std::move(dir);
}

void ScriptEngine::setStepLimit(std::uint64_t steps) {
    interpreter_.setStepLimit(steps);
}

void ScriptEngine::allowShellCommands(bool allowed) {
    interpreter_.allowShellCommands(allowed);
}

void ScriptEngine::armTrace(bool armed) {
    interpreter_.armTrace(armed);
}

bool ScriptEngine::traceArmed() const {
    return interpreter_.traceArmed();
}

void ScriptEngine::setVersionText(std::string v) {
    interpreter_.setVersionText(std::move(v));
}

void ScriptEngine::setPrintHeader(std::string header) {
    interpreter_.setPrintHeader(std::move(header));
}

void ScriptEngine::showLoadFailure(const LoadFailure& f) {
    submit({RequestKind::MessageBox, f.subject, systemErrorText(f.code), Buttons::Ok, Icon::Error,
            0});
}

bool ScriptEngine::loadFile(const std::string& path) {
    if (!onScriptThread() && !idle()) return false;
    const LoadFailure f = store_.loadFile(path);
    lastLoadCode_ = f.code;
    if (f.code) showLoadFailure(f);
    return f.code == 0;
}

bool ScriptEngine::loadText(std::string_view text) {
    if (!onScriptThread() && !idle()) return false;
    const LoadFailure f = store_.loadText(text);
    lastLoadCode_ = f.code;
    if (f.code) showLoadFailure(f);
    return f.code == 0;
}

// ---- Runs

bool ScriptEngine::idle() const {
    return ed_.scriptRunState.load() == run_state::kIdle;
}

void ScriptEngine::setRunState(std::uint32_t state) {
    ed_.scriptRunState.store(state);
}

void ScriptEngine::endCycle() {
    {
        // Under the mutex, so a thread that checked for the end and is about to wait on serve_
        // cannot miss the notice.
        std::lock_guard<std::mutex> lk(mutex_);
        setRunState(run_state::kIdle);
        ++runsEnded_;
    }
    serve_.notify_all();
}

RunEnd ScriptEngine::runCycle(RunOrigin origin) {
    ++runsStarted_;
    std::uint32_t tabSize;
    {
        EditorLock::Guard guard(ed_.lock);
        tabSize = ed_.tabSize;
        interpreter_.setTabValue(static_cast<std::int32_t>(workingTabSize(ed_)));
    }
    {
        std::lock_guard<std::mutex> lk(mutex_);
        interpreter_.setScriptDirectory(scriptDirectory_);
    }
    host_.scriptStateChanged(ed_.scriptRunState.load());

    RunEnd end;
    end.origin = origin;
    RunOutcome outcome;
    do {
        if (outcome.execRequested) {
            const LoadFailure f = store_.loadFile(outcome.execPath);
            if (f.code) {
                showLoadFailure(f);
                end.failed = true;
                break;
            }
        }
        if (platform::ReturnCode code = strings_.reset()) {
            submit({RequestKind::MessageBox, "@SetFunctionBuffer", systemErrorText(code),
                    Buttons::Ok, Icon::Error, 0});
            end.failed = true;
            break;
        }
        outcome = interpreter_.run();
        end.failed = outcome.failed;
        end.closeRequested = end.closeRequested || outcome.closeRequested;
    } while (outcome.execRequested);
    // The strings of the run are given back with their pages, and the heap's free memory too.
    strings_.reset();
    malloc_trim(0);

    {
        EditorLock::Guard guard(ed_.lock);
        ed_.tabSize = tabSize;
        ed_.current = kEditBuffer;
        ensureLineVisible(ed_, ed_.buf().cursorLine);
        ensureCursorColumnVisible(ed_);
    }
    setRunState(run_state::kDialog);
    host_.scriptDone(end);
    endCycle();
    return end;
}

RunEnd ScriptEngine::runNow(RunOrigin origin) {
    std::uint32_t expected = run_state::kIdle;
    if (!ed_.scriptRunState.compare_exchange_strong(expected, run_state::kRunning)) return {};
    ++runsRequested_;
    interpreter_.clearExternalStop();
    signals_.keyHit = false;
    return runCycle(origin);
}

bool ScriptEngine::requestRun(RunOrigin origin) {
    std::uint32_t expected = run_state::kIdle;
    if (!ed_.scriptRunState.compare_exchange_strong(expected, run_state::kRunning)) return false;
    ++runsRequested_; // taken back below when no thread can be made for the run
    interpreter_.clearExternalStop();
    // The key-hit mark starts afresh with the request, not when the thread gets to the cycle:
    // a key pressed in between counts for this run.
    signals_.keyHit = false;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        runRequested_ = true;
        origin_ = origin;
    }
    if (threadStarted_) {
        wake_.notify_all();
    } else if (!startThread()) {
        std::lock_guard<std::mutex> lk(mutex_);
        runRequested_ = false;
        --runsRequested_;
        setRunState(run_state::kIdle);
        return false;
    }
    return true;
}

bool ScriptEngine::startThread() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, options_.stackSize);
    auto body = [](void* self) -> void* {
        static_cast<ScriptEngine*>(self)->threadBody();
        return nullptr;
    };
    const int rc = pthread_create(&thread_, &attr, body, this);
    pthread_attr_destroy(&attr);
    threadStarted_ = rc == 0;
    return threadStarted_;
}

void ScriptEngine::threadBody() {
    threadId_ = std::this_thread::get_id();
    for (;;) {
        RunOrigin origin;
        {
            std::unique_lock<std::mutex> lk(mutex_);
            wake_.wait(lk, [&] { return runRequested_ || endThread_; });
            if (endThread_) break;
            runRequested_ = false;
            origin = origin_;
        }
        try {
            runCycle(origin);
        } catch (const std::exception&) {
            // Only the end steps remain; the run loop caught everything of the run itself.
            endCycle();
        }
    }
    {
        std::lock_guard<std::mutex> lk(mutex_);
        // Requests that nobody will serve any more.
        for (auto& p : queue_)
            p->state = Pending::State::Withdrawn;
        queue_.clear();
    }
}

bool ScriptEngine::onScriptThread() const {
    // Set by the script thread itself: the default id is no thread's.
    return threadId_.load() == std::this_thread::get_id();
}

bool ScriptEngine::stop(bool wait) {
    EditorLock::Released released(ed_.lock);
    if (!wait) {
        // The cycle ends right after its script-done notice: requests are served meanwhile, so
        // a caller that is itself the serving thread cannot hold the run up.
        while (!idle())
            serveRequests(std::chrono::milliseconds(100));
        return true;
    }
    if (!threadStarted_) return true;
    // The stop request also ends an open script dialog box (as its close box would).
    interpreter_.requestStop();
    {
        std::unique_lock<std::mutex> lk(mutex_);
        // The cycle's end notifies serve_.
        if (!serve_.wait_for(lk, options_.stopTimeout, [&] { return idle(); })) {
            lk.unlock();
            host_.beeps(Beeps::StopTimeout);
            return false;
        }
        endThread_ = true;
    }
    wake_.notify_all();
    pthread_join(thread_, nullptr);
    threadStarted_ = false;
    threadId_ = std::thread::id{};
    endThread_ = false;
    return true;
}

// ---- The request handshake

void ScriptEngine::alarm(int kind) {
    host_.alarm(kind);
}

void ScriptEngine::runStateChanged() {
    host_.scriptStateChanged(ed_.scriptRunState.load());
}

void ScriptEngine::errorListFlag(bool present) {
    host_.errorListFlag(present);
}

void ScriptEngine::progressValue(std::int32_t value) {
    host_.progressValue(value);
}

std::optional<int> ScriptEngine::submit(const ScriptRequest& r) {
    if (!onScriptThread()) return serveRequest(host_, r);
    // The serving thread may need the editor lock to carry the request out.
    EditorLock::Released released(ed_.lock);
    auto p = std::make_shared<Pending>();
    p->request = r;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        p->number = ++requestNumber_;
        queue_.push_back(p);
    }
    serve_.notify_all();
    host_.requestWaiting();
    std::unique_lock<std::mutex> lk(mutex_);
    if (!served_.wait_for(lk, options_.requestTimeout,
                          [&] { return p->state != Pending::State::Waiting; })) {
        // Not taken up in time: withdrawn, so the serving thread never sees it.
        std::erase(queue_, p);
        p->state = Pending::State::Withdrawn;
        lk.unlock();
        if (r.quietTimeout) return std::nullopt;
        host_.beeps(Beeps::RequestTimeout);
        interpreter_.stopRun();
        return std::nullopt;
    }
    served_.wait(lk, [&] { return p->state != Pending::State::Taken; });
    if (p->state != Pending::State::Done) return std::nullopt;
    return p->answer;
}

void ScriptEngine::serveRequests(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lk(mutex_);
    if (wait.count() > 0)
        serve_.wait_for(lk, wait, [&] { return !queue_.empty() || idle(); });
    while (!queue_.empty()) {
        std::shared_ptr<Pending> p = queue_.front();
        queue_.pop_front();
        p->state = Pending::State::Taken;
        lk.unlock();
        int answer = 0;
        try {
            answer = serveRequest(host_, p->request);
        } catch (const std::exception&) {
            answer = 0;
        }
        lk.lock();
        p->answer = answer;
        p->state = Pending::State::Done;
        served_.notify_all();
    }
}

} // namespace quillet::script
