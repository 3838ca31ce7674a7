// The "Jobs" setting: read from and written to the profile, and the dialog that asks for it.
#include "make/window/jobs_setting.h"

#include "make/front/command_line.h"
#include "make/window/anvil_settings.h"
#include "make/window/main_window.h"

#include "common/message_boxes.h"

#include <QInputDialog>

namespace anvil {

int readJobs(platform::Profile& profile) {
    long jobs = profile.queryInt(kProfileApplication, "Jobs", 1);
    return jobs >= 1 && jobs <= kMaxJobs ? static_cast<int>(jobs) : 1;
}

platform::ReturnCode saveJobs(platform::Profile& profile, int jobs) {
    return profile.writeString(kProfileApplication, "Jobs", std::to_string(jobs));
}

std::optional<int> askJobs(QWidget* parent, int current) {
    bool ok = false;
    int jobs = QInputDialog::getInt(parent, QStringLiteral("Jobs"),
                                    QStringLiteral("Commands of independent targets at once:"),
                                    current, 1, kMaxJobs, 1, &ok);
    if (!ok) return std::nullopt;
    return jobs;
}

// Options > Jobs: the number goes to the engine for the next make and into the profile.
void MainWindow::chooseJobs() {
    if (busy()) return; // the engine reads its options while it works
    RunOptions options = engine_->options();
    std::optional<int> jobs = askJobs(this, options.jobs);
    if (!jobs) return;
    options.jobs = *jobs;
    engine_->setOptions(options);
    if (auto code = saveJobs(profile_, *jobs))
        common::showSystemError(this, "@ Save Jobs", code, common::SystemErrorForm::TextOnly);
}

} // namespace anvil
