// The font dialog (3400, "Select Monospaced Font"): the fixed-pitch fonts, their size and
// weight; Apply shows a choice at once, Ok keeps it, Cancel goes back to the font of the start.
#pragma once

#include "editor/app/window_kit.h"
#include "editor/settings/settings_records.h"

#include <QFont>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace quillet {
struct Settings;
}

namespace quillet::app {

inline constexpr int kFontDialog = 3400;
inline constexpr int kFontList = 3401;
inline constexpr int kFontMetricsField = 3402;
inline constexpr int kFontKindField = 3403;
inline constexpr int kFontPointsField = 3404;
inline constexpr int kFontNameField = 3407;
inline constexpr int kFontColourField = 3409;
inline constexpr int kFontSizeSpin = 3410;
inline constexpr int kFontBoldBox = 3411;
inline constexpr int kFontApplyButton = 3412;

// The families whose fonts are of fixed pitch, sorted.
std::vector<std::string> fixedPitchFamilies();
// A list item: "@<index>: <face name>".
std::string fontListItem(int index, const std::string& family);

class FontDialog : public QDialog {
public:
    // `fontChanged` makes the edit window draw in the settings' screen font again.
    FontDialog(QWidget* parent, Settings& settings, std::function<void()> fontChanged,
               const HelpShower& help);
    QListWidget& list() { return *list_; }

private:
    void showFont(int row);
    QFont chosenFont() const;
    void apply();

    Settings& settings_;
    std::function<void()> fontChanged_;
    FontAttributes savedFont_;
    FontExtra savedExtra_;
    std::string savedTitle_;
    std::vector<std::string> families_;
    QListWidget* list_;
    QLabel* metrics_;
    QLabel* kind_;
    QLabel* points_;
    QLineEdit* name_;
    QSpinBox* size_;
    QCheckBox* bold_;
};

} // namespace quillet::app
