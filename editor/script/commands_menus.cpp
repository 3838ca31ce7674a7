// The script library's assignments: setkey, freekey (Ctrl+Shift+letter) and setmenu, freemenu
// (the Script menu's entries with Alt+1 ... 8 and Ctrl+1 ... 8).
#include "editor/script/command_table.h"
#include "editor/script/commands_shared.h"
#include "editor/script/interpreter.h"
#include "editor/script/script_library.h"


namespace quillet::script {

namespace {

// The key slot named by the first character of the first argument as written (a bare letter,
// as in setkey(q, "MAIN.SCR")); -1 when it is no letter.
int keySlotArgument(Interpreter& in, CommandHead& h) {
    return keySlotOfLetter(in.scriptText()[h.args[0].pos]);
}

void cmdSetkey(Interpreter& in, CommandHead& h, Slot& r) {
    const int slot = keySlotArgument(in, h);
    if (slot < 0) return r.setFlag(0);
    const Piece file = in.stringArgument(h, 1);
    in.library().setSlot(slot, beforeNul(file.view()));
    r.setFlag(1);
}

void cmdFreekey(Interpreter& in, CommandHead& h, Slot& r) {
    const int slot = keySlotArgument(in, h);
    if (slot < 0) return r.setFlag(0);
    in.library().freeSlot(slot);
    r.setFlag(1);
}

void cmdSetmenu(Interpreter& in, CommandHead& h, Slot& r) {
    Slot label, file;
    in.evaluateResolved(h, 0, label);
    in.evaluateResolved(h, 1, file);
    if (!isString(label.kind()) || !isString(file.kind())) in.fail(ScriptError::MustBeString);
    ScriptLibrary& library = in.library();
    const int n = library.menuEntryCount();
    if (n >= kMenuSlotCount) return r.setFlag(0);
    const Piece labelText = in.placeString(label.value());
    const Piece fileName = in.placeString(file.value());
    std::string text(beforeNul(labelText.view()));
    text += menuShortcutText(n);
    if (text.size() > kLongestMenuEntry) text.resize(kLongestMenuEntry);
    library.setSlot(n, beforeNul(fileName.view()));
    ScriptRequest add;
    add.kind = RequestKind::AddMenuEntry;
    add.code = n;
    add.text = std::move(text);
    add.quietTimeout = true; // an entry not acknowledged in time counts as added
    in.request(add);
    library.setMenuEntryCount(n + 1);
    r.setFlag(1);
}

void cmdFreemenu(Interpreter& in, CommandHead&, Slot& r) {
    ScriptLibrary& library = in.library();
    const int n = library.menuEntryCount() - 1;
    if (n < 0) return r.setFlag(0);
    library.setMenuEntryCount(n);
    library.freeSlot(n);
    ScriptRequest remove;
    remove.kind = RequestKind::RemoveMenuEntry;
    remove.code = n;
    remove.quietTimeout = true;
    in.request(remove);
    r.setFlag(1);
}

using C = CommandClass;

constexpr CommandRow kRows[] = {
    {"setkey", C::Either, 2, 2, 0, cmdSetkey},
    {"freekey", C::Either, 1, 1, 0, cmdFreekey},
    {"setmenu", C::Either, 2, 2, 0, cmdSetmenu},
    {"freemenu", C::Either, 0, 0, 0, cmdFreemenu},
};

} // namespace

std::span<const CommandRow> menuCommands() {
    return kRows;
}

} // namespace quillet::script
