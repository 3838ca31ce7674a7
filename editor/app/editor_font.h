// The edit window's font as the profile keeps it (font attributes and extras) and as Qt draws it,
// and the cell metrics the display model works with.
#pragma once

#include "editor/dispatch/display_model.h"
#include "editor/settings/settings_records.h"

#include <QFont>

namespace quillet::app {

// The bold bit of the font attributes' selection word.
inline constexpr std::uint16_t kBoldSelection = 0x0020;
inline constexpr int kSmallestPointSize = 4;
inline constexpr int kLargestPointSize = 32;

// The font the attributes describe: "System Monospaced" is the desktop's fixed font; an outline
// font is drawn at its point size, any other at the height the attributes give.
QFont fontFromAttributes(const FontAttributes& attributes, const FontExtra& extra);
// The attributes and extras of a chosen font (face, height, average width, bold, size).
void attributesFromFont(const QFont& font, FontAttributes& attributes, FontExtra& extra);

// The metrics of a font: the cell is the advance of its characters (all alike in a fixed font),
// the line height its line spacing.
CellMetrics cellMetricsOf(const QFont& font, int clientWidth, int clientHeight);

} // namespace quillet::app
