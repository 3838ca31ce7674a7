// The Undo List dialog (3210): every undo step, the current one on red, and buttons that undo
// back to or redo up to the chosen step.
#pragma once

#include "editor/app/window_kit.h"

#include <QColor>
#include <QPalette>

#include <functional>
#include <memory>

class QListWidget;
class QPushButton;

namespace quillet {
class UndoRun;
class UndoStore;
} // namespace quillet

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
    // `escape` stops a run of steps (held down, or pressed since the run began); `changed`
    // repaints the edit window as the buttons take their steps.
    UndoListDialog(QWidget* parent, UndoStore& undo, const EscapeKey& escape,
                   std::function<void()> changed, const HelpShower& help);
    ~UndoListDialog() override;
    // Fills the list from the store (unless a button's run is going on: it refills at its end).
    void refill();
    QListWidget& list() { return *list_; }
    int currentIndex() const { return current_; }
    // Whether a button's steps are still being taken.
    bool running() const { return run_ != nullptr; }
    // How long the steps go on before the window looks at its events again.
    void setStepSlice(int milliseconds) { sliceMs_ = milliseconds; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void step(bool undo);
    // Takes steps for one slice, then lets the events (Esc among them) in before the next.
    void continueRun();
    void endRun();

    UndoStore& undo_;
    const EscapeKey& escape_;
    std::function<void()> changed_;
    std::unique_ptr<UndoRun> run_;
    unsigned escapePressesAtStart_ = 0;
    int sliceMs_ = 20;
    QListWidget* list_;
    QPushButton* undoButton_;
    QPushButton* redoButton_;
    int current_ = 0;
    bool stepping_ = false;
};

} // namespace quillet::app
