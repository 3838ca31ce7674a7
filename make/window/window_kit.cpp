// Dialog units and the Edit commands shared by anvil's windows.
#include "make/window/window_kit.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <cmath>

namespace anvil {

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetricsF metrics(font);
    x_ = metrics.averageCharWidth() / 4.0;
    y_ = metrics.height() / 8.0;
}

int DialogUnits::across(double units) const {
    return static_cast<int>(std::lround(units * x_));
}
int DialogUnits::down(double units) const {
    return static_cast<int>(std::lround(units * y_));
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
        if (!field.isReadOnly()) field.textCursor().removeSelectedText();
        break;
    }
}

bool editCommandAvailable(const QPlainTextEdit& field, EditCommand command) {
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
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return writable && data && data->hasText();
    }
    }
    return false;
}

} // namespace anvil
