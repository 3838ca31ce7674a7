// The Find dialog (3000) of one of the six find slots: its fields and buttons call the engine's
// find operations; it stays open beside the edit window until it is cancelled or closed.
#pragma once

#include "editor/app/window_kit.h"
#include "editor/find/find_dialog.h"

#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quillet {
struct Editor;
struct FindState;
class ChangeAllRun;
} // namespace quillet

namespace quillet::app {

inline constexpr int kFindDialog = 3000;
// How often the dialog looks whether the highlight it found is still there.
inline constexpr int kFindPollMs = 100;
// How long a slice of a Change all runs before the events are let in.
inline constexpr int kChangeAllSliceMs = 40;

class FindWindow : public QDialog, public FindDialogView {
public:
    // The slot has been begun (beginFindDialog); `repaint` repaints the edit window.
    FindWindow(QWidget* parent, FindState& state, Editor& ed, int slot,
               std::function<void()> repaint, const HelpShower& help);
    ~FindWindow() override;

    int slot() const { return slot_; }
    // The refresh when the slot is opened again: controls from the record, then shown on top.
    void refreshAndActivate();
    // Ends the slot without putting its search into a history (Esc in the edit window, shut-down).
    void closeQuietly();
    FindDialogFields fields() const;
    QPushButton* button(int id) const;
    // A Change all is running in slices; its progress bar (shown once a run outlasts a slice).
    bool changing() const { return run_ != nullptr; }
    QProgressBar* progressBar() const { return progress_; }
    // Tests take shorter slices: at most `steps` changes, or as many as fit in `ms`, a slice.
    void setChangeSlice(int ms, int steps) {
        sliceMs_ = ms;
        sliceSteps_ = steps;
    }

    // FindDialogView
    void setTitle(const std::string& title) override;
    void enableButton(int id, bool enabled) override;
    void setCheckBox(int id, bool checked) override;
    void setFieldText(int id, const std::string& text, bool selectAll) override;
    int messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                   Icon icon) override;
    void repaintEditWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc in the dialog: stops a running Change all, else as Cancel

private:
    void cancel();
    void startChangeAll();
    void continueChangeAll();
    void endChangeAll();

    FindState& state_;
    Editor& ed_;
    int slot_;
    std::function<void()> repaint_;
    QLineEdit* find_;
    QLineEdit* change_;
    QCheckBox* caseSensitive_;
    QCheckBox* backwards_;
    std::map<int, QPushButton*> buttons_;
    QTimer* poll_;
    QProgressBar* progress_;
    std::unique_ptr<ChangeAllRun> run_;
    std::map<int, bool> enabledBefore_;
    int sliceMs_ = kChangeAllSliceMs;
    int sliceSteps_ = 64;
    bool ended_ = false;
};

} // namespace quillet::app
