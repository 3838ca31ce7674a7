// The font dialog over the settings' screen font.
#include "editor/app/font_dialog.h"

#include "common/dialog_placement.h"

#include "editor/app/editor_font.h"
#include "editor/app/help_panels.h"
#include "editor/settings/settings_profile.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet::app {

// The fixed-pitch families are sorted by byte value, so capitals come before lower case; row i of
// the list is families_[i], which showFont and chosenFont rely on.
std::vector<std::string> fixedPitchFamilies() {
    std::vector<std::string> out;
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family)) out.push_back(stdText(family));
    std::sort(out.begin(), out.end());
    return out;
}

// For example, index 3 and family "Mono" give "@3: Mono".
std::string fontListItem(int index, const std::string& family) {
    return "@" + std::to_string(index) + ": " + family;
}

// The three saved values are what the finished handler puts back when the dialog ends without Ok.
FontDialog::FontDialog(QWidget* parent, Settings& settings, std::function<void()> fontChanged,
                       const HelpShower& help)
    : QDialog(parent), settings_(settings), fontChanged_(std::move(fontChanged)),
      savedFont_(settings.screenFont), savedExtra_(settings.screenFontExtra),
      savedTitle_(settings.screenFontTitle), families_(fixedPitchFamilies()),
      list_(new QListWidget(this)), metrics_(new QLabel(this)), kind_(new QLabel(this)),
      points_(new QLabel(this)), name_(new QLineEdit(this)), size_(new QSpinBox(this)) {
    prepareDialog(*this, kFontDialog, "Select Monospaced Font");
    list_->setObjectName(QString::number(kFontList));
    for (std::size_t i = 0; i < families_.size(); ++i)
        list_->addItem(qtText(fontListItem(static_cast<int>(i), families_[i])));
    metrics_->setObjectName(QString::number(kFontMetricsField));
    kind_->setObjectName(QString::number(kFontKindField));
    points_->setObjectName(QString::number(kFontPointsField));
    name_->setObjectName(QString::number(kFontNameField));
    size_->setObjectName(QString::number(kFontSizeSpin));
    size_->setRange(kSmallestPointSize, kLargestPointSize);
    // The Name field shows the whole name of every family in the list.
    const QFontMetrics nameMetrics(name_->font());
    int widestName = 0;
    for (const std::string& family : families_)
        widestName = std::max(widestName, nameMetrics.horizontalAdvance(qtText(family)));
    // Three average character widths are added as a margin beside the widest family name.
    name_->setMinimumWidth(widestName + 3 * nameMetrics.averageCharWidth());
    auto* colour = new QLabel(this);
    colour->setObjectName(QString::number(kFontColourField));
    colour->setAutoFillBackground(true);
    colour->setMinimumSize(40, 16);
    QPalette swatch = colour->palette();
    // Only the low 24 bits are taken as red, green and blue; QColor::fromRgb sets the alpha to
    // opaque.
    swatch.setColor(QPalette::Window, QColor::fromRgb(settings.colors.background.rgb & 0xFFFFFF));
    colour->setPalette(swatch);

    auto* details = new QFormLayout;
    details->addRow("Name:", name_);
    details->addRow("Cell:", metrics_);
    details->addRow("Kind:", kind_);
    details->addRow("Size:", points_);
    details->addRow("Points:", size_);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(details);
    bold_ = addCheckBox(this, *right, "~bold", kFontBoldBox);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel("Colour:", this));
    colourRow->addWidget(colour);
    right->addLayout(colourRow);
    right->addStretch();
    top->addLayout(right);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    QPushButton* ok = addButton(this, *row, "~Ok", mb::IdOk);
    QPushButton* applyButton = addButton(this, *row, "~Apply", kFontApplyButton);
    QPushButton* cancel = addButton(this, *row, "~Cancel", mb::IdCancel);
    addHelpButton(this, *row, help, kFontHelp);
    row->addStretch();
    layout->addLayout(row);

    // A change of row, size or bold only updates the shown details; settings change only through
    // Apply or Ok.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int r) { showFont(r); });
    connect(size_, &QSpinBox::valueChanged, this, [this] { showFont(list_->currentRow()); });
    connect(bold_, &QCheckBox::toggled, this, [this] { showFont(list_->currentRow()); });
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        apply();
        // The title is cut to kTitleFieldSize - 1 bytes.
        settings_.screenFontTitle = stdText(name_->text()).substr(0, kTitleFieldSize - 1);
        settings_.changed = true;
        // The saved values become the new font, so the finished handler, which runs after close(),
        // writes back this font instead of the old one.
        savedFont_ = settings_.screenFont;
        savedExtra_ = settings_.screenFontExtra;
        savedTitle_ = settings_.screenFontTitle;
        close();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    // finished comes for every way the dialog ends, Ok included; after Ok the restore changes
    // nothing but calls fontChanged_ once more.
    connect(this, &QDialog::finished, this, [this] {
        // Closing without Ok goes back to the font the dialog found.
        settings_.screenFont = savedFont_;
        settings_.screenFontExtra = savedExtra_;
        settings_.screenFontTitle = savedTitle_;
        if (fontChanged_) fontChanged_();
    });

    // The family is taken from QFontInfo, which is the family actually resolved; if that one is
    // not in the list, no row is selected and the details stay empty.
    QFont current = fontFromAttributes(settings.screenFont, settings.screenFontExtra);
    std::string family = stdText(QFontInfo(current).family());
    auto it = std::find(families_.begin(), families_.end(), family);
    // Size and bold are set before the row, so the showFont triggered by selecting the row already
    // uses them; before that, showFont sees row -1 and returns.
    size_->setValue(
        std::clamp(QFontInfo(current).pointSize(), kSmallestPointSize, kLargestPointSize));
    bold_->setChecked(current.bold());
    if (it != families_.end()) list_->setCurrentRow(static_cast<int>(it - families_.begin()));
    adjustSize();
    common::centreOnScreen(*this);
}

void FontDialog::showFont(int row) {
    // Row -1, meaning no selection, leaves the details as they are.
    if (row < 0 || row >= static_cast<int>(families_.size())) return;
    const QString family = qtText(families_[row]);
    name_->setText(family);
    const bool outline = QFontDatabase::isScalable(family);
    // The size spin is disabled for bitmap fonts, and the Size label shows the point size
    // QFontInfo reports for the chosen font, which may differ from the spin value.
    size_->setEnabled(outline);
    QFontMetrics m(chosenFont());
    metrics_->setText(QString("%1 x %2").arg(m.height()).arg(m.averageCharWidth()));
    kind_->setText(outline ? "Outline" : "Bitmap");
    points_->setText(QString("%1 Point").arg(QFontInfo(chosenFont()).pointSize()));
}

QFont FontDialog::chosenFont() const {
    int row = list_->currentRow();
    // With no row selected, the settings' current font is used, still given the spin's size and
    // the bold box.
    QFont font = row >= 0 && row < static_cast<int>(families_.size())
                     ? QFont(qtText(families_[row]))
                     : fontFromAttributes(settings_.screenFont, settings_.screenFontExtra);
    font.setPointSize(size_->value());
    font.setBold(bold_->isChecked());
    return font;
}

void FontDialog::apply() {
    // Apply writes the font straight into the settings but does not set changed; only Ok sets it,
    // and any other end of the dialog puts back the saved font.
    attributesFromFont(chosenFont(), settings_.screenFont, settings_.screenFontExtra);
    if (fontChanged_) fontChanged_();
}

} // namespace quillet::app
