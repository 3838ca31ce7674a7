// The parse runner in the window: the status indicator, the alarms and the end of a run.
#include "editor/app/parse_window.h"

#include "common/app_icons.h"
#include "editor/app/main_window.h"
#include "editor/core/memory_regions.h"
#include "editor/dispatch/commands.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>

namespace quillet::app {

namespace {

// The caption of the box shown when the session cannot be started (string-table entry 33).
constexpr const char* kStartSessionCaption = "@ Start Session";

// The menu bar sizes its corner by the corner's size hint: a fixed one, so that the room for
// both indicators is there whichever of them is shown.
class IndicatorCorner : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return minimumSize(); }
};

} // namespace

QPixmap parseIndicatorPixmap(ParseIndicator picture) {
    return common::drawnPicture(16, 16, [picture](QPainter& p) {
        switch (picture) {
        case ParseIndicator::Running:
            // An hourglass: the command is running.
            p.setPen(QPen(QColor(40, 40, 48), 1.2));
            p.setBrush(QColor(250, 200, 80));
            p.drawPolygon(QPolygonF({{3.5, 2}, {12.5, 2}, {8, 8}}));
            p.drawPolygon(QPolygonF({{8, 8}, {12.5, 14}, {3.5, 14}}));
            break;
        case ParseIndicator::Succeeded:
            // A green disc with a tick.
            p.setPen(QPen(QColor(20, 90, 30), 1));
            p.setBrush(QColor(60, 170, 70));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({{4.5, 8.5}, {7, 11}, {11.5, 5}}));
            break;
        case ParseIndicator::Failed:
            // A red disc with a cross.
            p.setPen(QPen(QColor(120, 20, 20), 1));
            p.setBrush(QColor(210, 50, 40));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
            p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
            break;
        }
    });
}

ParseWindow::ParseWindow(MainWindow& window, QLabel& busyIndicator)
    : window_(window), indicator_(new QLabel),
      runner_(window.editor(), window.session(), *this, window.dispatcher().parseRunning) {
    // The menu bar's corner holds one widget: the two indicators share it, side by side.
    auto* corner = new IndicatorCorner(&window);
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(4);
    indicator_->setObjectName("parseIndicator");
    indicator_->setFixedSize(16, 16);
    indicator_->setPixmap(parseIndicatorPixmap(ParseIndicator::Running));
    indicator_->hide();
    row->addWidget(indicator_);
    row->addWidget(&busyIndicator);
    corner->setFixedSize(row->contentsMargins().right() + row->spacing() + 2 * 16, 16);
    window.QMainWindow::menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
    corner->show();
}

ParseWindow::~ParseWindow() {
    runner_.shutDown();
}

void ParseWindow::show(ParseIndicator picture) {
    picture_ = picture;
    indicator_->setPixmap(parseIndicatorPixmap(picture));
    indicator_->show();
}

void ParseWindow::toolsMenuOpening() {
    if (!runner_.running()) indicator_->hide();
}

void ParseWindow::parseStarted() {
    QMetaObject::invokeMethod(
        this, [this] { show(ParseIndicator::Running); }, Qt::QueuedConnection);
}

void ParseWindow::parseOutput() {
    // One repaint at a time is queued, however fast the output comes.
    if (repaintQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintQueued_ = false;
            window_.requestRepaint();
        },
        Qt::QueuedConnection);
}

void ParseWindow::parseEnded(const ParseEnd& end) {
    QMetaObject::invokeMethod(
        this, [this, end] { ended(end); }, Qt::QueuedConnection);
}

void ParseWindow::ended(const ParseEnd& end) {
    Editor& ed = window_.editor();
    if (end.startCode != platform::rc::NoError) {
        window_.showSystemError(kStartSessionCaption, end.startCode);
        return;
    }
    if (end.output) errorListLoaded(window_.dispatcher());
    window_.requestRepaint();
    if (end.aborted) return;
    show(end.result == 0 ? ParseIndicator::Succeeded : ParseIndicator::Failed);
    // The error and the note alarm are both the desktop's bell.
    QApplication::beep();
    if (end.full) {
        std::string caption;
        {
            EditorLock::Guard guard(ed.lock);
            caption = memoryMessageCaption(ed);
        }
        window_.showSystemError(caption, platform::rc::NotEnoughMemory);
    }
}

} // namespace quillet::app
