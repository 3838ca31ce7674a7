// The main window's side of the script language: one script engine per editor, every origin of
// a run, the requests of the script thread served on the GUI thread, and the run state shown in
// the menus and the pointer.
//
// The script thread never waits for the GUI thread except through the engine's numbered
// requests, and the GUI thread never waits for the script thread: a waiting request is
// announced by a queued call that serves it from the event loop, and the state notices arrive
// the same way, in the order the script thread sent them.
#pragma once

#include "editor/app/script_dialog_box.h"
#include "editor/script/script_engine.h"
#include "editor/script/script_library.h"
#include "editor/settings/command_line.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillet::app {

class MainWindow;

class ScriptWindow : public QObject, public script::ScriptHost {
public:
    explicit ScriptWindow(MainWindow& window);
    ~ScriptWindow() override;

    script::ScriptEngine& engine() { return engine_; }
    script::ScriptDialogState& dialogState() { return dialog_; }
    // Runs are refused while one is in progress or the spell checker's thread runs.
    bool idle() const;

    // ---- The origins of a run (on the GUI thread).
    // Runs the script the program start runs (startupScriptToRun), if any.
    void runStartup(const StartOptions& options);
    // Alt+X: the typed script, at once; the dialog opens only when the text cannot be stored.
    void runTypedScript();
    // Ctrl+R: the loaded script again, when it holds at least two bytes.
    void rerun();
    // A script slot (Ctrl+Shift+letter, Alt/Ctrl+digit, a script menu entry). The digit keys
    // and entries only reach the slots of existing entries.
    void runSlot(int slot);
    // First, Next and Previous Error: the parse profile's find script.
    void runParseScript();
    // The dispatcher's runScript: a slot, kLoadedScript, kTypedScript or kParseScript.
    void runKey(int slot);
    // A file named by the user or another program; 0 when it runs, else why not.
    platform::ReturnCode runFile(const std::string& path, script::RunOrigin origin);
    // Runs what is loaded now.
    bool start(script::RunOrigin origin);

    // ---- Shut-down.
    // Asks a run in progress to stop; `stopped` is called on the GUI thread once it has ended.
    // A run that has not ended after the stop timeout sounds the tones and calls `failed`.
    void stopRun(std::function<void()> stopped, std::function<void()> failed);

    // ---- Keys the window sees.
    // Escape held down (press) or let go; a key pressed in the editor window.
    void escape(bool down);
    // Escape pressed so far is spent (it answered a box, or the run it stopped has ended).
    void forgetEscape();
    void keyHit() { engine_.signals().keyHit = true; }

    // ---- ScriptHost (notices on the script thread, requests on the GUI thread).
    void scriptStateChanged(std::uint32_t runState) override;
    void scriptDone(const script::RunEnd& end) override;
    void requestWaiting() override;
    void beeps(script::Beeps pattern) override;
    void alarm(int kind) override;
    void errorListFlag(bool present) override;
    int messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                   Icon icon) override;
    int print(const std::string& text, const std::string& header) override;
    int clipboard(script::ClipboardOp op) override;
    bool setClipboardText(const std::string& text) override;
    int sendCommand(int commandId) override;
    platform::ReturnCode fileOperation(const std::string& name, std::uint32_t code) override;
    bool canSuspend() override;
    void paint() override;
    void addScriptMenuEntry(int slot, const std::string& text) override;
    void removeScriptMenuEntry(int slot) override;
    bool openDialog(const script::DialogLayout& layout) override;
    void closeDialog() override;
    int controlCommand(script::ControlOp op, std::int32_t id, std::int32_t value,
                       std::string& text) override;
    void openProgress(const std::string& title, std::int32_t value, std::int32_t max) override;
    void progressValue(std::int32_t value) override;
    void closeProgress() override;

    // The script's open dialog box and progress window (tests look at them).
    ScriptDialogBox* dialogBox() const { return dialogBox_.get(); }
    ProgressWindow* progressWindow() const { return progress_.get(); }

private:
    void showRunState(std::uint32_t runState);
    void runEnded(const script::RunEnd& end);
    std::string scriptDirectory() const;

    MainWindow& window_;
    script::ScriptEngine engine_;
    script::ScriptDialogState dialog_;
    bool waitPointer_ = false;
    unsigned escapeGeneration_ = 0;
    std::function<void()> onStopped_;
    std::unique_ptr<ScriptDialogBox> dialogBox_;
    std::unique_ptr<ProgressWindow> progress_;
};

} // namespace quillet::app
