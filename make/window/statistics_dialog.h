// The statistics dialog: the work areas' sizes, the files, the run options and the state.
#pragma once

#include "make/make_engine.h"

#include <QDialog>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QTimer;

namespace anvil {

inline constexpr int kStatisticsDialogId = 3400;

struct StatisticsSnapshot {
    std::vector<AreaStats> areas; // MakeBuffer, WorkArea, StringBuffer, ShareBuffer
    std::string makeFile;
    std::string includeFile;
    std::string runOptions; // "Run: ..."
    std::string state;      // "Ready", "Wait...", "Busy getvars", ...
    bool pluginLinked = false;
    std::array<std::string, 3> pluginTexts; // the plug-in's own three fields
};

// "Busy getvars" ... by the pass running, else "Wait..." while busy, else "Ready".
std::string stateText(int pass, bool busy);
// "%#.8x", as the areas' figures are shown.
std::string areaFigure(std::size_t value);

// Modeless; refreshed at once and then every 200 ms from `source`.
class StatisticsDialog : public QDialog {
public:
    StatisticsDialog(std::function<StatisticsSnapshot()> source, std::function<void()> help,
                     QWidget* parent);
    void refresh();
    // The text of a field by its id (3402-3417, 3804).
    QString field(int id) const;
    // The caption shown before a field (empty for the fields that have none).
    QString caption(int id) const;

private:
    QLabel* add(int id);

    std::function<StatisticsSnapshot()> source_;
    std::map<int, QLabel*> fields_;
    std::map<int, QLabel*> captions_;
    QTimer* timer_;
};

} // namespace anvil
