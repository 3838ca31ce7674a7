// De-Tab All: the dialog starts the worker, shows its progress and closes after it.
#include "editor/app/detab_dialog.h"

#include "editor/app/help_panels.h"
#include "editor/core/editor.h"
#include "editor/settings/settings_dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet::app {

DetabDialog::DetabDialog(QWidget* parent, Editor& ed, std::uint32_t tabSize, const HelpShower& help)
    : FormDialog(parent, kDetabDialog, "De-Tab All"), worker_(ed) {
    auto* label = new QLabel(buttonText("~Tab size:"), this);
    body().addWidget(label);
    field_ = new QLineEdit(QString::number(tabSize), this);
    label->setBuddy(field_);
    field_->setObjectName(QString::number(kDetabField));
    // This limits typing to three characters; whether the text is a valid size is decided by
    // tabSizeFromField.
    field_->setMaxLength(3);
    field_->selectAll();
    body().addWidget(field_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QString::number(kDetabProgress));
    // The range 0 to 1000 gives steps of a tenth of a percent.
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    body().addWidget(progress_);
    start_ = addButton(this, buttons(), "~Start", kDetabStartButton);
    start_->setDefault(true);
    connect(start_, &QPushButton::clicked, this, [this] { startOrStop(); });
    cancel_ = addCancel();
    addHelp(help, kDetabHelp);
}

DetabDialog::~DetabDialog() {
    // The worker's callbacks capture `this`, so the worker is stopped and joined before the
    // dialog's members go.
    worker_.stop();
    worker_.wait();
}

void DetabDialog::startOrStop() {
    // The one button both starts and stops, depending on whether the worker runs.
    if (worker_.running()) {
        worker_.stop();
        return;
    }
    std::optional<std::uint32_t> size = tabSizeFromField(stdText(field_->text()));
    if (!size) {
        QApplication::beep();
        return;
    }
    // The worker reports from its own thread; the dialog takes the reports on its own, and
    // drops those that arrive after it has gone.
    auto progress = [this](std::uint32_t line, std::uint32_t lineCount) {
        int value = lineCount ? static_cast<int>(std::min<std::uint64_t>(
                                    1000, std::uint64_t(line) * 1000 / lineCount))
                              : 1000;
        QMetaObject::invokeMethod(
            this, [this, value] { progress_->setValue(value); }, Qt::QueuedConnection);
    };
    auto done = [this](const DetabResult& result) {
        QMetaObject::invokeMethod(
            this, [this, result] { finished(result); }, Qt::QueuedConnection);
    };
    // While the worker runs, the size cannot change and Cancel is off; Escape and reject stop the
    // work instead.
    start_->setText(buttonText("~Stop"));
    cancel_->setEnabled(false);
    field_->setEnabled(false);
    worker_.start(*size, progress, done);
}

void DetabDialog::finished(const DetabResult& result) {
    // The report arrives queued, possibly before the worker's thread has ended, so the thread is
    // joined first.
    worker_.wait();
    // After an error or a stop, the bar stays where the last report left it.
    if (result.rc == platform::rc::NoError && !result.stopped) progress_->setValue(1000);
    // Start is disabled so that no second run can begin during the closing delay.
    start_->setEnabled(false);
    QTimer::singleShot(kDetabClosingDelayMs, this, [this] { accept(); });
}

void DetabDialog::keyPressEvent(QKeyEvent* event) {
    // Escape while the worker runs only asks it to stop; the dialog closes later through finished.
    if (event->key() == Qt::Key_Escape && worker_.running()) {
        worker_.stop();
        event->accept();
        return;
    }
    FormDialog::keyPressEvent(event);
}

void DetabDialog::reject() {
    // Closing the dialog while the work runs only stops the worker; finished then closes it with
    // accept.
    if (worker_.running()) {
        worker_.stop();
        return;
    }
    FormDialog::reject();
}

} // namespace quillet::app
