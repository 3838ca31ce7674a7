// anvil's window program: the same start as `anvil` (87 for a bad command line, 2 without a
// current folder), then the main window.
#include "make/window/program.h"

#include "common/dialog_placement.h"
#include "make/front/batch_front.h"
#include "make/front/start.h"
#include "make/window/icons.h"
#include "make/window/main_window.h"

#include "platform/exit_list.h"
#include "platform/profile.h"

#include <QApplication>
#include <QSocketNotifier>

namespace anvil {

namespace {

int runWindow(const CommandLine& line, const std::string& runPath, char* program,
              const std::string& libraryFolder) {
    // Qt sees no arguments of ours: "-platform" and its kin are not anvil's options.
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName("anvil");
    QApplication::setWindowIcon(anvilPixmap(32));

    platform::installExitHandling();
    platform::Profile profile(platform::Profile::userProfilePath());
    MainWindow window(line, runPath, profile, {}, pluginFolders(libraryFolder));
    // The program ends when its window has closed, whatever else is open then.
    window.whenClosed([] { QCoreApplication::exit(0); });
    // SIGTERM, SIGINT and SIGHUP close the window as the user would (a running job is stopped),
    // with every dialog and the plug-in's windows.
    QSocketNotifier exitSignals(platform::exitSignalFd(), QSocketNotifier::Read);
    QObject::connect(&exitSignals, &QSocketNotifier::activated, [&window] {
        while (platform::takeExitSignal() != 0) {
        }
        window.closeForExitSignal();
    });
    window.show();
    common::startWhenShown(window, [&window] { window.start(); });
    QApplication::exec();
    return window.exitCode();
}

} // namespace

int runWindowProgram(int argc, char** argv, const char* libraryFolder) {
    int exitCode = 0;
    std::optional<ProgramStart> start = startProgram(argc, argv, exitCode);
    if (!start) return exitCode;
    // Started by hand with -B it works as `anvil -B` does.
    if (start->line.batch) return runBatch(start->line, start->runPath, libraryFolder);
    if (!displayAvailable()) return 1;
    return runWindow(start->line, start->runPath, argv[0], libraryFolder);
}

} // namespace anvil
