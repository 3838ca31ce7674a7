// The menu bar's items and the enabling rules of each submenu.
#include "editor/dispatch/menu_state.h"

#include "editor/core/clipboard_editing.h"
#include "editor/dispatch/commands.h"
#include "editor/core/editor.h"
#include "editor/core/jump_marks.h"
#include "editor/dispatch/key_dispatch.h"
#include "editor/find/find_slots.h"

namespace quillet {

namespace {

inline constexpr const char* kSetJumpText = "Set ~Jump\tCtrl+J";
inline constexpr const char* kClearJumpText = "C~lear Jump\tCtrl+J";

const char* textOf(int id) {
    const CommandInfo* row = findCommand(id);
    return row ? row->text : "";
}

MenuItemDefinition item(int id, bool checkable = false) {
    // Undo, Redo and Undo List start disabled (nothing to undo yet); items whose features
    // arrive later stay disabled.
    bool enabled =
        commandAvailable(id) && id != cmd::Undo && id != cmd::Redo && id != cmd::UndoList;
    return {id, textOf(id), checkable, enabled};
}

MenuItemDefinition separator() {
    return {kMenuSeparator, "", false, false};
}

std::vector<SubmenuDefinition> buildMenuBar() {
    return {
        {submenu::File,
         "~File",
         {item(cmd::New), item(cmd::Open), item(cmd::Save), item(cmd::SaveAs), separator(),
          item(cmd::ClaimOwnership), separator(), item(cmd::Print), item(cmd::PrintSetup)}},
        {submenu::Edit,
         "~Edit",
         {item(cmd::Undo), item(cmd::Redo), item(cmd::UndoList), separator(), item(cmd::Cut),
          item(cmd::Copy), item(cmd::InsertText), item(cmd::Paste), item(cmd::Clear), separator(),
          item(cmd::SelectAll), separator(), item(cmd::Find), item(cmd::NextFind),
          item(cmd::GotoLine), separator(), item(cmd::Jump), item(cmd::DeTabAll)}},
        {submenu::Script,
         "~Script",
         {item(cmd::ExecuteScript), item(cmd::ScriptKeycodes), item(cmd::TraceLog, true)}},
        {submenu::Options,
         "~Options",
         {item(cmd::SpellOptions), item(cmd::Font), item(cmd::Tabs), item(cmd::Autosave),
          item(cmd::FileManagement), item(cmd::ScriptPath), item(cmd::ParseProfile),
          item(cmd::Statistics), separator(), item(cmd::AutoIndent, true),
          item(cmd::ExpandTabs, true)}},
        {submenu::Tools,
         "~Tools",
         {item(cmd::CheckSpelling), separator(), item(cmd::ParseFile), item(cmd::FirstError),
          item(cmd::NextError), item(cmd::PreviousError), item(cmd::ViewErrors), separator(),
          item(cmd::ExtendedCharacters), item(cmd::SearchFiles)}},
        {submenu::Help,
         "~Help",
         {item(cmd::HelpContents), item(cmd::GeneralHelp), item(cmd::UsingHelp),
          item(cmd::KeysHelp), separator(), item(cmd::ProductInformation)}},
    };
}

// Collects the states of one submenu; an item whose feature is not there is always disabled.
class Rules {
public:
    explicit Rules(SubmenuUpdate& update) : update_(update) {}
    MenuItemState& set(int id, bool enabled) {
        update_.items.push_back({id, enabled && commandAvailable(id), std::nullopt, std::nullopt});
        return update_.items.back();
    }

private:
    SubmenuUpdate& update_;
};

struct Conditions {
    explicit Conditions(const Dispatcher& d) : d(d), ed(d.ed) {}
    const Dispatcher& d;
    const Editor& ed;
    bool locked(std::uint32_t bit) const { return (ed.scriptRunState.load() & bit) != 0; }
    bool worker() const { return ed.workerRunning.load(); }
    bool parsing() const { return d.parseRunning.load(); }
    bool holdsText() const { return ed.buf().length > 1; }
    bool blockActive() const {
        const TextBuffer& b = ed.buf();
        return b.selectionActive && b.selectionStart != b.selectionEnd;
    }
    // New, Open and the other commands that replace the edit buffer's file.
    bool canEditFiles() const {
        return ed.current == kEditBuffer && !worker() && !parsing() && !locked(run_lock::kFiles);
    }
};

void fileRules(Dispatcher& d, const Conditions& c, Rules& rules, SubmenuUpdate& update) {
    const FileState& f = d.ed.files[kEditBuffer];
    bool canEdit = c.canEditFiles();
    rules.set(cmd::New, canEdit);
    rules.set(cmd::Open, canEdit);
    // Claiming ownership, Print and Print Setup arrive with their features.
    rules.set(cmd::ClaimOwnership, false);
    bool saveAs = canEdit && (f.modificationCount != 0 || !f.isNew);
    rules.set(cmd::SaveAs, saveAs);
    rules.set(cmd::Save,
              saveAs && !(f.attributes & kAttributeReadOnly) && !c.locked(run_lock::kFiles));
    rules.set(cmd::Print, false);
    rules.set(cmd::PrintSetup, false);
    if (d.recentFiles) {
        update.rebuildRecentFiles = true;
        update.recentFiles = d.recentFiles->menuItems(canEdit);
    }
}

void editRules(Dispatcher& d, const Conditions& c, Rules& rules, SubmenuUpdate& update) {
    Editor& ed = d.ed;
    bool blockCommands = c.blockActive() && !c.worker() && !c.locked(run_lock::kBlocks);
    rules.set(cmd::Cut, blockCommands);
    rules.set(cmd::NextFind, blockCommands);
    rules.set(cmd::Copy, blockCommands);
    rules.set(cmd::Clear, blockCommands);
    bool insertText = clipboardHasText(ed) && !c.worker() && !c.locked(run_lock::kFiles);
    rules.set(cmd::InsertText, insertText);
    rules.set(cmd::Paste, insertText && c.blockActive());
    rules.set(cmd::Find, c.holdsText() && !c.worker() && !c.locked(run_lock::kBlocks));
    if (d.find) {
        update.rebuildFindHistory = true;
        update.findHistory =
            findHistoryMenuItems(d.find->localHistory, d.find->sharedHistory, showFindHistory(ed));
    }
    rules.set(cmd::DeTabAll, c.holdsText() && !c.worker() && ed.scriptRunState.load() == 0);
    rules.set(cmd::GotoLine, c.holdsText() && !c.worker() && !c.locked(run_lock::kCursor));
    // Marks belong to the edit buffer's lines.
    bool editBuffer = ed.current == kEditBuffer;
    bool marked = editBuffer && isJumpMarked(ed.jumpMarks, ed.buf().cursorLine);
    bool jump =
        editBuffer && (marked ? ed.jumpMarks.count >= 1 : ed.jumpMarks.count < kMaxJumpMarks);
    rules.set(cmd::Jump, jump).text = marked ? kClearJumpText : kSetJumpText;
}

void scriptRules(Rules& rules) {
    // The script items arrive with the script language.
    rules.set(cmd::ExecuteScript, false);
    rules.set(cmd::ScriptKeycodes, false);
    rules.set(cmd::TraceLog, false).checked = false;
}

void optionsRules(Dispatcher& d, const Conditions& c, Rules& rules) {
    rules.set(cmd::SpellOptions, false);
    rules.set(cmd::Tabs, !c.worker());
    rules.set(cmd::ParseProfile, !c.parsing());
    rules.set(cmd::AutoIndent, true).checked = autoIndent(d.ed);
    rules.set(cmd::ExpandTabs, true).checked = d.ed.expandTabs;
}

void toolsRules(Dispatcher& d, Rules& rules) {
    // Spelling, the parse runner, the error navigation and file search arrive with their
    // features; their rules then join these.
    rules.set(cmd::CheckSpelling, false);
    rules.set(cmd::ParseFile, false);
    rules.set(cmd::FirstError, false);
    rules.set(cmd::NextError, false);
    rules.set(cmd::PreviousError, false);
    rules.set(cmd::ViewErrors, viewErrorsAllowed(d)).text =
        d.ed.current == kErrorBuffer ? kViewFileText : kViewErrorListText;
    rules.set(cmd::SearchFiles, false);
}

void helpRules(Rules& rules) {
    // The help panels are part of the program, so help always exists.
    for (int id : {cmd::HelpContents, cmd::GeneralHelp, cmd::UsingHelp, cmd::KeysHelp})
        rules.set(id, true);
}

} // namespace

const std::vector<SubmenuDefinition>& menuBar() {
    static const std::vector<SubmenuDefinition> bar = buildMenuBar();
    return bar;
}

MenuLabel menuLabel(std::string_view text) {
    MenuLabel out;
    std::size_t tab = text.find('\t');
    std::string_view label = text.substr(0, tab);
    for (char ch : label) {
        if (ch == '~')
            out.label += '&';
        else if (ch == '&')
            out.label += "&&";
        else
            out.label += ch;
    }
    if (tab != std::string_view::npos) {
        std::string_view shortcut = text.substr(tab + 1);
        while (!shortcut.empty() && shortcut.front() == ' ')
            shortcut.remove_prefix(1);
        out.shortcut = shortcut;
    }
    return out;
}

SubmenuUpdate initMenu(Dispatcher& d, int submenuId) {
    SubmenuUpdate update;
    update.submenu = submenuId;
    EditorLock::Guard guard(d.ed.lock);
    Conditions c(d);
    Rules rules(update);
    switch (submenuId) {
    case submenu::File:
        fileRules(d, c, rules, update);
        break;
    case submenu::Edit:
        editRules(d, c, rules, update);
        break;
    case submenu::Script:
        scriptRules(rules);
        break;
    case submenu::Options:
        optionsRules(d, c, rules);
        break;
    case submenu::Tools:
        toolsRules(d, rules);
        break;
    case submenu::Help:
        helpRules(rules);
        break;
    default:
        break;
    }
    return update;
}

bool submenuEnabled(const Dispatcher& d, int submenuId) {
    if (submenuId == submenu::Script || submenuId == submenu::Options ||
        submenuId == submenu::Tools)
        return d.ed.scriptRunState.load() == 0;
    return true;
}

} // namespace quillet
