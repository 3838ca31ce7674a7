// The "Jobs" setting: kept in the profile, asked for in Options > Jobs, overruled by -J.
#include "make/window/jobs_setting.h"
#include "make/front/command_line.h"
#include "make/window/main_window.h"
#include "qt_fixture.h"
#include "temp_dir.h"

#include <QApplication>
#include <QDialog>
#include <QSpinBox>

#include <memory>

#include <gtest/gtest.h>

namespace {

using anvil::kProfileApplication;
using testing_support::ensureApplication;

// readJobs gives 1 when the key is missing, when the stored text is not a number, and when the
// value is outside 1 to 256. Both ends of that range are kept as they are.
TEST(JobsSetting, AStoredNumberOutOfRangeOrNotANumberCountsAsOne) {
    testing_support::TempDir dir;
    platform::Profile profile{dir.file("user.ini")};
    EXPECT_EQ(anvil::readJobs(profile), 1) << "missing";
    const std::pair<const char*, int> cases[] = {
        {"4", 4}, {"256", 256}, {"0", 1}, {"257", 1}, {"-3", 1}, {"many", 1}};
    for (const auto& [stored, jobs] : cases) {
        SCOPED_TRACE(stored);
        // writeString and saveJobs both report success as 0.
        ASSERT_EQ(profile.writeString(kProfileApplication, "Jobs", stored), 0);
        EXPECT_EQ(anvil::readJobs(profile), jobs);
    }
    ASSERT_EQ(anvil::saveJobs(profile, 7), 0);
    EXPECT_EQ(anvil::readJobs(profile), 7);
}

// The window starts with the profile's number unless -J names one; Options > Jobs changes the
// engine's number for the next make and keeps it in the profile.
TEST(JobsSetting, TheWindowTakesTheProfileUnlessTheCommandLineNamesANumber) {
    // A QApplication must exist before any widget is built.
    ensureApplication();
    testing_support::TempDir dir;
    platform::Profile profile{dir.file("config/user.ini")};
    ASSERT_EQ(anvil::saveJobs(profile, 3), 0);
    anvil::EngineConfig config;
    // 1u << 20 gives a 1 MiB engine area. The command file is placed in the temporary folder.
    config.areaSize = 1u << 20;
    config.commandFile = dir.file("ANVK.sh");
    // Each window is built from a freshly parsed line with the same profile, so only the -J
    // argument differs between them.
    auto windowWith = [&](std::vector<std::string> args) {
        return std::make_unique<anvil::MainWindow>(*anvil::parseCommandLine(args).line,
                                                   dir.path(), profile, config);
    };
    // -J2 overrules the 3 stored in the profile.
    EXPECT_EQ(windowWith({"-J2"})->engine().options().jobs, 2);
    auto window = windowWith({});
    EXPECT_EQ(window->engine().options().jobs, 3);

    // The handler is registered before the command that opens the modal dialog, because command()
    // does not return until the dialog closes. The spin box must start at the current 3, be
    // bounded by 1 and kMaxJobs, and accept 5.
    testing_support::whenModalShows([](QWidget& dialog) {
        auto* number = dialog.findChild<QSpinBox*>();
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->value(), 3);
        EXPECT_EQ(number->minimum(), 1);
        EXPECT_EQ(number->maximum(), anvil::kMaxJobs);
        number->setValue(5);
        static_cast<QDialog&>(dialog).accept();
    });
    window->command(anvil::menu::Jobs);
    // Accepting the dialog changes both the engine's option and the stored profile value.
    EXPECT_EQ(window->engine().options().jobs, 5);
    EXPECT_EQ(anvil::readJobs(profile), 5);
}

} // namespace
