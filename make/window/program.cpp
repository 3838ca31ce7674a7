// anvil's start: a bad command line ends with 87 before anything is shown, a current folder
// that cannot be read with 2; then the window, or batch mode with -B.
#include "make/window/program.h"

#include "make/window/batch_front.h"
#include "make/window/command_line.h"
#include "make/window/icons.h"
#include "make/window/main_window.h"

#include "platform/exit_list.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace anvil {

namespace {

int runWindow(const CommandLine& line, const std::string& runPath, char* program) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM")) {
        std::fputs("anvil: there is no display; use -B to work without a window\n", stderr);
        return 1;
    }
    // Qt sees no arguments of ours: "-platform" and its kin are not anvil's options.
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName("anvil");
    QApplication::setWindowIcon(anvilPixmap(32));

    // SIGTERM, SIGINT and SIGHUP close the window as the user would (a running job is stopped).
    platform::installExitHandling();
    QSocketNotifier exitSignals(platform::exitSignalFd(), QSocketNotifier::Read);
    QObject::connect(&exitSignals, &QSocketNotifier::activated, [] {
        while (platform::takeExitSignal() != 0) {
        }
        QApplication::closeAllWindows();
    });

    platform::Profile profile(platform::Profile::userProfilePath());
    MainWindow window(line, runPath, profile);
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.start(); });
    QApplication::exec();
    return window.exitCode();
}

} // namespace

int runAnvil(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.line) {
        std::fprintf(stderr, "anvil: %s\n", parsed.error.c_str());
        return kExitBadCommandLine;
    }
    const CommandLine& line = *parsed.line;
    if (line.batch && line.makeFile.empty()) {
        std::fputs("anvil: -B needs a make file\n", stderr);
        return kExitBadCommandLine;
    }
    const std::string cwd = platform::currentFolder();
    if (cwd.empty()) {
        std::fprintf(stderr, "anvil: cannot read the current folder: %s\n", std::strerror(errno));
        return kExitNoProject;
    }
    return line.batch ? runBatch(line, cwd) : runWindow(line, cwd, argv[0]);
}

} // namespace anvil
