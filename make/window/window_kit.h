// Small pieces anvil's windows use: dialog units, dialog placement and the Edit commands.
#pragma once

#include <QFont>

class QPlainTextEdit;
class QWidget;

namespace anvil {

// Dialog units of a font: a quarter of the average character width across, an eighth of the
// character height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int across(double units) const;
    int down(double units) const;

private:
    double x_;
    double y_;
};

// Places a dialog that is about to open in the middle of the screen: at the size its layout
// gives it, with the frame the window manager will put round it counted in (taken as that of
// the window it belongs to, which the same manager framed), so what is centred is the whole
// window the user sees, title bar included.
void centreDialog(QWidget& dialog);

// The Edit menu's commands on a multi-line field, and when each may be chosen.
enum class EditCommand { Undo, Cut, Copy, Paste, Clear };
struct EditItem {
    EditCommand command;
    const char* text;
};
inline constexpr EditItem kEditItems[] = {
    {EditCommand::Undo, "~Undo\tAlt+Backspace"}, {EditCommand::Cut, "Cu~t\tShift+Del"},
    {EditCommand::Copy, "~Copy\tCtrl+Ins"},      {EditCommand::Paste, "~Paste\tShift+Ins"},
    {EditCommand::Clear, "Cl~ear\tDelete"},
};
void runEditCommand(QPlainTextEdit& field, EditCommand command);
// Whether the command has something to act on (undo possible, text selected, text on the
// clipboard); Copy is the only one a read-only field allows.
bool editCommandAvailable(const QPlainTextEdit& field, EditCommand command);

} // namespace anvil
