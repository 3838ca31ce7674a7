// Dialog units, dialog placement and the Edit commands shared by anvil's windows.
#include "make/window/window_kit.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>

#include <cmath>

namespace anvil {

// With an average character width of 8 and a height of 16, x_ and y_ are both 2, so across(120)
// gives 240 pixels.
DialogUnits::DialogUnits(const QFont& font) {
    QFontMetricsF metrics(font);
    x_ = metrics.averageCharWidth() / 4.0;
    y_ = metrics.height() / 8.0;
}

// lround rounds halves away from zero: 2.5 pixels becomes 3.
int DialogUnits::across(double units) const {
    return static_cast<int>(std::lround(units * x_));
}
int DialogUnits::down(double units) const {
    return static_cast<int>(std::lround(units * y_));
}

void centreDialog(QWidget& dialog) {
    // A dialog laid out by a layout has its size only once asked for it.
    if (dialog.layout()) dialog.adjustSize();
    // The owner is the parent's top-level window. Without a parent, there is no owner and no frame
    // is counted.
    QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // Without any screen, the dialog is left where it is.
    if (!screen) return;
    QMargins frame;
    // A frame is measured only on a visible owner. Otherwise the margins stay zero and only the
    // dialog's own size is centred.
    if (owner && owner->isVisible()) {
        const QRect outer = owner->frameGeometry(), inner = owner->geometry();
        // An outer frame of (0,0)-(809,629) around an inner area of (8,31)-(801,621) gives margins
        // of 8, 31, 8 and 8.
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QSize size = dialog.size().grownBy(frame);
    const QRect area = screen->availableGeometry();
    // A window's position is its frame's.
    dialog.move(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2);
}

void runEditCommand(QPlainTextEdit& field, EditCommand command) {
    switch (command) {
    case EditCommand::Undo:
        field.undo();
        break;
    case EditCommand::Cut:
        field.cut();
        break;
    case EditCommand::Copy:
        field.copy();
        break;
    case EditCommand::Paste:
        field.paste();
        break;
    case EditCommand::Clear:
        // Clear deletes the selection without copying it; with nothing selected, it changes
        // nothing.
        if (!field.isReadOnly()) field.textCursor().removeSelectedText();
        break;
    }
}

bool editCommandAvailable(const QPlainTextEdit& field, EditCommand command) {
    // The selection and the read-only state are read fresh on each call, so menu items follow the
    // field as it is now.
    bool selected = field.textCursor().hasSelection();
    bool writable = !field.isReadOnly();
    switch (command) {
    case EditCommand::Undo:
        return writable && field.document()->isUndoAvailable();
    case EditCommand::Cut:
    case EditCommand::Clear:
        return writable && selected;
    case EditCommand::Copy:
        return selected;
    case EditCommand::Paste: {
        // The clipboard is checked on every call, so Paste becomes available as soon as text is
        // copied elsewhere.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return writable && data && data->hasText();
    }
    }
    // Reached only for a value outside the five commands.
    return false;
}

} // namespace anvil
