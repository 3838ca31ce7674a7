// quillet's start: options before any window, then the frame (hidden with -Q), the start-up work
// posted to it, and the event loop until the window has closed.
#include "editor/app/program.h"

#include "common/dialog_placement.h"
#include "common/message_boxes.h"
#include "editor/app/icons.h"
#include "editor/app/main_window.h"
#include "editor/app/window_kit.h"
#include "platform/exit_list.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>

namespace quillet::app {

namespace {

// The boxes of the command-line check: Qt boxes once the application exists, else lines on
// standard error.
class StartUi : public SilentUi {
public:
    int messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                   Icon icon) override {
        int style = boxStyle(buttons, icon);
        if (!QApplication::instance()) {
            std::fputs(common::boxLine(caption, text).c_str(), stderr);
            return common::firstButton(style);
        }
        return common::messageBox(nullptr, caption, text, style);
    }
};

bool displayAvailable() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("QT_QPA_PLATFORM");
}

} // namespace

int runQuillet(int argc, char** argv) {
    const std::vector<std::string> args = commandArguments(argc, argv);
    StartUi startUi;
    StartOptions options;
    if (!displayAvailable()) {
        // Without a display the options are still checked, so a bad one gives its code.
        if (parseStartOptions(args, options, startUi) != 0) return kBadCommandLine;
        std::fputs("quillet: there is no display\n", stderr);
        return 1;
    }
    // Qt sees no arguments of ours: "-platform" and its kin are not quillet's options.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName("quillet");
    QApplication::setWindowIcon(quillPixmap(32));
    QApplication::setQuitOnLastWindowClosed(false); // the frame may be hidden (-Q)
    if (nobodyCanSee()) {
        // No one can answer a box: it goes to standard error and takes its first button.
        common::setBoxPresenter(
            [](QWidget*, std::string_view caption, std::string_view text, int style) {
                std::fputs(common::boxLine(caption, text).c_str(), stderr);
                return common::firstButton(style);
            });
    }
    if (parseStartOptions(args, options, startUi) != 0) return kBadCommandLine;

    MainWindow window(options);
    window.closed = [] { QCoreApplication::quit(); };
    // SIGTERM, SIGINT and SIGHUP close the window as the user would.
    platform::installExitHandling();
    QSocketNotifier exitSignals(platform::exitSignalFd(), QSocketNotifier::Read);
    QObject::connect(&exitSignals, &QSocketNotifier::activated, &window, [&window] {
        while (platform::takeExitSignal() != 0) {
        }
        window.close();
    });
    if (!options.hidden) window.show();
    common::startWhenShown(window, [&window] { window.startUp(); });
    QApplication::exec();
    return 0;
}

} // namespace quillet::app
