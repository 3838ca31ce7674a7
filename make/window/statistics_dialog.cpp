// The statistics dialog, renewed every 200 ms while it is open.
#include "make/window/statistics_dialog.h"

#include "common/qt_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace anvil {

// Each of the four pass constants has its own "Busy ..." text; any other pass value falls to the
// busy flag, so it reads "Wait..." while busy and "Ready" otherwise.
std::string stateText(int pass, bool busy) {
    switch (pass) {
    case kGetvars:
        return "Busy getvars";
    case kMakemake:
        return "Busy makemake";
    case kGetfiles:
        return "Busy getfiles";
    case kGetdeps:
        return "Busy getdeps";
    default:
        return busy ? "Wait..." : "Ready";
    }
}

std::string areaFigure(std::size_t value) {
    char buffer[32];
    // "%#.8zx" prints at least eight hexadecimal digits, with "0x" before any nonzero value: 4096
    // becomes "0x00001000" and 0 becomes "00000000". Thirty-two bytes hold the longest 64-bit
    // figure.
    std::snprintf(buffer, sizeof buffer, "%#.8zx", value);
    return buffer;
}

StatisticsDialog::StatisticsDialog(std::function<StatisticsSnapshot()> source,
                                   std::function<void()> help, QWidget* parent)
    : QDialog(parent), source_(std::move(source)), timer_(new QTimer(this)) {
    setObjectName(QString::number(kStatisticsDialogId));
    setWindowTitle("Anvil Statistics");
    auto* grid = new QGridLayout;
    const char* labels[] = {"MakeBuffer", "WorkArea", "StringBuffer", "ShareBuffer"};
    // Area row i has its size field at 3402 + 2 i and its committed field at 3403 + 2 i, so row 1
    // gets 3404 and 3405. refresh uses the same arithmetic to fill them from areas[1].
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(labels[i], this), i, 0);
        grid->addWidget(new QLabel("Size =", this), i, 1);
        grid->addWidget(add(3402 + 2 * i), i, 2);
        grid->addWidget(new QLabel("Alloc =", this), i, 3);
        grid->addWidget(add(3403 + 2 * i), i, 4);
    }
    // The file and plug-in rows carry a caption; the others say what they are themselves.
    const std::pair<int, const char*> rows[] = {
        {3416, "Make file"}, {3417, "Include file"}, {3415, nullptr}, {3414, nullptr},
        {3804, nullptr},     {3410, "Plug-in"},      {3411, nullptr}, {3412, nullptr},
        {3413, nullptr},
    };
    // These rows start below the four area rows. A captioned row puts its field across columns 1
    // to 4, and a row without a caption spans all five columns.
    int row = 4;
    for (const auto& [id, caption] : rows) {
        if (caption) {
            auto* label = new QLabel(caption, this);
            // Only captioned ids go into captions_, so caption() returns an empty text for every
            // other id.
            captions_[id] = label;
            grid->addWidget(label, row, 0);
            grid->addWidget(add(id), row++, 1, 1, 4);
        } else {
            grid->addWidget(add(id), row++, 0, 1, 5);
        }
    }

    auto* ok = new QPushButton("Ok", this);
    auto* helpButton = new QPushButton("Help", this);
    helpButton->setObjectName("3401");
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    // The lambda holds its own copy of the help callback, so the caller's function object need not
    // outlive the dialog.
    connect(helpButton, &QPushButton::clicked, this, [help] { help(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The timer is a child of the dialog, so it stops and is deleted with it.
    connect(timer_, &QTimer::timeout, this, &StatisticsDialog::refresh);
    timer_->start(200);
    // Fills the fields at once rather than leaving them blank for the first 200 ms.
    refresh();
}

// Every field is created through add, so fields_ holds each id that refresh writes. The text is
// selectable so the user can copy a figure.
QLabel* StatisticsDialog::add(int id) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(id));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fields_[id] = label;
    return label;
}

// An id without a caption gives an empty QString, not an error.
QString StatisticsDialog::caption(int id) const {
    auto it = captions_.find(id);
    return it == captions_.end() ? QString() : it->second->text();
}

QString StatisticsDialog::field(int id) const {
    auto it = fields_.find(id);
    return it == fields_.end() ? QString() : it->second->text();
}

// Each refresh pulls a whole new snapshot from the source and overwrites every field.
void StatisticsDialog::refresh() {
    StatisticsSnapshot s = source_();
    auto set = [&](int id, const std::string& text) { fields_[id]->setText(common::qtText(text)); };
    // Areas past the fourth are ignored. With fewer than four, the rows left over keep whatever
    // text they had before.
    for (std::size_t i = 0; i < s.areas.size() && i < 4; ++i) {
        set(3402 + 2 * static_cast<int>(i), areaFigure(s.areas[i].size));
        set(3403 + 2 * static_cast<int>(i), areaFigure(s.areas[i].committed));
    }
    set(3416, s.makeFile);
    set(3417, s.includeFile);
    set(3415, s.runOptions);
    set(3414, s.state);
    set(3804, std::string("Version:_") + ANVIL_VERSION);
    set(3410, s.pluginLinked ? "KEDGE Linked" : "");
    // The three plug-in texts go to ids 3411, 3412 and 3413, in order.
    for (int i = 0; i < 3; ++i)
        set(3411 + i, s.pluginTexts[static_cast<std::size_t>(i)]);
}

} // namespace anvil
