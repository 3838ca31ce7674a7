// The Status and Results windows, their labels, and their places in the client area.
#include "make/window/output_panes.h"

#include "common/qt_text.h"
#include "make/make_paths.h"

#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace anvil {

OutputField::OutputField(int id, QWidget* parent) : QPlainTextEdit(parent), id_(id) {
    setObjectName(QString::number(id));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll bar's own actions (dragging, clicks, the wheel, Page Up and Down) are the
    // user's; a change of the range through new text or a new size is not.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::actionTriggered, this,
            [this, bar] { follow_ = bar->sliderPosition() >= bar->maximum(); });
}

void OutputField::appendBytes(std::string_view bytes) {
    QString text = decoder_.decode(bytes);
    if (text.isEmpty()) return;
    // Output is not the user's editing: it must not become something Undo takes back.
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    document()->setUndoRedoEnabled(true);
    if (follow_) showEnd();
}

void OutputField::clearField() {
    decoder_.reset();
    document()->setUndoRedoEnabled(false);
    clear();
    document()->setUndoRedoEnabled(true);
    follow_ = true;
}

void OutputField::showEnd() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void OutputField::userScrolled() {
    QScrollBar* bar = verticalScrollBar();
    follow_ = bar->value() >= bar->maximum();
}

// A field made smaller (a run gives the Results window the larger share) keeps its end in view.
void OutputField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (follow_) showEnd();
}

// Moving the cursor with the keys or selecting with the mouse scrolls the view too.
void OutputField::keyPressEvent(QKeyEvent* event) {
    // Alt with a key is a command (an accelerator or a menu's mnemonic), never typing: one that
    // means nothing here goes on to the window instead of putting its letter into the field.
    if (event->modifiers() & Qt::AltModifier && !event->text().isEmpty()) {
        event->ignore();
        return;
    }
    int before = verticalScrollBar()->value();
    QPlainTextEdit::keyPressEvent(event);
    if (verticalScrollBar()->value() != before) userScrolled();
}

void OutputField::mouseMoveEvent(QMouseEvent* event) {
    int before = verticalScrollBar()->value();
    QPlainTextEdit::mouseMoveEvent(event);
    if (verticalScrollBar()->value() != before) userScrolled();
}

OutputPanes::OutputPanes(QWidget* parent)
    : QWidget(parent), statusLabel_(new QLabel(this)), resultsLabel_(new QLabel(this)),
      running_(new QLabel(this)), status_(new OutputField(kStatusId, this)),
      results_(new OutputField(kResultsId, this)) {
    running_->setObjectName("running");
    // Target names are the user's: a "<b>" in one is shown, never taken as markup.
    running_->setTextFormat(Qt::PlainText);
    running_->hide();
    relayout();
}

void OutputPanes::setRunning(const std::vector<std::string>& targets) {
    QStringList names, full;
    for (const std::string& target : targets) {
        // By its file name; a target ending in "/" by all of it.
        const std::string_view name = pathPartOf(target, 1);
        names << common::qtText(name.empty() ? target : name);
        full << common::qtText(target);
    }
    runningText_ = names.isEmpty() ? QString() : "Running: " + names.join(", ");
    // A tool tip has no plain-text switch: the names go in as escaped rich text.
    const QString tip = full.isEmpty()
                            ? QString()
                            : "<p style='white-space:pre'>" +
                                  full.join('\n').toHtmlEscaped().replace('\n', "<br>") + "</p>";
    // The tip on the screen is a copy of the text it was shown with: while it shows, it is
    // given the new names (or goes when none runs).
    const bool tipShown = QToolTip::isVisible() && !running_->toolTip().isEmpty() &&
                          QToolTip::text() == running_->toolTip();
    running_->setToolTip(tip);
    if (tipShown) {
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(QCursor::pos(), tip, running_);
    }
    running_->setVisible(!names.isEmpty());
    relayout();
}

int OutputPanes::labelHeight() const {
    QFontMetrics metrics(font());
    return metrics.height() + metrics.leading();
}

void OutputPanes::relayout() {
    statusLabel_->setText(QString::fromStdString(split_.statusLabel()));
    resultsLabel_->setText(QString::fromStdString(split_.resultsLabel()));
    int lh = labelHeight();
    SplitAreas a = split_.areas(height(), lh);
    int w = width();
    int labelWidth = QFontMetrics(font()).horizontalAdvance(QString(15, QChar('0'))) + 4;
    statusLabel_->setGeometry(0, a.statusLabelTop, labelWidth, lh);
    status_->setGeometry(0, a.statusTop, w, a.statusHeight);
    int runningWidth = std::max(0, w - labelWidth);
    running_->setGeometry(labelWidth, a.statusLabelTop, runningWidth, lh);
    running_->setText(
        QFontMetrics(running_->font()).elidedText(runningText_, Qt::ElideRight, runningWidth));
    resultsLabel_->setGeometry(0, a.resultsLabelTop, labelWidth, lh);
    results_->setGeometry(0, a.resultsTop, w, a.resultsHeight);
}

void OutputPanes::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace anvil
