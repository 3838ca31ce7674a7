// The De-Tab All dialog (3050): the tab size, Start/Stop, and a progress bar while the worker
// expands the tabs of the current buffer.
#pragma once

#include "editor/app/window_kit.h"
#include "editor/core/detab.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quillet::app {

inline constexpr int kDetabDialog = 3050;
inline constexpr int kDetabStartButton = 3051;
inline constexpr int kDetabField = 3052;
inline constexpr int kDetabProgress = 3053;
// After the walk the dialog stays this long, showing the full bar, then closes.
inline constexpr int kDetabClosingDelayMs = 500;

class DetabDialog : public FormDialog {
public:
    DetabDialog(QWidget* parent, Editor& ed, std::uint32_t tabSize, const HelpShower& help);
    ~DetabDialog() override; // a walk still running is stopped and awaited
    const DetabWorker& worker() const { return worker_; }

protected:
    void keyPressEvent(QKeyEvent* event) override; // Esc stops a running walk
    void reject() override;                        // not while the walk runs

private:
    void startOrStop();
    void finished(const DetabResult& result);

    DetabWorker worker_;
    QLineEdit* field_;
    QProgressBar* progress_;
    QPushButton* start_;
    QPushButton* cancel_;
};

} // namespace quillet::app
