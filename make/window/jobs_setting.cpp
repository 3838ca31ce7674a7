// The "Jobs" setting: read from and written to the profile, and the dialog that asks for it.
#include "make/window/jobs_setting.h"

#include "make/front/command_line.h"
#include "make/window/anvil_settings.h"
#include "make/window/help_panels.h"
#include "make/window/main_window.h"
#include "make/window/window_kit.h"

#include "common/message_boxes.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace anvil {

int readJobs(platform::Profile& profile) {
    long jobs = profile.queryInt(kProfileApplication, "Jobs", 1);
    return jobs >= 1 && jobs <= kMaxJobs ? static_cast<int>(jobs) : 1;
}

platform::ReturnCode saveJobs(platform::Profile& profile, int jobs) {
    return profile.writeString(kProfileApplication, "Jobs", std::to_string(jobs));
}

std::optional<int> askJobs(QWidget* parent, int current, const std::function<void()>& help) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Jobs"));
    auto* label = new QLabel(QStringLiteral("Commands of independent targets at &once:"), &dialog);
    auto* number = new QSpinBox(&dialog);
    number->setRange(1, kMaxJobs);
    number->setValue(std::clamp(current, 1, kMaxJobs));
    label->setBuddy(number);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // After the help the number has the focus again, so Enter takes it.
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dialog, [help, number] {
        if (help) help();
        number->setFocus();
    });
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(number);
    layout->addWidget(buttons);
    centreDialog(dialog);
    number->setFocus();
    number->selectAll();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return number->value();
}

// Options > Jobs: the number goes to the engine for the next make and into the profile.
void MainWindow::chooseJobs() {
    if (busy()) return; // the engine reads its options while it works
    RunOptions options = engine_->options();
    std::optional<int> jobs =
        askJobs(this, options.jobs, [this] { showHelp(helpPanelForMenu(menu::Jobs)); });
    if (!jobs) return;
    options.jobs = *jobs;
    engine_->setOptions(options);
    if (auto code = saveJobs(profile_, *jobs))
        common::showSystemError(this, "@ Save Jobs", code, common::SystemErrorForm::TextOnly);
}

} // namespace anvil
