// The main window's script engine: origins of runs, requests served on the GUI thread, run state.
#include "editor/app/script_window.h"

#include "common/message_boxes.h"
#include "editor/app/edit_window.h"
#include "editor/app/main_window.h"
#include "editor/app/print_window.h"
#include "editor/app/script_dialogs.h"
#include "editor/core/command_ids.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/error_navigation.h"
#include "editor/dispatch/menu_state.h"
#include "editor/files/file_operation.h"
#include "editor/script/script_requests.h"
#include "editor/settings/settings_script_path.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>


namespace quillet::app {

namespace {

using script::RunOrigin;
namespace run_state = script::run_state;

// Escape counts as held this long after its key was let go, so that a quick press is seen by a
// script that only looks between its statements or its timer ticks. A release that never comes
// (the error box took the focus first) is made up for when the run ends.
constexpr int kEscapeHoldMs = 150;

// The submenus a run turns off.
constexpr int kRunMenus[] = {submenu::Script, submenu::Options, submenu::Tools};

} // namespace

bool ScriptWindow::idle() const {
    return engine_.idle() && !window_.editor().spellRunning;
}

ScriptWindow::ScriptWindow(MainWindow& window)
    : window_(window), engine_(window.editor(), *this) {}

ScriptWindow::~ScriptWindow() = default; // the engine ends its thread and waits for it

std::string ScriptWindow::scriptDirectory() const {
    return window_.settingsStore().scriptDirectory();
}

// ---- Origins

bool ScriptWindow::start(RunOrigin origin) {
    // An Escape whose release never arrived (a box took the focus in between) stops no new run.
    engine_.signals().escape = false;
    engine_.setScriptDirectory(scriptDirectory());
    engine_.setPrintHeader(window_.settingsStore().settings().printHeader);
    return engine_.requestRun(origin);
}

platform::ReturnCode ScriptWindow::runFile(const std::string& path, RunOrigin origin) {
    if (!idle()) return platform::rc::Busy;
    if (!engine_.loadFile(path)) return engine_.lastLoadCode();
    return start(origin) ? platform::rc::NoError : platform::rc::Busy;
}

void ScriptWindow::runStartup(const StartOptions& options) {
    const std::string path = startupScriptToRun(options, scriptDirectory(),
                                                window_.settingsStore().settings().scriptPath);
    if (!path.empty()) runFile(path, RunOrigin::Startup);
}

void ScriptWindow::runTypedScript() {
    if (!idle()) return;
    if (engine_.loadText(dialog_.typedScript))
        start(RunOrigin::TypedScript);
    else
        window_.openDialog(Dialog::ExecuteScript);
}

void ScriptWindow::rerun() {
    if (idle() && engine_.scriptLength() >= 2) start(RunOrigin::Rerun);
}

void ScriptWindow::runSlot(int slot) {
    const script::ScriptLibrary& library = engine_.library();
    if (!idle() || !script::slotRunnable(library, slot)) return;
    runFile(resolveScriptName(scriptDirectory(), library.slot(slot)),
            slot >= script::kFirstKeySlot ? RunOrigin::ScriptKey : RunOrigin::ScriptMenu);
}

void ScriptWindow::runParseScript() {
    if (idle())
        runFile(resolveScriptName(scriptDirectory(), window_.settingsStore().settings().parseScript),
                RunOrigin::ErrorList);
}

void ScriptWindow::runKey(int slot) {
    if (slot == kLoadedScript)
        rerun();
    else if (slot == kTypedScript)
        runTypedScript();
    else if (slot == kParseScript)
        runParseScript();
    else
        runSlot(slot);
}

// ---- Stopping

void ScriptWindow::stopRun(std::function<void()> stopped, std::function<void()> failed) {
    if (idle()) {
        if (stopped) stopped();
        return;
    }
    onStopped_ = std::move(stopped);
    engine_.requestStop();
    QTimer::singleShot(engine_.stopTimeout(), this, [this, failed = std::move(failed)] {
        if (idle() || !onStopped_) return;
        onStopped_ = nullptr;
        beeps(script::Beeps::StopTimeout);
        if (failed) failed();
    });
}

void ScriptWindow::escape(bool down) {
    const unsigned generation = ++escapeGeneration_;
    if (down) {
        engine_.signals().escape = true;
        return;
    }
    QTimer::singleShot(kEscapeHoldMs, this, [this, generation] {
        if (generation == escapeGeneration_) engine_.signals().escape = false;
    });
}

void ScriptWindow::forgetEscape() {
    ++escapeGeneration_; // a hold still running after a release ends nothing later
    engine_.signals().escape = false;
}

// ---- Notices: queued to the GUI thread in the order they were sent

void ScriptWindow::scriptStateChanged(std::uint32_t runState) {
    QMetaObject::invokeMethod(
        this, [this, runState] { showRunState(runState); }, Qt::QueuedConnection);
}

void ScriptWindow::scriptDone(const script::RunEnd& end) {
    QMetaObject::invokeMethod(
        this, [this, end] { runEnded(end); }, Qt::QueuedConnection);
}

void ScriptWindow::requestWaiting() {
    QMetaObject::invokeMethod(
        this, [this] { engine_.serveRequests(); }, Qt::QueuedConnection);
}

void ScriptWindow::showRunState(std::uint32_t runState) {
    for (int id : kRunMenus)
        if (QMenu* m = window_.menu(id)) m->menuAction()->setEnabled(runState == run_state::kIdle);
    const bool wait = runState == run_state::kRunning;
    if (wait != waitPointer_) {
        waitPointer_ = wait;
        if (wait)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    // The indicator tells the user that the script waits for the text to be edited and Enter.
    window_.busyIndicator().setVisible(runState == run_state::kSuspended || window_.busy());
}

void ScriptWindow::runEnded(const script::RunEnd& end) {
    // The cycle ends right after its notice; requests still waiting are served meanwhile.
    engine_.stop(false);
    // The Escape that ended the run is used up: its release goes to the error box, if anywhere.
    forgetEscape();
    showRunState(run_state::kIdle);
    window_.refreshTitle();
    if (UndoStore* undo = window_.undoStore()) undo->updateUndoMenu();
    window_.requestRepaint();
    if (end.origin == RunOrigin::EditLink && window_.link()) window_.link()->scriptEnded();
    if (onStopped_) {
        auto stopped = std::move(onStopped_);
        onStopped_ = nullptr;
        stopped();
        return;
    }
    if (end.closeRequested ||
        (end.origin == RunOrigin::Startup && window_.options().exitAfterScript))
        QTimer::singleShot(0, &window_, [this] { window_.close(); });
}

// Three tones, 200 ms apart; the desktop bell has no pitch to vary.
void ScriptWindow::beeps(script::Beeps) {
    QMetaObject::invokeMethod(
        this,
        [this] {
            for (int i = 0; i < 3; ++i)
                QTimer::singleShot(i * 200, this, [] { QApplication::beep(); });
        },
        Qt::QueuedConnection);
}

void ScriptWindow::alarm(int) {
    QMetaObject::invokeMethod(
        this, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void ScriptWindow::errorListFlag(bool present) {
    QMetaObject::invokeMethod(
        this, [this, present] { window_.dispatcher().errors.listPresent = present; },
        Qt::QueuedConnection);
}

// ---- Requests, on the GUI thread

int ScriptWindow::messageBox(const std::string& caption, const std::string& text,
                             Buttons buttons, Icon icon) {
    // The box is answered with the normal pointer, not the run's wait pointer.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = window_.messageBox(caption, text, buttons, icon);
    QApplication::restoreOverrideCursor();
    forgetEscape(); // an Escape that answered the box is the box's answer, not a stop
    return answer;
}

int ScriptWindow::print(const std::string& text, const std::string& header) {
    return static_cast<int>(window_.printing().printText(text, header));
}

int ScriptWindow::clipboard(script::ClipboardOp op) {
    const int result = script::performClipboard(window_.editor(), op);
    window_.requestRepaint();
    return result;
}

bool ScriptWindow::setClipboardText(const std::string& text) {
    Editor& ed = window_.editor();
    return ed.clipboard && ed.clipboard->writeText(text);
}

int ScriptWindow::sendCommand(int commandId) {
    dispatchCommand(window_.dispatcher(), commandId);
    return 0;
}

platform::ReturnCode ScriptWindow::fileOperation(const std::string& name, std::uint32_t code) {
    const platform::ReturnCode rc =
        quillet::fileOperation(window_.editor(), window_.session(), name, code);
    window_.refreshTitle();
    window_.requestRepaint();
    return rc;
}

bool ScriptWindow::canSuspend() {
    return window_.isVisible() && !window_.isMinimized();
}

void ScriptWindow::paint() {
    window_.editWindow().viewport()->repaint();
}

void ScriptWindow::addScriptMenuEntry(int slot, const std::string& text) {
    window_.addScriptMenuEntry(slot, text);
}

void ScriptWindow::removeScriptMenuEntry(int slot) {
    window_.removeScriptMenuEntry(slot);
}

// ---- Script dialog boxes and the progress window

bool ScriptWindow::openDialog(const script::DialogLayout& layout) {
    closeDialog();
    dialogBox_ = std::make_unique<ScriptDialogBox>(layout, &window_);
    dialogBox_->show();
    dialogBox_->activateWindow();
    return true;
}

void ScriptWindow::closeDialog() {
    if (!dialogBox_) return;
    dialogBox_->dismiss();
    // Closed from one of its own signals (a button's click ends the dialog): deleted later.
    dialogBox_.release()->deleteLater();
}

int ScriptWindow::controlCommand(script::ControlOp op, std::int32_t id, std::int32_t value,
                                 std::string& text) {
    return dialogBox_ ? dialogBox_->command(op, id, value, text) : 0;
}

void ScriptWindow::openProgress(const std::string& title, std::int32_t value, std::int32_t max) {
    progress_ = std::make_unique<ProgressWindow>(title, value, max, &window_);
    progress_->show();
    // pc_bar returns once the bar has been drawn.
    progress_->repaint();
}

void ScriptWindow::progressValue(std::int32_t value) {
    // A notice from the script thread: carried out on the GUI thread.
    QMetaObject::invokeMethod(
        this, [this, value] {
            if (progress_) progress_->setValue(value);
        },
        Qt::QueuedConnection);
}

void ScriptWindow::closeProgress() {
    progress_.reset();
}

} // namespace quillet::app
