// The dispatcher: the state the key and command dispatchers share (guards, flags, the mouse
// ring) and what they ask of the main window.
#pragma once

#include "editor/dispatch/display_model.h"
#include "editor/dispatch/mouse_recorder.h"
#include "editor/files/file_events.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace quillet {

struct Editor;
struct FileSession;
struct Settings;
class RecentFiles;
class UndoStore;
struct FindState;
class ParseRunner;

// The dialogs the commands open, by their resource ids.
enum class Dialog : int {
    DeTabAll = 3050,
    FileSearch = 3070,
    GotoLine = 3100,
    PrintSetup = 3150, // "Printer Selection"
    Print = 3192,
    TabSize = 3200,
    UndoList = 3210,
    Autosave = 3300,
    Font = 3400,
    ExecuteScript = 3500,        // "Set Execute Script"
    ScriptKeyAssignments = 3560, // "Script Key Assignments"
    ScriptPath = 3600,
    ParseProfile = 3700,
    ProductInformation = 3800,
    FileManagement = 3810,
    Statistics = 3820,
    ExtendedCharacters = 4200,
    CheckSpelling = 3920,
    SpellCheckParameters = 3940,
};

enum class HelpRequest { Contents, General, UsingHelp, Keys };

// Dispatcher::runScript's slots for the script loaded last (Ctrl+R) and for the text last typed
// into "Set Execute Script" (Alt+X).
inline constexpr int kLoadedScript = -1;
inline constexpr int kTypedScript = -2;

// What the dispatchers ask of the main window beyond the engine's EditorUi.
class CommandWindow {
public:
    virtual ~CommandWindow() = default;
    // Queues menu command `id` to the main window; it arrives later through dispatchCommand,
    // exactly as if the menu item had been chosen.
    virtual void postCommand(int id) = 0;
    virtual void requestRepaint() = 0;
    // The wait pointer on (true) or back to the text pointer.
    virtual void setBusy(bool busy) = 0;
    // Opens a dialog; a modeless one that is open already is only activated.
    virtual void openDialog(Dialog dialog) = 0;
    // Opens the Find dialog of `slot` (0-5), or activates it when it runs (beginFindDialog).
    virtual void openFindDialog(int slot) = 0;
    virtual void showHelp(HelpRequest request) = 0;
    // Esc in the edit window: closes every modeless tool dialog.
    virtual void closeToolDialogs() = 0;
};

// A window that does nothing (tests and runs without a window).
class NoCommandWindow : public CommandWindow {
public:
    void postCommand(int) override {}
    void requestRepaint() override {}
    void setBusy(bool) override {}
    void openDialog(Dialog) override {}
    void openFindDialog(int) override {}
    void showHelp(HelpRequest) override {}
    void closeToolDialogs() override {}
};

// The error list as the Tools menu sees it.
struct ErrorNavigation {
    bool listPresent = false;       // captured output or an error file is in the error buffer
    bool nextAvailable = false;     // its cursor line is before its last line
    bool previousAvailable = false; // its cursor line is after its first line
};

// One per main window; lives as long as it. Used from the window's thread, except the flags
// that other threads set.
struct Dispatcher : FileEvents {
    Dispatcher(Editor& editor, FileSession& fileSession) : ed(editor), session(fileSession) {}

    Editor& ed;
    FileSession& session;
    // The parts the commands work on; a missing part leaves its commands without effect.
    Settings* settings = nullptr;
    RecentFiles* recentFiles = nullptr;
    UndoStore* undo = nullptr;
    FindState* find = nullptr;
    CommandWindow* window = nullptr;
    ParseRunner* parse = nullptr; // Parse File's runner

    std::atomic<bool> parseRunning{false}; // set by the parse runner while its command runs
    ErrorNavigation errors;
    bool shiftSelecting = false; // a Shift+cursor-key selection is being extended
    // The edit buffer's file came from the start-up argument or the recent-file list, so it is
    // not added to the list again at shut-down.
    bool loadedFromList = false;
    std::string gotoLineText; // what Goto Line was given last
    // The script engine's side of the key map and the Script menu: runs script slot n (Alt+1
    // ... 8 and the menu entries 10000 + n the slots 0-7, Ctrl+1 ... 8 the slots 8-15,
    // Ctrl+Shift+A ... Z 16-41), with kLoadedScript the script loaded last again (Ctrl+R), with
    // kTypedScript the typed script (Alt+X), with kParseScript the parse profile's find script
    // (the error steps). Empty until the script engine exists: the keys do
    // nothing.
    std::function<void(int slot)> runScript;
    // "Create script trace log": whether the trace log is armed for the next run, and its
    // toggle. Empty without a script engine.
    std::function<bool()> traceArmed;
    std::function<void()> toggleTrace;
    MouseRecorder mouse;
    std::optional<CellMetrics> lastMetrics; // of the last paint

    CommandWindow& win();

    // FileEvents: the previous file goes on the recent-file list; a cleared or reloaded error
    // buffer starts the error navigation afresh.
    void recentFile(const std::string& path) override;
    void errorListReset() override;
};

} // namespace quillet
