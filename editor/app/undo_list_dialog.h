// The Undo List dialog (3210): every undo step, the current one on red, and buttons that undo
// back to or redo up to the chosen step.
#pragma once

#include "editor/app/window_kit.h"

#include <QColor>
#include <QPalette>

#include <atomic>
#include <functional>

class QListWidget;
class QPushButton;

namespace quillet {
class UndoStore;
}

namespace quillet::app {

inline constexpr int kUndoListDialog = 3210;
inline constexpr int kUndoListBox = 3211;
inline constexpr int kUndoButton = 3213;
inline constexpr int kRedoButton = 3214;

// The colours an item is drawn in: a selected item on the field background, the item at the
// current index (when not selected) on red, the others on the entry-field colour.
struct UndoItemColours {
    QColor background;
    QColor text;
};
UndoItemColours undoItemColours(const QPalette& palette, bool selected, bool current);

class UndoListDialog : public QDialog {
public:
    // `escapeHeld` tells whether Esc is down (a long run stops); `changed` repaints the edit
    // window after the buttons did their steps.
    UndoListDialog(QWidget* parent, UndoStore& undo, const std::atomic<bool>& escapeHeld,
                   std::function<void()> changed, const HelpShower& help);
    // Fills the list from the store (unless a button is being handled: it refills at its end).
    void refill();
    QListWidget& list() { return *list_; }
    int currentIndex() const { return current_; }

private:
    void step(bool undo);

    UndoStore& undo_;
    const std::atomic<bool>& escapeHeld_;
    std::function<void()> changed_;
    QListWidget* list_;
    QPushButton* undoButton_;
    QPushButton* redoButton_;
    int current_ = 0;
    bool stepping_ = false;
};

} // namespace quillet::app
