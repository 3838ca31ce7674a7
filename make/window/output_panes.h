// The client area: the Status and Results windows with their labels, split by level and emphasis.
#pragma once

#include "make/window/byte_text.h"
#include "make/window/split_layout.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <string_view>

class QLabel;

namespace anvil {

inline constexpr int kResultsId = 3300;
inline constexpr int kStatusId = 3301;

// A multi-line output field (word wrap, both scroll bars) that takes bytes as they come.
class OutputField : public QPlainTextEdit {
public:
    OutputField(int id, QWidget* parent);
    int id() const { return id_; }
    // Appends at the end; a view that showed the end keeps showing it.
    void appendBytes(std::string_view bytes);
    void clearField();

private:
    int id_;
    OutputDecoder decoder_;
};

class OutputPanes : public QWidget {
public:
    explicit OutputPanes(QWidget* parent);

    OutputField& results() { return *results_; }
    OutputField& status() { return *status_; }
    QLabel& resultsLabel() { return *resultsLabel_; }
    QLabel& statusLabel() { return *statusLabel_; }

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
    OutputField* status_;
    OutputField* results_;
};

} // namespace anvil
