// Test helpers for the programs' windows: one application on the offscreen platform, waiting for
// work, answering modal dialogs.
#pragma once

#include "wait.h"

#include <functional>

class QWidget;

namespace testing_support {

// Makes sure a QApplication exists (the test environment chose the offscreen platform), and
// that waitUntil (wait.h) processes its events while it waits.
void ensureApplication();

// Runs `action` on the first modal dialog that appears (from inside its event loop).
void whenModalShows(const std::function<void(QWidget&)>& action);

} // namespace testing_support
