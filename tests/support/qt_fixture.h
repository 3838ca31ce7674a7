// Test helpers for the programs' windows: one application on the offscreen platform, waiting for
// work, answering modal dialogs.
#pragma once

#include <functional>

class QWidget;

namespace testing_support {

// Makes sure a QApplication exists (the test environment chose the offscreen platform).
void ensureApplication();

// Processes events until `done` answers true or `milliseconds` have passed; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 10000);

// Runs `action` on the first modal dialog that appears (from inside its event loop).
void whenModalShows(const std::function<void(QWidget&)>& action);

} // namespace testing_support
