// Between the profile's font records and Qt's fonts.
#include "editor/app/editor_font.h"

#include "editor/app/window_kit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace quillet::app {

QFont fontFromAttributes(const FontAttributes& attributes, const FontExtra& extra) {
    std::string face = attributes.face();
    // An empty face or the default face takes the desktop's fixed font. Any other face is looked
    // up by name. Either way it is hinted as monospace and marked fixed pitch.
    QFont font = face.empty() || face == kDefaultFace
                     ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                     : QFont(qtText(face));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (extra.outline) {
        // pointSize is in tenths of a point: 120 gives 12 pt, and 400 is clamped to 32.
        int points = std::clamp<int>(static_cast<int>(extra.pointSize / 10), kSmallestPointSize,
                                     kLargestPointSize);
        font.setPointSize(points);
    } else if (face != kDefaultFace && attributes.maxBaselineExtent > 0) {
        // The height of a line is a little more than the font's pixel size.
        font.setPixelSize(std::max(6, attributes.maxBaselineExtent * 4 / 5));
    }
    font.setBold((attributes.selection & kBoldSelection) != 0);
    return font;
}

void attributesFromFont(const QFont& font, FontAttributes& attributes, FontExtra& extra) {
    QFontMetrics metrics(font);
    QFontInfo info(font);
    // The family name is cut one byte short of kFaceNameSize.
    attributes.setFace(stdText(info.family()).substr(0, kFaceNameSize - 1));
    attributes.maxBaselineExtent = metrics.height();
    attributes.averageCharWidth = metrics.averageCharWidth();
    if (font.bold())
        attributes.selection |= kBoldSelection;
    else
        attributes.selection &= static_cast<std::uint16_t>(~kBoldSelection);
    // A chosen font is always stored as an outline font. 11 pt becomes 110, and a font with no
    // point size is stored as 10.
    extra.outline = 1;
    extra.pointSize = static_cast<std::uint32_t>(std::max(1, info.pointSize()) * 10);
}

CellMetrics cellMetricsOf(const QFont& font, int clientWidth, int clientHeight) {
    QFontMetrics metrics(font);
    CellMetrics m;
    // The width of 'M' is the cell width, at least 1, and it doubles as the average width.
    m.cellWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
    m.averageCharWidth = m.cellWidth;
    m.lineHeight = std::max(1, metrics.lineSpacing());
    m.clientWidth = clientWidth;
    m.clientHeight = clientHeight;
    return m;
}

} // namespace quillet::app
