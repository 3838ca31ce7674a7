// The desktop clipboard behind the engine's clipboard interface.
#include "editor/app/qt_clipboard.h"

#include "editor/app/window_kit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quillet::app {

bool QtClipboard::hasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A null MIME object counts as no text, the same as content that holds no text.
    return data && data->hasText();
}

std::optional<std::string> QtClipboard::readText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Missing or non-text content gives nullopt rather than an empty string, so callers can tell
    // "no text" from empty text.
    if (!data || !data->hasText()) return std::nullopt;
    return stdText(data->text());
}

bool QtClipboard::writeText(const std::string& utf8) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString text = qtText(utf8);
    clipboard->setText(text);
    // Success is judged by reading the text back, so a clipboard that refused or changed the text
    // reports false.
    return clipboard->text() == text;
}

} // namespace quillet::app
