// A small PDF writer for printed text without a window library: pages of lines in the standard
// fixed-pitch font Courier (one of the fonts every PDF reader has, so nothing is embedded) and
// straight rules. Text is given in the font's WinAnsi bytes (toWinAnsi).
#pragma once

#include "editor/core/text_encoding.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

// A PDF written as it is made: each page goes out once the next one begins, so a document of
// any length needs the memory of one page and two numbers a page. Objects: 1 catalog, 2 page
// tree, 3 font, 4 information (all written at the end), then a page and its content stream for
// each page, in page order.
class PdfDocument {
public:
    // Takes the file's bytes in order; false when they could not be written (the document then
    // writes nothing more).
    using Output = std::function<bool(std::string_view bytes)>;

    // Sizes in points (1/72 inch); every page has this size and the text this font size.
    PdfDocument(double pageWidth, double pageHeight, double fontSize, Output output);

    void newPage();
    // Text with its baseline `baseline` points below the top edge and starting `x` points from
    // the left edge (on the current page; the first call makes one when there is none).
    void text(double x, double baseline, std::string_view winAnsi);
    // A horizontal rule `y` points below the top edge.
    void rule(double x1, double x2, double y);

    int pages() const { return pages_; }
    // Whether a write has failed.
    bool failed() const { return failed_; }
    // Writes the last page (an empty one when there was none), the page tree, the font, the
    // information with `title` as the document's title, and the cross-reference table. False
    // when a write failed.
    bool finish(std::string_view title);

private:
    void write(std::string_view bytes);
    void endPage();
    void objectAt(int number);

    double width_;
    double height_;
    double fontSize_;
    Output output_;
    bool failed_ = false;
    std::uint64_t written_ = 0;
    int pages_ = 0;
    bool pageOpen_ = false;
    std::string content_;                // the current page's content stream
    std::vector<std::uint64_t> offsets_; // each object's place in the file, by number - 1
};

} // namespace quillet::print
