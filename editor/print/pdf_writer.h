// A small PDF writer for printed text without a window library: pages of lines in the standard
// fixed-pitch font Courier (one of the fonts every PDF reader has, so nothing is embedded) and
// straight rules. Text is given in the font's WinAnsi bytes (toWinAnsi).
#pragma once

#include "editor/core/text_encoding.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::print {

// Courier's advance and its ascent above the baseline, in parts of the font size.
inline constexpr double kCourierAdvance = 0.6;
inline constexpr double kCourierAscent = 0.629;
inline constexpr double kCourierDescent = 0.157;

// A text of the buffer's encoding in WinAnsi bytes (code page 1252, Courier's encoding in PDF):
// characters the code page lacks become '?', control characters blanks.
std::string toWinAnsi(std::string_view text, TextEncoding encoding);

class PdfDocument {
public:
    // Sizes in points (1/72 inch); every page has this size and the text this font size.
    PdfDocument(double pageWidth, double pageHeight, double fontSize);

    void newPage();
    // Text with its baseline `baseline` points below the top edge and starting `x` points from
    // the left edge (on the current page; the first call makes one when there is none).
    void text(double x, double baseline, std::string_view winAnsi);
    // A horizontal rule `y` points below the top edge.
    void rule(double x1, double x2, double y);

    int pages() const { return static_cast<int>(pages_.size()); }
    // The whole file, with `title` as the document's title.
    std::string finish(std::string_view title) const;

private:
    std::string& page();

    double width_;
    double height_;
    double fontSize_;
    std::vector<std::string> pages_; // each page's content stream
};

} // namespace quillet::print
