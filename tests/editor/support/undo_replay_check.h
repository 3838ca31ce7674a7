// For editor tests with an undo store: undo or redo every step, checking the buffer after each.
#pragma once

#include "test_editor.h"

#include "editor/undo/undo_store.h"

namespace editor_testing {

// Undoes until nothing is left to undo; returns the steps taken. Each step must leave the
// buffer's invariants whole (a failure is reported with the step's number).
int undoEverything(TestEditor& t, quillet::UndoStore& store);
// Redoes until nothing is left to redo, checking the same way.
int redoEverything(TestEditor& t, quillet::UndoStore& store);

} // namespace editor_testing
