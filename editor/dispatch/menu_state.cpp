// The menu bar's items and the enabling rules of each submenu.
#include "editor/dispatch/menu_state.h"

#include "editor/core/clipboard_editing.h"
#include "editor/core/editor.h"
#include "editor/core/jump_marks.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/enable_rules.h"
#include "editor/dispatch/key_dispatch.h"
#include "editor/find/find_slots.h"

#include <algorithm>
#include <iterator>

namespace quillet {

namespace {

// The Jump item's two texts, chosen by editExtras from whether the cursor line is marked; both
// show Ctrl+J because one command both sets and clears.
inline constexpr const char* kSetJumpText = "Set ~Jump\tCtrl+J";
inline constexpr const char* kClearJumpText = "C~lear Jump\tCtrl+J";

// The menu text of a command from the command table, or an empty string for an id the table lacks.
const char* textOf(int id) {
    const CommandInfo* row = findCommand(id);
    return row ? row->text : "";
}

// An item is enabled at the start only when its command is available in this build and its id is
// not in the list below.
MenuItemDefinition item(int id, bool checkable = false) {
    // Undo, Redo and Undo List start disabled (nothing to undo yet), and so do Parse File and
    // the error steps (no file, no error list yet); an item without a handler stays disabled.
    constexpr int kStartDisabled[] = {cmd::Undo,      cmd::Redo,      cmd::UndoList,
                                      cmd::ParseFile, cmd::FirstError, cmd::NextError,
                                      cmd::PreviousError};
    bool enabled = commandAvailable(id) && std::find(std::begin(kStartDisabled),
                                                     std::end(kStartDisabled),
                                                     id) == std::end(kStartDisabled);
    return {id, textOf(id), checkable, enabled};
}

MenuItemDefinition separator() {
    return {kMenuSeparator, "", false, false};
}

// Built once, through menuBar; the order here is the bar's left-to-right order and each item list
// runs top to bottom, separators included.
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

// The rule of each item that initMenu decides, by submenu; the items not listed keep their state
// (Undo, Redo and Undo List follow the undo store; Select all and the Options dialogs are always
// there).
struct ItemRule {
    int submenu;
    int id;
    Rule rule;
};

using namespace rule;
// initMenu walks the whole table at each opening and keeps the rows of that submenu in table
// order, so the update lists items in this order, not menu order. A row repeated for the same item
// would add that item twice.
constexpr ItemRule kItemRules[] = {
    {submenu::File, cmd::New, kCanEditFiles},
    {submenu::File, cmd::Open, kCanEditFiles},
    {submenu::File, cmd::ClaimOwnership, kClaim},
    {submenu::File, cmd::SaveAs, kSaveAs},
    {submenu::File, cmd::Save, kSave},
    {submenu::File, cmd::Print, kPrint},
    {submenu::File, cmd::PrintSetup, kAlways},
    {submenu::Edit, cmd::Cut, kCutCommands},
    {submenu::Edit, cmd::NextFind, kBlockCommands},
    {submenu::Edit, cmd::Copy, kBlockCommands},
    {submenu::Edit, cmd::Clear, kCutCommands},
    {submenu::Edit, cmd::InsertText, kInsertText},
    {submenu::Edit, cmd::Paste, kPaste},
    {submenu::Edit, cmd::Find, kFind},
    {submenu::Edit, cmd::DeTabAll, kDeTabAll},
    {submenu::Edit, cmd::GotoLine, kGotoLine},
    // The whole Script menu is off during a run; the spell checker's thread refuses runs too.
    {submenu::Script, cmd::ExecuteScript, kNoScriptRunning},
    {submenu::Script, cmd::ScriptKeycodes, kNoScriptRunning},
    {submenu::Script, cmd::TraceLog, kNoScriptRunning},
    {submenu::Options, cmd::SpellOptions, kAlways},
    {submenu::Options, cmd::Tabs, kNoWorkerRunning},
    {submenu::Options, cmd::ParseProfile, kNoParseRunning},
    {submenu::Options, cmd::AutoIndent, kAlways},
    {submenu::Options, cmd::ExpandTabs, kAlways},
    {submenu::Tools, cmd::CheckSpelling, kCheckSpelling},
    {submenu::Tools, cmd::ParseFile, kParseFile},
    {submenu::Tools, cmd::FirstError, kFirstError},
    {submenu::Tools, cmd::NextError, kNextError},
    {submenu::Tools, cmd::PreviousError, kPreviousError},
    {submenu::Tools, cmd::SearchFiles, kAlways},
    // The help panels are part of the program, so help always exists.
    {submenu::Help, cmd::HelpContents, kAlways},
    {submenu::Help, cmd::GeneralHelp, kAlways},
    {submenu::Help, cmd::UsingHelp, kAlways},
    {submenu::Help, cmd::KeysHelp, kAlways},
};

// Appends an item's state, enabled only when both the given condition and the command's
// availability hold. The returned reference points into update.items and stays valid only until
// the next push_back, so callers set its text at once.
MenuItemState& stateOf(SubmenuUpdate& update, int id, bool enabled) {
    update.items.push_back({id, enabled && commandAvailable(id), std::nullopt, std::nullopt});
    return update.items.back();
}

// What is more than an enabling rule: the rebuilt items, the changing texts, the check marks.
void fileExtras(Dispatcher& d, SubmenuUpdate& update) {
    // Without a recent files list the File submenu's recent entries are left as they are.
    // Otherwise they are rebuilt, enabled exactly when kCanEditFiles holds.
    if (!d.recentFiles) return;
    update.rebuildRecentFiles = true;
    update.recentFiles = d.recentFiles->menuItems(ruleHolds(d, kCanEditFiles));
}

void editExtras(Dispatcher& d, SubmenuUpdate& update) {
    Editor& ed = d.ed;
    // Find history entries are rebuilt only when a find state exists, merging local and shared
    // history as showFindHistory decides.
    if (d.find) {
        update.rebuildFindHistory = true;
        update.findHistory =
            findHistoryMenuItems(d.find->localHistory, d.find->sharedHistory, showFindHistory(ed));
    }
    // Marks belong to the edit buffer's lines.
    bool editBuffer = ed.current == kEditBuffer;
    bool marked = editBuffer && isJumpMarked(ed.jumpMarks, ed.buf().cursorLine);
    // On a marked line Jump clears the mark and needs at least one mark. On an unmarked line it
    // sets one and needs room, so with kMaxJumpMarks marks already set it shows "Set Jump"
    // disabled. Outside the edit buffer Jump is disabled.
    bool jump =
        editBuffer && (marked ? ed.jumpMarks.count >= 1 : ed.jumpMarks.count < kMaxJumpMarks);
    stateOf(update, cmd::Jump, jump).text = marked ? kClearJumpText : kSetJumpText;
}

void extras(Dispatcher& d, SubmenuUpdate& update) {
    // Sets the check mark only on items already in the update, so a checkable item gets a check
    // value only if a table row listed it first.
    auto check = [&update](int id, bool on) {
        for (MenuItemState& item : update.items)
            if (item.id == id) item.checked = on;
    };
    switch (update.submenu) {
    case submenu::File:
        fileExtras(d, update);
        break;
    case submenu::Edit:
        editExtras(d, update);
        break;
    case submenu::Script:
        // The trace item is checked only when a traceArmed callback is set and it reports true.
        check(cmd::TraceLog, d.traceArmed && d.traceArmed());
        break;
    case submenu::Options:
        check(cmd::AutoIndent, autoIndent(d.ed));
        check(cmd::ExpandTabs, d.ed.expandTabs);
        break;
    case submenu::Tools:
        // View Errors is decided here, not in the table, because its text flips: in the error
        // buffer it offers the file, in any other buffer the error list.
        stateOf(update, cmd::ViewErrors, viewErrorsAllowed(d)).text =
            d.ed.current == kErrorBuffer ? kViewFileText : kViewErrorListText;
        break;
    default:
        break;
    }
}

} // namespace

// Built on the first call and kept; every later call returns the same vector.
const std::vector<SubmenuDefinition>& menuBar() {
    static const std::vector<SubmenuDefinition> bar = buildMenuBar();
    return bar;
}

// "Set ~Jump\tCtrl+J" gives label "Set &Jump" and shortcut "Ctrl+J", and "A & B" gives "A && B".
// Text with no tab is all label with an empty shortcut, and spaces right after the tab are
// dropped.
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
    // The editor lock is held while every rule and extra reads the editor state, so one update
    // reflects one moment.
    EditorLock::Guard guard(d.ed.lock);
    for (const ItemRule& item : kItemRules)
        if (item.submenu == submenuId) stateOf(update, item.id, ruleHolds(d, item.rule));
    // Extras run after the table rows because their check marks apply to the items those rows
    // added.
    extras(d, update);
    return update;
}

bool submenuEnabled(const Dispatcher& d, int submenuId) {
    // Only these three submenus follow the script run state, where zero means no script runs;
    // File, Edit and Help always stay enabled.
    if (submenuId == submenu::Script || submenuId == submenu::Options ||
        submenuId == submenu::Tools)
        return d.ed.scriptRunState.load() == 0;
    return true;
}

} // namespace quillet
