// The small modal dialogs of the Edit, Options and Help menus: Goto Line (3100), Statistics
// (3820) and Product Information (3800).
#pragma once

#include "editor/app/window_kit.h"
#include "editor/files/statistics.h"

#include <vector>

class QWidget;

namespace quillet {
struct Dispatcher;
}

namespace quillet::app {

inline constexpr int kGotoLineField = 3102;
inline constexpr int kProductTextField = 3804;
inline constexpr int kProductPictureField = 3805;

// The program's version string (the Statistics dialog and Product Information show it).
const char* programVersion();

// Goto Line: the field shows the text entered last; "~Ok" goes there or, for text that is no
// position, beeps and stays. True when the cursor moved.
bool runGotoLineDialog(QWidget* parent, Dispatcher& d, const HelpShower& help);
// Statistics: every field of the engine's figures, by id.
void runStatisticsDialog(QWidget* parent, const std::vector<StatisticsField>& fields,
                         const HelpShower& help);
void runProductInformation(QWidget* parent, const HelpShower& help);

} // namespace quillet::app
