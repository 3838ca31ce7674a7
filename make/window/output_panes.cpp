// The Status and Results windows, their labels, and their places in the client area.
#include "make/window/output_panes.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace anvil {

OutputField::OutputField(int id, QWidget* parent) : QPlainTextEdit(parent), id_(id) {
    setObjectName(QString::number(id));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void OutputField::appendBytes(std::string_view bytes) {
    QString text = decoder_.decode(bytes);
    if (text.isEmpty()) return;
    QScrollBar* bar = verticalScrollBar();
    bool atEnd = bar->value() >= bar->maximum();
    // Output is not the user's editing: it must not become something Undo takes back.
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    document()->setUndoRedoEnabled(true);
    if (atEnd) bar->setValue(bar->maximum());
}

void OutputField::clearField() {
    decoder_.reset();
    document()->setUndoRedoEnabled(false);
    clear();
    document()->setUndoRedoEnabled(true);
}

OutputPanes::OutputPanes(QWidget* parent)
    : QWidget(parent), statusLabel_(new QLabel(this)), resultsLabel_(new QLabel(this)),
      status_(new OutputField(kStatusId, this)), results_(new OutputField(kResultsId, this)) {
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
    resultsLabel_->setGeometry(0, a.resultsLabelTop, labelWidth, lh);
    results_->setGeometry(0, a.resultsTop, w, a.resultsHeight);
}

void OutputPanes::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace anvil
