// The client area: the Status and Results windows with their labels, split by level and emphasis.
#pragma once

#include "make/window/byte_text.h"
#include "make/window/split_layout.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace anvil {

inline constexpr int kResultsId = 3300;
inline constexpr int kStatusId = 3301;

// A multi-line output field (word wrap, both scroll bars) that takes bytes as they come.
class OutputField : public QPlainTextEdit {
public:
    OutputField(int id, QWidget* parent);
    int id() const { return id_; }
    // Appends at the end and keeps the end in view, unless the user has scrolled away from it
    // (and not back) since the field was cleared.
    void appendBytes(std::string_view bytes);
    void clearField();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void showEnd();
    // After the user's own scrolling: following while the view shows the end.
    void userScrolled();

    int id_;
    OutputDecoder decoder_;
    bool follow_ = true;
};

class OutputPanes : public QWidget {
public:
    explicit OutputPanes(QWidget* parent);

    OutputField& results() { return *results_; }
    OutputField& status() { return *status_; }
    QLabel& resultsLabel() { return *resultsLabel_; }
    QLabel& statusLabel() { return *statusLabel_; }
    // The line beside the Status label that names the jobs running now ("Running: a.o, b.o",
    // each target by its file name; the full names in its tool tip); hidden when none runs.
    QLabel& runningLine() { return *running_; }
    void setRunning(const std::vector<std::string>& targets);

    SplitLayout& split() { return split_; }
    // Applies the split: label texts and the windows' places.
    void relayout();
    int labelHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SplitLayout split_;
    QLabel* statusLabel_;
    QLabel* resultsLabel_;
    QLabel* running_;
    QString runningText_; // the whole line; the label shows what fits
    OutputField* status_;
    OutputField* results_;
};

} // namespace anvil
