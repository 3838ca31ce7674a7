// The command table and the command dispatcher.
#include "editor/dispatch/commands.h"

#include "editor/core/clipboard_editing.h"
#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/jump_marks.h"
#include "editor/core/scroll_state.h"
#include "editor/core/text_encoding.h"
#include "editor/core/undo_recorder.h"
#include "editor/dispatch/error_navigation.h"
#include "editor/files/autosave.h"
#include "editor/files/file_commands.h"
#include "editor/files/ownership_claim.h"
#include "editor/files/parse_command.h"
#include "editor/find/find_slots.h"
#include "editor/settings/recent_files.h"
#include "editor/settings/settings_profile.h"
#include "editor/undo/undo_store.h"

#include <algorithm>
#include <utility>

namespace quillet {

namespace {

// Marks the whole window for repainting and then asks the window to repaint. dispatchCommand and
// typeExtendedCharacter both end with it.
void repaint(Dispatcher& d) {
    {
        // A command may have started a script run (Execute in a script dialog), whose thread
        // changes the scroll state under the lock from then on.
        EditorLock::Guard guard(d.ed.lock);
        d.ed.scroll.repaint = Repaint::WholeWindow;
    }
    // The request is made after the guard's scope has closed, so the lock is not held while the
    // window is asked to repaint.
    d.win().requestRepaint();
}

// Only a New that succeeds clears loadedFromList. A refused or cancelled New leaves the flag as it
// was for the file still shown.
void onNew(Dispatcher& d, int) {
    if (newFile(d.ed, d.session)) d.loadedFromList = false;
}

// As with New, the flag is cleared only when a file was actually opened.
void onOpen(Dispatcher& d, int) {
    if (openFileDialog(d.ed, d.session)) d.loadedFromList = false;
}

// Unlike Save As, plain Save leaves loadedFromList as it is.
void onSave(Dispatcher& d, int) {
    saveCommand(d.ed, d.session);
}

void onSaveAs(Dispatcher& d, int) {
    // The buffer now has a name that is not on the recent-file list.
    if (saveAsDialog(d.ed, d.session) == platform::rc::NoError) d.loadedFromList = false;
}

void onClaim(Dispatcher& d, int) {
    claimOwnership(d.ed, d.session);
}

// The item's place on the list is its id less cmd::RecentFirst, so RecentFirst + 2 opens entry 2.
// Without a list the command does nothing, and only RecentOpen::Loaded marks the buffer as coming
// from the list, so it is not added to the list again at shut-down.
void onRecentFile(Dispatcher& d, int id) {
    if (!d.recentFiles) return;
    if (openRecentFile(d.ed, d.session, *d.recentFiles, id - cmd::RecentFirst) ==
        RecentOpen::Loaded)
        d.loadedFromList = true;
}

// Undo and redo show the wait pointer while they replay.
void onUndoRedo(Dispatcher& d, int id) {
    // Without an undo store, neither command does anything and the pointer never changes.
    if (!d.undo) return;
    d.win().setBusy(true);
    // Only cmd::Undo undoes. The one other id routed here, cmd::Redo, replays the next undone
    // step.
    if (id == cmd::Undo)
        d.undo->undoLast();
    else
        d.undo->redoNext();
    d.win().setBusy(false);
}

void onCut(Dispatcher& d, int) {
    cutSelection(d.ed);
}
void onCopy(Dispatcher& d, int) {
    copySelection(d.ed);
}
// Insert Text (Alt+Ins) goes through pasteClipboard, and Paste (Shift+Ins) goes through
// replaceWithClipboard.
void onInsertText(Dispatcher& d, int) {
    pasteClipboard(d.ed);
}
void onPaste(Dispatcher& d, int) {
    replaceWithClipboard(d.ed);
}
void onClear(Dispatcher& d, int) {
    deleteSelection(d.ed);
}
void onSelectAll(Dispatcher& d, int) {
    selectAll(d.ed);
}

// Find, Next Find and the history items fill a slot; its dialog opens (or is activated).
void onFind(Dispatcher& d, int id) {
    // Without find state, Find, Next Find and both history ranges do nothing.
    if (!d.find) return;
    int slot = findMenuCommand(*d.find, d.ed, id);
    // findMenuCommand answers a negative slot when no dialog should open.
    if (slot >= 0) d.win().openFindDialog(slot);
}

// Goes through win(), so without a window the request falls on NoCommandWindow and is ignored.
void showDialog(Dispatcher& d, Dialog dialog) {
    d.win().openDialog(dialog);
}

void onGotoLine(Dispatcher& d, int) {
    showDialog(d, Dialog::GotoLine);
}

void onDeTabAll(Dispatcher& d, int) {
    // De-Tab All cannot be undone: the steps before it go now.
    undoRecorder(d.ed).resetUndo();
    showDialog(d, Dialog::DeTabAll);
}

void onJump(Dispatcher& d, int) {
    // The mark test and the change that follows it are made under one guard, so both see the same
    // cursor line.
    EditorLock::Guard guard(d.ed.lock);
    // Toggles the mark: a marked cursor line loses its mark, and any other line gains one.
    if (isJumpMarked(d.ed.jumpMarks, d.ed.buf().cursorLine))
        clearJumpMark(d.ed);
    else
        setJumpMark(d.ed);
}

// The commands that only open their dialog.
constexpr std::pair<int, Dialog> kDialogCommands[] = {
    {cmd::UndoList, Dialog::UndoList},
    {cmd::Font, Dialog::Font},
    {cmd::Tabs, Dialog::TabSize},
    {cmd::Autosave, Dialog::Autosave},
    {cmd::FileManagement, Dialog::FileManagement},
    {cmd::ScriptPath, Dialog::ScriptPath},
    {cmd::ParseProfile, Dialog::ParseProfile},
    {cmd::Statistics, Dialog::Statistics},
    {cmd::ExtendedCharacters, Dialog::ExtendedCharacters},
    {cmd::SearchFiles, Dialog::FileSearch},
    {cmd::ProductInformation, Dialog::ProductInformation},
    {cmd::Print, Dialog::Print},
    {cmd::PrintSetup, Dialog::PrintSetup},
    {cmd::CheckSpelling, Dialog::CheckSpelling},
    {cmd::SpellOptions, Dialog::SpellCheckParameters},
};

// A linear scan of kDialogCommands. Every command that kCommands routes to onDialog has a row
// there, and an id without a row would open nothing.
void onDialog(Dispatcher& d, int id) {
    for (const auto& [command, dialog] : kDialogCommands)
        if (command == id) showDialog(d, dialog);
}

void onExecuteScript(Dispatcher& d, int) {
    showDialog(d, Dialog::ExecuteScript);
}

void onScriptKeycodes(Dispatcher& d, int) {
    showDialog(d, Dialog::ScriptKeyAssignments);
}

// The trace flag changes only between runs (the Script menu is off during one).
void onTraceLog(Dispatcher& d, int) {
    // Without a script engine, toggleTrace is empty and the item does nothing.
    if (d.toggleTrace && d.ed.scriptRunState.load() == 0) d.toggleTrace();
}

void onScriptEntry(Dispatcher& d, int id) {
    // The slot is the id's distance from cmd::ScriptEntryFirst, so ScriptEntryFirst + 3 runs slot
    // 3. Nothing starts while a run is in progress (scriptRunState not 0) or when runScript is
    // empty.
    if (d.runScript && d.ed.scriptRunState.load() == 0) d.runScript(id - cmd::ScriptEntryFirst);
}

void onAutoIndent(Dispatcher& d, int) {
    // The XOR flips only the auto-indent bit and leaves every other settings bit as it was. The
    // change is flagged only when a Settings object is attached.
    d.ed.settings ^= setting::kAutoIndent;
    if (d.settings) d.settings->changed = true;
}

void onExpandTabs(Dispatcher& d, int) {
    // Expand Tabs flips an editor field and, unlike Auto Indent, flags no settings change.
    d.ed.expandTabs = !d.ed.expandTabs;
}

// Makes buffer `index` the one shown: its title, scroll range and undo items.
void showBuffer(Editor& ed, int index) {
    // onViewErrors calls this while already holding the lock, so the lock must admit the same
    // thread a second time.
    EditorLock::Guard guard(ed.lock);
    // The current index is set first, so the title, the scroll range and the undo items that
    // follow all describe the new buffer.
    ed.current = index;
    ed.window().refreshTitle();
    refreshVerticalScroll(ed);
    // With the error buffer current, the recorder records nothing, so the undo items follow the
    // buffer just shown.
    undoRecorder(ed).updateUndoMenu();
}

void onViewErrors(Dispatcher& d, int) {
    Editor& ed = d.ed;
    EditorLock::Guard guard(ed.lock);
    if (!viewErrorsAllowed(d)) return;
    // An unfinished Shift+cursor selection is dropped so that it does not carry on in the other
    // buffer.
    d.shiftSelecting = false;
    // Goes from the edit buffer to the error buffer, and from any other buffer back to the edit
    // buffer.
    showBuffer(ed, ed.current == kEditBuffer ? kErrorBuffer : kEditBuffer);
}

constexpr std::pair<int, HelpRequest> kHelpCommands[] = {
    {cmd::HelpContents, HelpRequest::Contents},
    {cmd::GeneralHelp, HelpRequest::General},
    {cmd::UsingHelp, HelpRequest::UsingHelp},
    {cmd::KeysHelp, HelpRequest::Keys},
};

// Works like onDialog: the request of the row whose command matches id is shown, and an unlisted
// id shows nothing.
void onHelp(Dispatcher& d, int id) {
    for (const auto& [command, request] : kHelpCommands)
        if (command == id) d.win().showHelp(request);
}

// A constant table, there before any other file's statics ask for it (the help panels do).
constexpr CommandInfo kCommands[] = {
    {cmd::New, cmd::New, "~New", onNew},
    {cmd::Open, cmd::Open, "~Open...\tCtrl+O", onOpen},
    {cmd::Save, cmd::Save, "~Save\tCtrl+S", onSave},
    {cmd::SaveAs, cmd::SaveAs, "Save ~As...\tCtrl+E", onSaveAs},
    {cmd::ClaimOwnership, cmd::ClaimOwnership, "Clai~m ownership...\tCtrl+M", onClaim},
    {cmd::Print, cmd::Print, "~Print...\tCtrl+P", onDialog},
    {cmd::PrintSetup, cmd::PrintSetup, "Pr~int Setup...\tCtrl+I", onDialog},
    {cmd::RecentFirst, cmd::RecentLast, "", onRecentFile},
    {cmd::Undo, cmd::Undo, "~Undo\tAlt+Backspace", onUndoRedo},
    {cmd::Redo, cmd::Redo, "~Redo\tCtrl+Backspace", onUndoRedo},
    {cmd::UndoList, cmd::UndoList, "Undo ~List\tCtrl+U", onDialog},
    {cmd::Cut, cmd::Cut, "Cu~t\tShift+Del", onCut},
    {cmd::Copy, cmd::Copy, "~Copy\tCtrl+Ins", onCopy},
    {cmd::InsertText, cmd::InsertText, "~Insert Text\tAlt+Ins", onInsertText},
    {cmd::Paste, cmd::Paste, "~Paste\tShift+Ins", onPaste},
    {cmd::Clear, cmd::Clear, "Cl~ear\tDelete", onClear},
    {cmd::SelectAll, cmd::SelectAll, "Select ~all\tCtrl+/", onSelectAll},
    {cmd::LocalHistoryFirst, cmd::LocalHistoryLast, "", onFind},
    {cmd::Find, cmd::Find, "~Find...\tCtrl+F", onFind},
    {cmd::NextFind, cmd::NextFind, "~Next Find...\tCtrl+N", onFind},
    {cmd::SharedHistoryFirst, cmd::SharedHistoryLast, "", onFind},
    {cmd::GotoLine, cmd::GotoLine, "~Goto Line...\tCtrl+G", onGotoLine},
    {cmd::Jump, cmd::Jump, "Set ~Jump\tCtrl+J", onJump},
    {cmd::DeTabAll, cmd::DeTabAll, "De-Ta~b All...  ", onDeTabAll},
    {cmd::ExecuteScript, cmd::ExecuteScript, "Edit & e~xec script...\tAlt+X", onExecuteScript},
    {cmd::ScriptKeycodes, cmd::ScriptKeycodes, "Script Keycodes...\tAlt+K", onScriptKeycodes},
    {cmd::TraceLog, cmd::TraceLog, "Create script trace log", onTraceLog},
    {cmd::ScriptEntryFirst, cmd::ScriptEntryLast, "", onScriptEntry},
    {cmd::SpellOptions, cmd::SpellOptions, "~Spell check...", onDialog},
    {cmd::Font, cmd::Font, "Set ~font...", onDialog},
    {cmd::Tabs, cmd::Tabs, "Set ~tabs...", onDialog},
    {cmd::Autosave, cmd::Autosave, "A~utosave...", onDialog},
    {cmd::FileManagement, cmd::FileManagement, "Fil~e management...", onDialog},
    {cmd::ScriptPath, cmd::ScriptPath, "S~cript path...", onDialog},
    {cmd::ParseProfile, cmd::ParseProfile, "~Parse Profile...", onDialog},
    {cmd::Statistics, cmd::Statistics, "Stat~istics...", onDialog},
    {cmd::AutoIndent, cmd::AutoIndent, "~Auto Indent\t Ctrl+A", onAutoIndent},
    {cmd::ExpandTabs, cmd::ExpandTabs, "Expand ~Tabs\t Ctrl+T", onExpandTabs},
    {cmd::CheckSpelling, cmd::CheckSpelling, "~Check Spelling...\tAlt+C", onDialog},
    {cmd::ParseFile, cmd::ParseFile, "~Parse File\tAlt+P", onParseFile},
    {cmd::FirstError, cmd::FirstError, "F~irst Error\tAlt+i", onErrorStep},
    {cmd::NextError, cmd::NextError, "~Next Error\tAlt+N", onErrorStep},
    {cmd::PreviousError, cmd::PreviousError, "P~revious Error\tAlt+R", onErrorStep},
    {cmd::ViewErrors, cmd::ViewErrors, kViewErrorListText, onViewErrors},
    {cmd::ExtendedCharacters, cmd::ExtendedCharacters, "Exten~ded Characters...\tAlt+D", onDialog},
    {cmd::SearchFiles, cmd::SearchFiles, "Se~arch for files...\tAlt+A", onDialog},
    {cmd::HelpContents, cmd::HelpContents, "~Help contents\tCtrl+H", onHelp},
    {cmd::GeneralHelp, cmd::GeneralHelp, "~General help", onHelp},
    {cmd::UsingHelp, cmd::UsingHelp, "~Using help", onHelp},
    {cmd::KeysHelp, cmd::KeysHelp, "~Keys help\tCtrl+K", onHelp},
    {cmd::ProductInformation, cmd::ProductInformation, "~Product Information\tCtrl+Z", onDialog},
};

} // namespace

void Dispatcher::recentFile(const std::string& path) {
    // Without a recent-file list, the path is dropped.
    if (recentFiles) recentFiles->add(path);
}

void Dispatcher::errorListReset() {
    // Sets all three navigation flags back to false.
    errors = ErrorNavigation{};
}

CommandWindow& Dispatcher::win() {
    // One shared do-nothing window stands in whenever none is attached, so callers never test
    // window for null.
    static NoCommandWindow none;
    return window ? *window : none;
}

std::span<const CommandInfo> commandTable() {
    // A view of the whole constant table, valid for the life of the program.
    return kCommands;
}

const CommandInfo* findCommand(int id) {
    // Takes the first row whose id..last range holds id. Single commands have id == last, and
    // RecentFirst + 2 falls in the recent-files row. Overlapping ranges would resolve to the
    // earlier row.
    auto row = std::find_if(std::begin(kCommands), std::end(kCommands),
                            [id](const CommandInfo& c) { return id >= c.id && id <= c.last; });
    return row == std::end(kCommands) ? nullptr : &*row;
}

bool commandAvailable(int id) {
    const CommandInfo* row = findCommand(id);
    // True only when a row covers id and that row has a handler.
    return row && row->handler;
}

void dispatchCommand(Dispatcher& d, int id) {
    const CommandInfo* row = findCommand(id);
    // Unknown and unavailable ids return before the counter, the autosave and the repaint.
    if (!row || !row->handler) return;
    // The counter is read under the lock: a command may start a script that edits meanwhile.
    auto eventCount = [&d] {
        EditorLock::Guard guard(d.ed.lock);
        return d.ed.eventCounter;
    };
    // The counter is taken before and after the handler. Autosave is considered only when the
    // handler moved it, as an edit does.
    const std::uint32_t events = eventCount();
    row->handler(d, id);
    if (eventCount() != events) autosaveIfDue(d.ed, d.session);
    // Every carried-out command repaints the whole window, even one that changed nothing.
    repaint(d);
}

bool viewErrorsAllowed(const Dispatcher& d) {
    const Editor& ed = d.ed;
    // Leaving the error buffer is always allowed, so the user can get back to the file.
    if (ed.current == kErrorBuffer) return true;
    // A length of 1 counts as holding no text. The call also waits for any worker or script run to
    // end.
    return ed.buffers[kErrorBuffer].length > 1 && !ed.workerRunning && ed.scriptRunState == 0;
}

void errorListLoaded(Dispatcher& d) {
    d.errors.listPresent = true;
    // Next and Previous stay off until a step has moved the error buffer's cursor.
    d.errors.nextAvailable = false;
    d.errors.previousAvailable = false;
}

std::optional<std::string> prepareParse(Dispatcher& d) {
    Editor& ed = d.ed;
    // Any answer from queryClose other than 1 stops here, without the error box.
    if (queryClose(ed, d.session) != 1) return std::nullopt;
    // The edit buffer is shown before the command is built, so the parse works on the file rather
    // than on the error list.
    showBuffer(ed, kEditBuffer);
    std::string command;
    // A missing Settings object is treated like a missing Parse Command and shows the same box.
    if (!d.settings || !buildParseCommand(ed, d.session, d.settings->parseCommand, command)) {
        ed.window().showError(kParseCommandMissing);
        return std::nullopt;
    }
    // The navigation is reset only once a command exists, so a failed attempt keeps the previous
    // error list's flags.
    d.errors = ErrorNavigation{};
    return command;
}

void typeExtendedCharacter(Dispatcher& d, unsigned char code) {
    Editor& ed = d.ed;
    {
        EditorLock::Guard guard(ed.lock);
        // The cursor line is brought into view before the character is typed on it.
        ensureLineVisible(ed, ed.buf().cursorLine);
        // The code page 850 code goes through Unicode into the buffer's encoding, so in a UTF-8
        // buffer a code of 0x80 or above becomes its multi-byte sequence.
        std::string bytes = encodeCharacter(ed.encoding(), cp850ToUnicode(code));
        if (ed.insertMode)
            insertText(ed, 1, bytes);
        else
            overtypeText(ed, 1, bytes);
    }
    // Autosave and repaint come after the guard is released. autosaveIfDue itself decides whether
    // anything is saved, since no event counter is compared here.
    autosaveIfDue(ed, d.session);
    repaint(d);
}

} // namespace quillet
