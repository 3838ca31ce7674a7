// The edit window (the main window's client): draws what the display model lays out, turns key
// presses, mouse buttons, the scroll bars and dropped colours into the engine's events.
#pragma once

#include "editor/dispatch/display_model.h"
#include "editor/dispatch/key_translation.h"
#include "editor/settings/settings_records.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRawFont>

#include <functional>

class QTimer;

namespace quillet {
struct Dispatcher;
}

namespace quillet::app {

// A Qt key event as the key translator takes it.
KeyPress keyPressOf(const QKeyEvent& event);

class EditWindow : public QAbstractScrollArea {
public:
    EditWindow(Dispatcher& d, const ColorTable& colours, QWidget* parent);

    // The font every character cell is drawn in.
    void setTextFont(const QFont& font);
    const QFont& textFont() const { return font_; }
    // The metrics of the text font over the client area as it is now.
    CellMetrics metrics() const;
    // What the last paint drew.
    const DisplayFrame& lastFrame() const { return frame_; }
    // A key press or release through the translator and the key dispatcher; false when the
    // dispatcher did not use it.
    bool handleKey(const KeyPress& press);

    // Keys the dispatcher does not use (F1 asks for help).
    std::function<void(const QKeyEvent&)> unusedKey;
    // A colour dropped on the text.
    std::function<void(const QColor&)> colourDropped;

protected:
    bool focusNextPrevChild(bool) override { return false; } // Tab is an editing key
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Text an input method composed arrives as typed characters.
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int, int) override {} // the engine scrolls; the bars only report

private:
    void scrollCommand(Qt::Orientation orientation, int action);
    void drawRun(QPainter& p, const QFontMetrics& fm, const DisplayRun& run, int y, bool marked,
                 const CellMetrics& m);
    void drawCells(QPainter& p, const QFontMetrics& fm, int x, int baseline,
                   const std::u32string& glyphs, int cellWidth);
    struct CellGlyph {
        quint32 index = 0; // in the text font; 0 when the font lacks the character
        int offset = 0;    // from the cell's left edge
    };
    const CellGlyph& glyphOf(char32_t g, const QFontMetrics& fm);
    void updateBars(const ScrollBars& bars);
    void updatePointer();

    Dispatcher& d_;
    const ColorTable& colours_;
    QFont font_;
    QRawFont rawFont_; // the text font's glyphs, placed cell by cell
    QHash<char32_t, CellGlyph> glyphs_;
    KeyTranslator translator_;
    DisplayFrame frame_;
    QTimer* blink_;
    bool blinkOn_ = true;
    bool buttonDown_ = false;
    bool dragStarted_ = false;
    QPoint pressPoint_;
};

} // namespace quillet::app
