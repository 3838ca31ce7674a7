// The Find dialog (3000) of one of the six find slots: its fields and buttons call the engine's
// find operations; it stays open beside the edit window until it is cancelled or closed.
#pragma once

#include "editor/app/window_kit.h"
#include "editor/find/find_dialog.h"

#include <functional>
#include <map>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace quillet {
struct Editor;
struct FindState;
} // namespace quillet

namespace quillet::app {

inline constexpr int kFindDialog = 3000;
// How often the dialog looks whether the highlight it found is still there.
inline constexpr int kFindPollMs = 100;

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
    void reject() override; // Esc in the dialog: as Cancel

private:
    void cancel();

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
    bool ended_ = false;
};

} // namespace quillet::app
