// A script host for tests: records the notices, answers boxes from a queue, keeps a clipboard.
// Notices arrive on the script thread, requests on the serving thread: everything is locked.
#pragma once

#include "editor/script/script_host.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace script_testing {

class FakeHost : public quillet::script::ScriptHost {
public:
    void scriptStateChanged(std::uint32_t runState) override;
    void scriptDone(const quillet::script::RunEnd& end) override;
    void requestWaiting() override;
    void beeps(quillet::script::Beeps pattern) override;
    void alarm(int kind) override;
    int messageBox(const std::string& caption, const std::string& text, quillet::Buttons buttons,
                   quillet::Icon icon) override;
    int clipboard(quillet::script::ClipboardOp op) override;
    bool setClipboardText(const std::string& text) override;
    int sendCommand(int commandId) override;
    platform::ReturnCode fileOperation(const std::string& name, std::uint32_t code) override;
    void errorListFlag(bool present) override;
    int print(const std::string& text, const std::string& header) override;
    bool canSuspend() override;
    void paint() override;
    void addScriptMenuEntry(int slot, const std::string& text) override;
    void removeScriptMenuEntry(int slot) override;
    // Dialog boxes: without a window (the default) "title | dialog" joins the boxes. With
    // showDialogs the host takes the dialog as shown, keeps its description and posts the events
    // given as the user's doings; the ctrl* commands work on the kept controls.
    bool openDialog(const quillet::script::DialogLayout& layout) override;
    void dialogWithoutWindow(const std::string& title) override;
    void closeDialog() override;
    int controlCommand(quillet::script::ControlOp op, std::int32_t id, std::int32_t value,
                       std::string& text) override;
    void showDialogs(std::vector<quillet::script::DialogEvent> doings);
    quillet::script::DialogLayout lastDialog() const;
    void openProgress(const std::string& title, std::int32_t value, std::int32_t max) override;
    void progressValue(std::int32_t value) override;
    void closeProgress() override;

    // What print answers (0: printed) and whether suspend may wait for the user.
    void setPrintStatus(int status);
    void setSuspendAllowed(bool allowed);

    // Buttons the next boxes answer with; OK once they run out.
    void answer(int button);
    // "caption | text" of every box shown so far.
    std::vector<std::string> boxes() const;
    std::size_t boxCount() const;
    // The boxes from the `first`-th on.
    std::vector<std::string> boxesFrom(std::size_t first) const;
    std::vector<std::uint32_t> states() const;
    std::vector<quillet::script::RunEnd> ends() const;
    // "beep ...", "alarm N", "clipboard N", "send N", "file ...", "errlist N", "print header |
    // text", "suspend", "paint", "menu+ N text", "menu- N", "dialog title", "dialog closed",
    // "bar title V/M", "bar V", "bar closed"
    std::vector<std::string> events() const;
    std::string clipboardText() const;
    int waitingNotices() const;

private:
    mutable std::mutex mutex_;
    std::deque<int> answers_;
    std::vector<std::string> boxes_;
    std::vector<std::uint32_t> states_;
    std::vector<quillet::script::RunEnd> ends_;
    std::vector<std::string> events_;
    std::string clipboard_;
    int waiting_ = 0;
    int printStatus_ = 0;
    bool suspendAllowed_ = false;
    bool showDialogs_ = false;
    std::vector<quillet::script::DialogEvent> doings_;
    quillet::script::DialogLayout dialog_;
};

} // namespace script_testing
