// The edit window: painting from the display model, keys, mouse, scroll bars and colour drops.
#include "editor/app/edit_window.h"

#include "editor/app/editor_font.h"
#include "editor/app/window_kit.h"
#include "editor/core/editor.h"
#include "editor/dispatch/commands_context.h"
#include "editor/dispatch/display_paint.h"
#include "editor/dispatch/display_scroll.h"
#include "editor/dispatch/key_dispatch.h"
#include "editor/dispatch/mouse_input.h"
#include "editor/dispatch/mouse_recorder.h"

#include <QApplication>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quillet::app {

namespace {

// The blink timer flips blinkOn_ every 500 ms, so the cursor is shown for half a second and hidden
// for half a second. A used key or a focus gain sets it back to shown at once.
constexpr int kBlinkMs = 500;
constexpr int kDragRepeatMs = 40; // a drag resting at an edge goes on scrolling at this pace
// Each 120-unit wheel notch becomes three line scrolls. A delta under 120 gives zero steps and
// scrolls nothing.
constexpr int kWheelLines = 3;

// Only the low 24 bits of the entry's rgb are used, so anything in the top byte is dropped, and
// the colour is always opaque.
QColor colourOf(const ColorEntry& entry) {
    return QColor::fromRgb(entry.rgb & 0xFFFFFF);
}

} // namespace

// Releases are converted as well and flagged, because the translator needs both halves of a key
// stroke.
KeyPress keyPressOf(const QKeyEvent& event) {
    KeyPress press;
    press.key = event.key();
    press.modifiers = static_cast<std::uint32_t>(event.modifiers().toInt());
    press.text = stdText(event.text());
    press.nativeScanCode = event.nativeScanCode();
    press.release = event.type() == QEvent::KeyRelease;
    return press;
}

// Both bars are always shown. Their actions go to the engine through scrollCommand rather than
// scrolling a widget. The blink timer repaints only while the last painted frame has a visible
// cursor.
EditWindow::EditWindow(Dispatcher& d, const ColorTable& colours, QWidget* parent)
    : QAbstractScrollArea(parent), d_(d), colours_(colours), blink_(new QTimer(this)) {
    setObjectName("client");
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { scrollCommand(Qt::Vertical, action); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { scrollCommand(Qt::Horizontal, action); });
    connect(blink_, &QTimer::timeout, this, [this] {
        blinkOn_ = !blinkOn_;
        if (frame_.cursor.visible) viewport()->update();
    });
    blink_->start(kBlinkMs);
    setTextFont(fontFromAttributes(defaultFontAttributes(), FontExtra{}));
}

// glyphs_ holds glyph indexes and offsets measured in the old font, so it must be emptied whenever
// the font changes. Otherwise characters would be drawn with another font's glyph numbers.
void EditWindow::setTextFont(const QFont& font) {
    font_ = font;
    rawFont_ = QRawFont::fromFont(font_);
    glyphs_.clear();
    viewport()->update();
}

CellMetrics EditWindow::metrics() const {
    return cellMetricsOf(font_, viewport()->width(), viewport()->height());
}

// ---- painting

void EditWindow::paintEvent(QPaintEvent*) {
    // The whole viewport is filled first because WA_OpaquePaintEvent stops Qt from clearing it.
    // paintClient lays out the frame from the dispatcher, and frame_ keeps it for the blink timer
    // and the input method query.
    QPainter p(viewport());
    const QColor background = colourOf(colours_.background);
    const QColor foreground = colourOf(colours_.foreground);
    p.fillRect(viewport()->rect(), background);
    const CellMetrics m = metrics();
    frame_ = paintClient(d_, m, hasFocus());
    // When the model painted nothing, only the background fill is drawn, and the status row and
    // bars are left untouched.
    if (!frame_.painted) return;
    p.setFont(font_);
    const QFontMetrics fm(font_);
    const int width = viewport()->width();
    for (std::size_t r = 0; r < frame_.rows.size(); ++r) {
        const DisplayRow& row = frame_.rows[r];
        // Rows stack at whole line heights: with a 16-pixel line, row 3 starts at y = 48.
        const int y = static_cast<int>(r) * m.lineHeight;
        if (row.marked) p.fillRect(0, y, width, m.lineHeight, colourOf(colours_.markBackground));
        for (const DisplayRun& run : row.runs)
            drawRun(p, fm, run, y, row.marked, m);
    }
    const CursorShape& c = frame_.cursor;
    // The frame cursor is a 2-pixel outline inset by a pixel so it stays inside its cell. The
    // other shape inverts the cell by XOR with white. The composition mode is then restored so the
    // status row paints normally.
    if (c.visible && blinkOn_) {
        if (c.frame) {
            p.setPen(QPen(foreground, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(c.x, c.y, c.width, c.height).adjusted(1, 1, -1, -1));
        } else {
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(c.x, c.y, c.width, c.height, Qt::white);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    // The status row: a line in the foreground colour above it, then its text, opaque.
    const int top = frame_.statusTop;
    // The status row is filled again because text rows or the cursor may have drawn into it. Its
    // text is clipped so it cannot spill below the row.
    p.fillRect(0, top, width, m.lineHeight, background);
    p.setPen(foreground);
    p.drawLine(0, top - 1, width, top - 1);
    p.setClipRect(0, top, width, m.lineHeight);
    p.drawText(kLeftMargin, top + fm.ascent(), qtText(frame_.statusLine));
    p.setClipping(false);
    // The bars follow each painted frame, so their range and thumb always match what the engine
    // last laid out.
    updateBars(frame_.scrollBars);
    // While a frame asks for it, another paint is queued 40 ms later. This keeps a drag resting at
    // an edge scrolling with no mouse movement.
    if (frame_.repaintAgain)
        QTimer::singleShot(kDragRepeatMs, viewport(), [this] { viewport()->update(); });
}

void EditWindow::drawRun(QPainter& p, const QFontMetrics& fm, const DisplayRun& run, int y,
                         bool marked, const CellMetrics& m) {
    // A selected run swaps paper and ink, so it is drawn in the background colour on the
    // foreground colour.
    QColor paper = colourOf(marked ? colours_.markBackground : colours_.background);
    QColor ink = colourOf(colours_.foreground);
    if (run.selected) std::swap(paper, ink);
    // With cell 5 and a 9-pixel cell, the run starts at kLeftMargin + 45. Its width is the glyph
    // count times the cell width.
    const int x = kLeftMargin + static_cast<int>(run.cell) * m.cellWidth;
    const int w = static_cast<int>(run.glyphs.size()) * m.cellWidth;
    // Paper is painted only when it differs from what is already there: the viewport fill or the
    // marked row's fill.
    if (run.selected || marked) p.fillRect(x, y, w, m.lineHeight, paper);
    p.setPen(ink);
    drawCells(p, fm, x, y + fm.ascent(), run.glyphs, m.cellWidth);
}

// Every character is placed at the start of its own cell, so the columns never drift however
// far the font's real advance lies from the whole-pixel cell width. Characters of the text font
// go out together as one run of positioned glyphs; one the font lacks is drawn from another
// font, centred in its cell. Blanks draw nothing.
void EditWindow::drawCells(QPainter& p, const QFontMetrics& fm, int x, int baseline,
                           const std::u32string& glyphs, int cellWidth) {
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(static_cast<qsizetype>(glyphs.size()));
    positions.reserve(static_cast<qsizetype>(glyphs.size()));
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const char32_t g = glyphs[i];
        // A blank draws nothing, but the cell index still counts it, so the characters after it
        // keep their columns.
        if (g == U' ') continue;
        const int cellX = x + static_cast<int>(i) * cellWidth;
        const CellGlyph& glyph = glyphOf(g, fm);
        if (glyph.index != 0) {
            indexes.append(glyph.index);
            positions.append(QPointF(cellX + glyph.offset, baseline));
        } else {
            p.drawText(cellX + glyph.offset, baseline, QString::fromUcs4(&g, 1));
        }
    }
    // The glyph run carries absolute positions, which is why it is drawn at the origin.
    if (indexes.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    p.drawGlyphRun(QPointF(0, 0), run);
}

// Each character is looked up once: its glyph in the text font and its offset in the cell (a
// glyph narrower or wider than the cell by a pixel or more is centred).
const EditWindow::CellGlyph& EditWindow::glyphOf(char32_t g, const QFontMetrics& fm) {
    // The first lookup of a character measures it and stores the result. Later lookups return the
    // stored entry.
    auto it = glyphs_.find(g);
    if (it != glyphs_.end()) return *it;
    CellGlyph glyph;
    const QString text = QString::fromUcs4(&g, 1);
    const QList<quint32> found =
        rawFont_.isValid() ? rawFont_.glyphIndexesForString(text) : QList<quint32>{};
    qreal advance = fm.horizontalAdvance(text);
    // Only a single nonzero index counts as found. The advance then comes from the raw font, since
    // that is the glyph actually drawn.
    if (found.size() == 1 && found[0] != 0) {
        glyph.index = found[0];
        advance = rawFont_.advancesForGlyphIndexes(found).value(0).x();
    }
    const int cellWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
    // With a 9-pixel cell and an advance of 7, the offset is 1. With an advance of 11, it is -1,
    // starting a pixel left of the cell.
    glyph.offset = static_cast<int>(std::lround((cellWidth - advance) / 2));
    return *glyphs_.insert(g, glyph);
}

void EditWindow::updateBars(const ScrollBars& bars) {
    auto set = [](QScrollBar* bar, const ScrollBarSettings& s) {
        // The engine's unsigned values are capped at INT32_MAX for Qt's ints, and the page step is
        // at least 1. While the user holds the slider, its value is left alone so the thumb does
        // not jump under the pointer.
        int maximum = static_cast<int>(std::min<std::uint32_t>(s.maximum, INT32_MAX));
        bar->setRange(0, maximum);
        bar->setPageStep(static_cast<int>(std::max<std::uint32_t>(s.pageSize, 1)));
        if (!bar->isSliderDown())
            bar->setValue(static_cast<int>(std::min<std::uint32_t>(s.position, INT32_MAX)));
    };
    set(verticalScrollBar(), bars.vertical);
    set(horizontalScrollBar(), bars.horizontal);
}

// ---- scroll bars

void EditWindow::scrollCommand(Qt::Orientation orientation, int action) {
    // Slider moves and jumps to either end send the slider's own position, clamped to zero or
    // more. Any other action is ignored. The view repaints only when the engine reports a change.
    QScrollBar* bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    ScrollCommand command;
    std::uint32_t position = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        command = ScrollCommand::LineBack;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        command = ScrollCommand::LineForward;
        break;
    case QAbstractSlider::SliderPageStepSub:
        command = ScrollCommand::PageBack;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        command = ScrollCommand::PageForward;
        break;
    case QAbstractSlider::SliderMove:
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
        command = ScrollCommand::SliderTrack;
        position = static_cast<std::uint32_t>(std::max(0, bar->sliderPosition()));
        break;
    default:
        return;
    }
    bool repaint = orientation == Qt::Vertical ? verticalScroll(d_.ed, command, position)
                                               : horizontalScroll(d_.ed, command, position);
    if (repaint) viewport()->update();
}

void EditWindow::wheelEvent(QWheelEvent* event) {
    // A delta of +240 gives 2 steps, which become 6 LineBack calls. The call comes before `||` so
    // that no scroll is skipped once repaint is true.
    int steps = event->angleDelta().y() / 120;
    ScrollCommand command = steps > 0 ? ScrollCommand::LineBack : ScrollCommand::LineForward;
    bool repaint = false;
    for (int i = 0; i < std::abs(steps) * kWheelLines; ++i)
        repaint = verticalScroll(d_.ed, command) || repaint;
    if (repaint) viewport()->update();
    event->accept();
}

// ---- keys

bool EditWindow::handleKey(const KeyPress& press) {
    // One press may become zero or more engine events, and each one is dispatched. The dispatch
    // comes first in the `||` so none is skipped. When any was used, the cursor is forced visible
    // and the view repaints.
    bool used = false;
    for (const KeyEvent& e : translator_.translate(press))
        used = dispatchKey(d_, e) || used;
    if (used) {
        blinkOn_ = true;
        viewport()->update();
    }
    return used;
}

void EditWindow::keyPressEvent(QKeyEvent* event) {
    if (handleKey(keyPressOf(*event))) {
        event->accept();
        return;
    }
    // An unused key goes to the callback and is then ignored, so Qt passes it on to the parent.
    if (unusedKey) unusedKey(*event);
    event->ignore();
}

void EditWindow::keyReleaseEvent(QKeyEvent* event) {
    // Releases matter to the translator: letting Alt go delivers a keypad-composed character.
    handleKey(keyPressOf(*event));
    event->accept();
}

void EditWindow::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is typed. Text still being composed is neither shown nor sent.
    if (!event->commitString().isEmpty()) {
        KeyPress press;
        press.text = stdText(event->commitString());
        handleKey(press);
    }
    event->accept();
}

QVariant EditWindow::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle) {
        const CursorShape& c = frame_.cursor;
        // The width is at least 1, so a zero-width cursor still gives the input method a
        // rectangle.
        return QRect(c.x, c.y, std::max(c.width, 1), c.height);
    }
    return QAbstractScrollArea::inputMethodQuery(query);
}

// ---- mouse

void EditWindow::mousePressEvent(QMouseEvent* event) {
    // Any button takes the focus. Only the left button goes on to reset the drag state and reach
    // the engine.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return; // the second button's click is swallowed
    buttonDown_ = true;
    dragStarted_ = false;
    pressPoint_ = event->position().toPoint();
    bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // Shift is passed so the engine can treat the click as extending rather than placing.
    if (mouseButton1Click(d_, pressPoint_.x(), pressPoint_.y(), shift)) viewport()->update();
}

void EditWindow::mouseMoveEvent(QMouseEvent* event) {
    // The pointer shape is refreshed on every move, even with no button held.
    updatePointer();
    if (!buttonDown_) return;
    QPoint at = event->position().toPoint();
    if (!dragStarted_) {
        // A drag begins only after the pointer has moved the platform's drag distance (Manhattan)
        // from the press point. Smaller moves are ignored entirely.
        if ((at - pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
        dragStarted_ = true;
        mouseMotionStart(d_, pressPoint_.x(), pressPoint_.y());
        // The block is anchored where the button went down: the painter takes the pending
        // events (one a paint) before the pointer moves on.
        for (int i = 0; i < MouseRecorder::kRingSize && !d_.mouse.dragging; ++i)
            viewport()->repaint();
    }
    // Once the drag has begun, every move goes to the engine, including the move that crossed the
    // threshold.
    if (mouseMove(d_, at.x(), at.y())) viewport()->update();
}

void EditWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Clearing buttonDown_ makes later moves only update the pointer.
    buttonDown_ = false;
    if (mouseButton1Up(d_)) viewport()->update();
}

void EditWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Setting buttonDown_ lets the following release reach mouseButton1Up. Setting dragStarted_
    // sends moves straight to mouseMove without mouseMotionStart.
    buttonDown_ = true;
    dragStarted_ = true; // no drag starts from a double click
    QPoint at = event->position().toPoint();
    if (mouseDoubleClick(d_, at.x(), at.y())) viewport()->update();
}

void EditWindow::updatePointer() {
    // The wait cursor is used when showWaitPointer says so, given whether an application-wide
    // override cursor is set.
    bool wait = showWaitPointer(d_, QApplication::overrideCursor() != nullptr);
    viewport()->setCursor(wait ? Qt::WaitCursor : Qt::IBeamCursor);
}

// ---- focus and colour drops

void EditWindow::focusInEvent(QFocusEvent* event) {
    // Focus in shows the cursor at once. Both focus changes repaint because paintClient is told
    // whether the window has focus.
    blinkOn_ = true;
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void EditWindow::focusOutEvent(QFocusEvent* event) {
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void EditWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying a colour are accepted. Other drops never reach dropEvent.
    if (event->mimeData()->hasColor()) event->acceptProposedAction();
}

void EditWindow::dropEvent(QDropEvent* event) {
    QColor colour = qvariant_cast<QColor>(event->mimeData()->colorData());
    // A drop whose colour data is invalid is neither accepted nor passed on.
    if (!colour.isValid()) return;
    event->acceptProposedAction();
    if (colourDropped) colourDropped(colour);
}

} // namespace quillet::app
