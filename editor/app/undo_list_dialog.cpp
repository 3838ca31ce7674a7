// The Undo List: its owner-drawn items and its buttons over the undo store.
#include "editor/app/undo_list_dialog.h"

#include "common/dialog_placement.h"

#include "editor/app/help_panels.h"
#include "editor/undo/undo_store.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet::app {

namespace {

// Draws each item itself: the background tells the selected item and the current step apart.
class UndoItemDelegate : public QStyledItemDelegate {
public:
    UndoItemDelegate(const UndoListDialog& dialog, QObject* parent)
        : QStyledItemDelegate(parent), dialog_(dialog) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        bool selected = (option.state & QStyle::State_Selected) != 0;
        UndoItemColours colours =
            undoItemColours(option.palette, selected, index.row() == dialog_.currentIndex());
        p->save();
        p->fillRect(option.rect, colours.background);
        p->setPen(colours.text);
        p->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    index.data().toString());
        p->restore();
    }

private:
    const UndoListDialog& dialog_;
};

} // namespace

UndoItemColours undoItemColours(const QPalette& palette, bool selected, bool current) {
    if (selected)
        return {palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText)};
    if (current) return {QColor(Qt::red), QColor(Qt::white)};
    return {palette.color(QPalette::Base), palette.color(QPalette::Text)};
}

UndoListDialog::UndoListDialog(QWidget* parent, UndoStore& undo, const EscapeKey& escape,
                               std::function<void()> changed, const HelpShower& help)
    : QDialog(parent), undo_(undo), escape_(escape), changed_(std::move(changed)),
      list_(new QListWidget(this)) {
    prepareDialog(*this, kUndoListDialog, "Undo List");
    list_->setObjectName(QString::number(kUndoListBox));
    list_->setItemDelegate(new UndoItemDelegate(*this, list_));
    list_->setMinimumWidth(380);
    auto* row = new QHBoxLayout;
    undoButton_ = addButton(this, *row, "<< ~Undo", kUndoButton);
    redoButton_ = addButton(this, *row, "~Redo >>", kRedoButton);
    QPushButton* done = addButton(this, *row, "~Done", mb::IdOk);
    addHelpButton(this, *row, help, kUndoListHelp);
    row->addStretch();
    connect(undoButton_, &QPushButton::clicked, this, [this] { step(true); });
    connect(redoButton_, &QPushButton::clicked, this, [this] { step(false); });
    connect(done, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(row);
    refill();
    adjustSize();
    common::centreOnScreen(*this);
}

UndoListDialog::~UndoListDialog() {
    // The run ends with the dialog; its request for a refill finds no dialog to fill.
    stepping_ = true;
    run_.reset();
}

void UndoListDialog::refill() {
    if (stepping_) return;
    UndoListData data = undo_.undoList();
    list_->clear();
    for (const std::string& item : data.items)
        list_->addItem(qtText(item));
    current_ = data.currentIndex;
    if (current_ < list_->count()) list_->setCurrentRow(current_);
    undoButton_->setEnabled(data.undoEnabled);
    redoButton_->setEnabled(data.redoEnabled);
}

// The steps run on this thread in slices, with the events let in between them, so an Esc pressed
// anywhere in the program stops the run before its next step.
void UndoListDialog::step(bool undo) {
    if (run_) return;
    escapePressesAtStart_ = escape_.presses;
    stepping_ = true;
    undoButton_->setEnabled(false);
    redoButton_->setEnabled(false);
    run_ = std::make_unique<UndoRun>(undo_, list_->currentRow(), undo);
    continueRun();
}

void UndoListDialog::continueRun() {
    if (!run_) return;
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        if (escape_.held || escape_.presses != escapePressesAtStart_ || !run_->step()) {
            endRun();
            return;
        }
        if (run_->stepsLeft() == 0) {
            endRun();
            return;
        }
        if (slice.elapsed() >= sliceMs_) break;
    }
    if (changed_) changed_();
    QTimer::singleShot(0, this, [this] { continueRun(); });
}

void UndoListDialog::endRun() {
    run_.reset(); // asks for the one refill, held back until the run is over
    stepping_ = false;
    refill();
    if (changed_) changed_();
}

void UndoListDialog::keyPressEvent(QKeyEvent* event) {
    // Esc stops a run (the main window has counted the press); it closes the dialog only when
    // no run is going on.
    if (event->key() == Qt::Key_Escape && running()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UndoListDialog::reject() {
    if (!running()) QDialog::reject();
}

} // namespace quillet::app
