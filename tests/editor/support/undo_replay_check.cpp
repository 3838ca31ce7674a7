// Undo and redo every step with the buffer checked after each.
#include "undo_replay_check.h"

#include <gtest/gtest.h>

namespace editor_testing {

namespace {

// Counts every step, the failing one included, and stops at the first broken invariant so one
// fault does not repeat for each remaining step; EXPECT_EQ lets the test go on.
int replayAll(TestEditor& t, quillet::UndoStore& store, bool undo) {
    int steps = 0;
    while (undo ? store.undoAvailable() : store.redoAvailable()) {
        if (undo)
            store.undoLast();
        else
            store.redoNext();
        ++steps;
        std::string broken = t.broken();
        EXPECT_EQ(broken, "") << (undo ? "after undo " : "after redo ") << steps;
        if (!broken.empty()) break;
    }
    return steps;
}

} // namespace

int undoEverything(TestEditor& t, quillet::UndoStore& store) {
    return replayAll(t, store, true);
}

int redoEverything(TestEditor& t, quillet::UndoStore& store) {
    return replayAll(t, store, false);
}

} // namespace editor_testing
