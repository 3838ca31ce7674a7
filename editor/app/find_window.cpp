// The Find dialog: fields, check boxes and buttons over the find operations of the engine.
#include "editor/app/find_window.h"

#include "common/message_boxes.h"
#include "editor/app/help_panels.h"
#include "editor/app/icons.h"
#include "editor/find/find_change.h"
#include "editor/find/find_record.h"
#include "editor/find/find_slots.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet::app {

namespace {

// The field's object name is its numeric id, and its length is capped at kFindTextMax characters,
// so no longer find or change text can be typed.
QLineEdit* field(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMaxLength(static_cast<int>(kFindTextMax));
    edit->setMinimumWidth(320);
    return edit;
}

} // namespace

FindWindow::FindWindow(QWidget* parent, FindState& state, Editor& ed, int slot,
                       std::function<void()> repaint, const HelpShower& help)
    : QDialog(parent), state_(state), ed_(ed), slot_(slot), repaint_(std::move(repaint)),
      find_(field(this, kFindField)), change_(field(this, kChangeField)), poll_(new QTimer(this)),
      progress_(new QProgressBar(this)) {
    prepareDialog(*this, kFindDialog, state.slots[slot].title);
    // The window is deleted once it closes; cancel and closeQuietly also call deleteLater
    // themselves after hiding it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout;
    auto* findLabel = new QLabel(buttonText("F~ind:"), this);
    auto* changeLabel = new QLabel(buttonText("Change ~to:"), this);
    findLabel->setBuddy(find_);
    changeLabel->setBuddy(change_);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(find_, 0, 1);
    grid->addWidget(changeLabel, 1, 0);
    grid->addWidget(change_, 1, 1);
    auto* boxes = new QHBoxLayout;
    caseSensitive_ = addCheckBox(this, *boxes, "Case ~sensitive", kCaseSensitiveBox);
    backwards_ = addCheckBox(this, *boxes, "Search ~backwards", kBackwardsBox);
    boxes->addStretch();
    auto* row = new QHBoxLayout;
    // Each id becomes the key under which its button is stored in buttons_, so button(id) and
    // enableButton(id) reach it later; the help button is not stored there.
    const std::pair<int, const char*> kButtons[] = {
        {kFindButton, "~Find"},
        {kChangeButton, "Cha~nge"},
        {kChangeThenFindButton, "C~hange, then find"},
        {kChangeAllButton, "Change ~all"},
        {kCancelButton, "~Cancel"},
    };
    for (const auto& [id, text] : kButtons)
        buttons_[id] = addButton(this, *row, text, id);
    // The help panel is chosen from the slot's record at the moment of the click, not when the
    // dialog was built.
    addHelpButton(
        this, *row, [help, this](int) { help(findHelpPanel(state_.slots[slot_])); }, 0);
    row->addStretch();
    buttons_[kFindButton]->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(boxes);
    layout->addLayout(row);
    progress_->setRange(0, 100);
    // The bar's room is kept while it is hidden, so the dialog does not change size under a run.
    QSizePolicy keepRoom = progress_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keepRoom);
    progress_->hide();
    layout->addWidget(progress_);

    // Each operation gets a fresh snapshot of the fields and this window as its FindDialogView,
    // through which the engine sets buttons, check boxes, texts and message boxes.
    connect(buttons_[kFindButton], &QPushButton::clicked, this,
            [this] { dialogFind(state_, ed_, slot_, fields(), *this); });
    connect(buttons_[kChangeButton], &QPushButton::clicked, this,
            [this] { dialogChange(state_, ed_, slot_, fields(), *this); });
    connect(buttons_[kChangeThenFindButton], &QPushButton::clicked, this,
            [this] { dialogChangeThenFind(state_, ed_, slot_, fields(), *this); });
    // Change all does not go straight to the engine; startChangeAll runs it in slices.
    connect(buttons_[kChangeAllButton], &QPushButton::clicked, this,
            [this] { startChangeAll(); });
    connect(buttons_[kCancelButton], &QPushButton::clicked, this, [this] { cancel(); });
    // "~Find" may be pressed exactly while there is a text to find.
    connect(find_, &QLineEdit::textChanged, this,
            [this](const QString& text) { enableButton(kFindButton, !text.isEmpty()); });
    // The poll keeps running until cancel or closeQuietly stops it, before the window is deleted.
    connect(poll_, &QTimer::timeout, this, [this] { pollFindDialog(state_, ed_, slot_, *this); });
    poll_->start(kFindPollMs);

    // Minimized, the dialog hides the buttons that search; restored, it takes the focus.
    hideWhileMinimized(*this, {buttons_[kFindButton], buttons_[kChangeAllButton]}, true);

    // The controls are filled from the slot's record before adjustSize, so the size fits what they
    // show.
    refreshFindDialog(state_, slot_, *this);
    adjustSize();
    // Each slot opens a little apart from the others, beside the edit window.
    if (parent) move(parent->geometry().topLeft() + QPoint(40 + 24 * slot, 60 + 24 * slot));
}

// ended_ is set by cancel, which hands the end to dialogCancel, and by closeQuietly; only a window
// destroyed by neither ends its slot here.
FindWindow::~FindWindow() {
    if (!ended_) endFindDialog(state_, slot_);
}

void FindWindow::refreshAndActivate() {
    refreshFindDialog(state_, slot_, *this);
    showNormal();
    raise();
    activateWindow();
}

void FindWindow::closeQuietly() {
    // A running Change all is finished first, through endDialogChangeAll, so it is not left
    // running while the slot ends.
    if (run_) endChangeAll();
    // ended_ is set before the slot ends, so the destructor does not end it a second time.
    ended_ = true;
    endFindDialog(state_, slot_);
    poll_->stop();
    hide();
    deleteLater();
}

FindDialogFields FindWindow::fields() const {
    FindDialogFields f;
    f.findText = stdText(find_->text());
    f.changeText = stdText(change_->text());
    f.caseSensitive = caseSensitive_->isChecked();
    f.backwards = backwards_->isChecked();
    return f;
}

// Gives nullptr for any id not in the table, which lets enableButton ignore such ids.
QPushButton* FindWindow::button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void FindWindow::cancel() {
    // The guard makes a second cancel do nothing, for example a close event arriving after Cancel
    // has already hidden the window.
    if (ended_) return;
    if (run_) endChangeAll();
    ended_ = true;
    poll_->stop();
    // Unlike closeQuietly, the slot ends through dialogCancel, which is also given the fields as
    // they stand.
    dialogCancel(state_, slot_, fields());
    hide();
    deleteLater();
}

void FindWindow::closeEvent(QCloseEvent* event) {
    cancel();
    event->accept();
}

void FindWindow::reject() {
    // Esc during a run stops only the run and leaves the dialog open; the next Esc cancels it.
    if (run_) {
        endChangeAll();
        return;
    }
    cancel();
}

// Change all runs on this thread in slices with the events let in between them: the edit window
// shows the changes so far, the progress bar moves, and Esc (or closing the dialog) stops the
// run before its next change. Every change made stays, each one undoable.
void FindWindow::startChangeAll() {
    // A press while a run is going is ignored, and if startDialogChangeAll gives no run, the
    // buttons and the bar stay as they are.
    if (run_) return;
    run_ = startDialogChangeAll(state_, slot_, fields(), ed_, *this);
    if (!run_) return;
    // The buttons rest while the run lasts and come back as they were.
    enabledBefore_.clear();
    for (int id : {kFindButton, kChangeButton, kChangeThenFindButton, kChangeAllButton}) {
        enabledBefore_[id] = button(id)->isEnabled();
        button(id)->setEnabled(false);
    }
    progress_->setValue(0);
    continueChangeAll();
}

void FindWindow::continueChangeAll() {
    if (!run_) return;
    QElapsedTimer slice;
    slice.start();
    // A slice repeats calls of up to sliceSteps_ changes until sliceMs_ has passed; by default
    // that is batches of 64 for about 40 ms. A false from the run means it has finished.
    do {
        if (!run_->slice(sliceSteps_)) {
            endChangeAll();
            return;
        }
    } while (slice.elapsed() < sliceMs_);
    progress_->setValue(run_->percent());
    // The bar only appears once a run outlasts one slice; a run that ends within its first slice
    // never shows it.
    progress_->show();
    repaintEditWindow();
    // The next slice is queued behind the pending events, so repaints, Esc and close get in
    // between; with this as the context, the call is dropped if the window is deleted first.
    QTimer::singleShot(0, this, [this] { continueChangeAll(); });
}

void FindWindow::endChangeAll() {
    // run_ is emptied before anything else, so changing() is false and a queued continueChangeAll
    // returns at once. The run is destroyed when this function returns, and run_ must not be empty
    // on entry.
    std::unique_ptr<ChangeAllRun> run = std::move(run_);
    endDialogChangeAll(*run, *this);
    progress_->hide();
    for (const auto& [id, enabled] : enabledBefore_)
        enableButton(id, enabled);
}

void FindWindow::setTitle(const std::string& title) {
    setWindowTitle(qtText(title));
}

void FindWindow::enableButton(int id, bool enabled) {
    if (QPushButton* b = button(id)) b->setEnabled(enabled);
}

void FindWindow::setCheckBox(int id, bool checked) {
    // Ids other than the two boxes are ignored.
    if (id == kCaseSensitiveBox) caseSensitive_->setChecked(checked);
    if (id == kBackwardsBox) backwards_->setChecked(checked);
}

void FindWindow::setFieldText(int id, const std::string& text, bool selectAll) {
    // Ids other than the two fields are ignored.
    QLineEdit* edit = id == kFindField ? find_ : id == kChangeField ? change_ : nullptr;
    if (!edit) return;
    edit->setText(qtText(text));
    if (selectAll) edit->selectAll();
}

int FindWindow::messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                           Icon icon) {
    return common::messageBox(this, caption, text, boxStyle(buttons, icon));
}

void FindWindow::repaintEditWindow() {
    // repaint_ may be empty, in which case nothing is repainted.
    if (repaint_) repaint_();
}

} // namespace quillet::app
