// The recording script host of the tests.
#include "fake_host.h"

#include <algorithm>

namespace script_testing {

using namespace quillet::script;

// Each notice is appended under the lock, since the script thread calls this while the test thread
// may be reading states(). The order of the vector is the order of arrival.
void FakeHost::scriptStateChanged(std::uint32_t runState) {
    std::lock_guard<std::mutex> lk(mutex_);
    states_.push_back(runState);
}

void FakeHost::scriptDone(const RunEnd& end) {
    std::lock_guard<std::mutex> lk(mutex_);
    ends_.push_back(end);
}

// Only a count is kept, not which request waited, so a test can check it as at least one rather
// than as an exact number.
void FakeHost::requestWaiting() {
    std::lock_guard<std::mutex> lk(mutex_);
    ++waiting_;
}

// Every pattern other than RequestTimeout is written as "beep stop", so any other pattern shows up
// under that name.
void FakeHost::beeps(Beeps pattern) {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back(pattern == Beeps::RequestTimeout ? "beep request" : "beep stop");
}

void FakeHost::alarm(int kind) {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("alarm " + std::to_string(kind));
}

// The box is recorded before the answer is taken. Each box consumes one queued answer in order,
// and once the queue is empty every box answers IdOk. A subclass that blocks before calling this
// records its box only when it lets go.
int FakeHost::messageBox(const std::string& caption, const std::string& text, quillet::Buttons,
                         quillet::Icon) {
    std::lock_guard<std::mutex> lk(mutex_);
    boxes_.push_back(caption + " | " + text);
    if (answers_.empty()) return quillet::mb::IdOk;
    const int a = answers_.front();
    answers_.pop_front();
    return a;
}

// The op is logged as its integer value and the call always reports 1. The kept clipboard text is
// neither read nor changed here.
int FakeHost::clipboard(ClipboardOp op) {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("clipboard " + std::to_string(static_cast<int>(op)));
    return 1;
}

// Each call overwrites the kept text, so clipboardText() shows only the last text set.
bool FakeHost::setClipboardText(const std::string& text) {
    std::lock_guard<std::mutex> lk(mutex_);
    clipboard_ = text;
    return true;
}

int FakeHost::sendCommand(int commandId) {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("send " + std::to_string(commandId));
    return 0;
}

platform::ReturnCode FakeHost::fileOperation(const std::string& name, std::uint32_t code) {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("file " + std::to_string(code) + " " + name);
    return 0;
}

void FakeHost::errorListFlag(bool present) {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back(std::string("errlist ") + (present ? "1" : "0"));
}

int FakeHost::print(const std::string& text, const std::string& header) {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("print " + header + " | " + text);
    return printStatus_;
}

// Each query is logged, even when it is refused. The answer is false until setSuspendAllowed(true)
// is called.
bool FakeHost::canSuspend() {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("suspend");
    return suspendAllowed_;
}

void FakeHost::paint() {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("paint");
}

void FakeHost::addScriptMenuEntry(int slot, const std::string& text) {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("menu+ " + std::to_string(slot) + " " + text);
}

void FakeHost::removeScriptMenuEntry(int slot) {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("menu- " + std::to_string(slot));
}

void FakeHost::setPrintStatus(int status) {
    std::lock_guard<std::mutex> lk(mutex_);
    printStatus_ = status;
}

void FakeHost::setSuspendAllowed(bool allowed) {
    std::lock_guard<std::mutex> lk(mutex_);
    suspendAllowed_ = allowed;
}

void FakeHost::answer(int button) {
    std::lock_guard<std::mutex> lk(mutex_);
    answers_.push_back(button);
}

// A copy is returned under the lock, so the caller can read it while the script thread keeps
// adding boxes.
std::vector<std::string> FakeHost::boxes() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return boxes_;
}

std::size_t FakeHost::boxCount() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return boxes_.size();
}

// first is clamped to the size, so asking past the end gives an empty list. For example, with 3
// boxes, boxesFrom(5) starts at begin()+3, which is end().
std::vector<std::string> FakeHost::boxesFrom(std::size_t first) const {
    std::lock_guard<std::mutex> lk(mutex_);
    return {boxes_.begin() + static_cast<std::ptrdiff_t>(std::min(first, boxes_.size())),
            boxes_.end()};
}

std::vector<std::uint32_t> FakeHost::states() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return states_;
}

std::vector<RunEnd> FakeHost::ends() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return ends_;
}

std::vector<std::string> FakeHost::events() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return events_;
}

std::string FakeHost::clipboardText() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return clipboard_;
}

int FakeHost::waitingNotices() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return waiting_;
}

using quillet::script::ControlOp;
using quillet::script::DialogEvent;
using quillet::script::DialogLayout;

// The doings replace any earlier ones and stay for every later openDialog, which posts all of them
// again each time.
void FakeHost::showDialogs(std::vector<DialogEvent> doings) {
    std::lock_guard<std::mutex> lk(mutex_);
    showDialogs_ = true;
    doings_ = std::move(doings);
}

// Without showDialogs nothing is kept or logged and false is returned. Otherwise the layout is
// copied, and then each doing is posted to its event queue in the given order while the lock is
// held.
bool FakeHost::openDialog(const DialogLayout& layout) {
    std::lock_guard<std::mutex> lk(mutex_);
    if (!showDialogs_) return false;
    dialog_ = layout;
    events_.push_back("dialog " + layout.title);
    for (const DialogEvent& e : doings_)
        layout.events->post(e);
    return true;
}

void FakeHost::dialogWithoutWindow(const std::string& title) {
    std::lock_guard<std::mutex> lk(mutex_);
    boxes_.push_back(title + " | dialog");
}

void FakeHost::closeDialog() {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("dialog closed");
}

// This works on the controls of the last opened dialog. Before any dialog is opened, those are the
// controls of a default-constructed layout.
int FakeHost::controlCommand(ControlOp op, std::int32_t id, std::int32_t value, std::string& text) {
    std::lock_guard<std::mutex> lk(mutex_);
    return quillet::script::applyToControls(dialog_.controls, op, id, value, text);
}

DialogLayout FakeHost::lastDialog() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return dialog_;
}

// Logged as "bar title value/max": for example, title Copy with value 3 and max 10 gives "bar Copy
// 3/10".
void FakeHost::openProgress(const std::string& title, std::int32_t value, std::int32_t max) {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("bar " + title + " " + std::to_string(value) + "/" + std::to_string(max));
}

void FakeHost::progressValue(std::int32_t value) {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("bar " + std::to_string(value));
}

void FakeHost::closeProgress() {
    std::lock_guard<std::mutex> lk(mutex_);
    events_.push_back("bar closed");
}

} // namespace script_testing
