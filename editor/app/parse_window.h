// The main window's side of the parse runner: the status indicator beside the menu bar with its
// three pictures, the alarms, and the runner's notices carried over to the GUI thread.
#pragma once

#include "editor/parse/parse_runner.h"

#include <QObject>

#include <atomic>

class QLabel;

namespace quillet::app {

class MainWindow;

// 16 x 16 pictures of the status indicator: a run in progress, a run that ended with result 0,
// one that ended with another result.
QPixmap parseIndicatorPixmap(ParseIndicator picture);

class ParseWindow : public QObject, public ParseEvents {
public:
    // Puts the indicator beside the menu bar, left of the busy indicator.
    ParseWindow(MainWindow& window, QLabel& busyIndicator);
    ~ParseWindow() override; // stops a run and waits for its thread

    ParseRunner& runner() { return runner_; }
    QLabel& indicator() { return *indicator_; }
    // The picture shown last (Running until a run ended).
    ParseIndicator picture() const { return picture_; }
    // The Tools menu opens: after a run the indicator goes.
    void toolsMenuOpening();

    // ParseEvents (the capture thread)
    void parseStarted() override;
    void parseOutput() override;
    void parseEnded(const ParseEnd& end) override;

private:
    void show(ParseIndicator picture);
    void ended(const ParseEnd& end);

    MainWindow& window_;
    QLabel* indicator_;
    ParseIndicator picture_ = ParseIndicator::Running;
    std::atomic<bool> repaintQueued_{false};
    ParseRunner runner_; // last: its thread ends before the rest goes
};

} // namespace quillet::app
