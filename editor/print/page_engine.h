// The printer's page engine: how a text is cut into printed lines (line ends, form feeds, word
// wrap, the longest line, tab expansion), the page header with its fields, and the flow of
// lines onto pages. It draws nothing: a PageSink (the window's printer, the PDF writer, a test's
// recorder) puts each header line, rule and text line in its line slot.
#pragma once

#include "editor/core/text_encoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::print {

inline constexpr char kFormFeed = 0x0C;
// No printed line is longer than this many bytes.
inline constexpr std::size_t kLongestPrintLine = 65534;

// How a text becomes printed lines.
struct LineRules {
    bool wrap = false;        // "~Wrap text": cut lines at `width` characters
    int width = 80;           // the line width in characters (a width below 1 counts as 1)
    bool expandTabs = false;  // "Expand ~Tabs": a TAB prints as blanks to the next tab stop
    std::uint32_t tabSize = 8;
    TextEncoding encoding = TextEncoding::Utf8;
};

// One printed line: the bytes text[begin, end) without their CR LF, where the next line starts,
// and whether a form feed ended it (the next line then goes on a new page).
struct PrintLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
    bool newPage = false;
};

// Takes the line that starts at `from` (below text.size()). A LF ends it (the LF and a CR
// before it are not printed); a form feed ends it before itself and is skipped. With wrap, a
// line that would grow past the width is cut after its last character that is not a letter or
// digit (bytes of other scripts count as letters), or at the width when it has none; at least
// one character is taken, so every call moves on. Widths count display cells: with expandTabs
// a TAB counts up to the next tab stop.
PrintLine nextPrintLine(std::string_view text, std::size_t from, const LineRules& rules);

// The line as it is drawn: each TAB replaced by blanks to the next tab stop with expandTabs,
// else the bytes as they are.
std::string printedText(std::string_view line, const LineRules& rules);

// The header's field values of one print job.
struct HeaderFields {
    std::string file; // the edit buffer's full path ("" when it has no name)
    std::string date; // at the start of the job
    std::string time;
};

inline constexpr const char* kUntitled = "UNTITLED";

// The header's lines on page `page`: "$$(file)" the path, "$$(name)" the name without its
// folder, each "UNTITLED" for a buffer without a name; "$$(page)" the page number; "$$(date)"
// and "$$(time)"; "$$()" starts a new line. Anything else is printed as written.
std::vector<std::string> headerLines(std::string_view header, const HeaderFields& fields, int page);

// Where a print job's lines go. Rows are line slots counted from the top of the page, each one
// line of the printer font high.
class PageSink {
public:
    virtual ~PageSink() = default;
    // Page `page` (from 1) begins: a new sheet for every page after the first. False stops the
    // job (the sink keeps the reason).
    virtual bool beginPage(int page) = 0;
    virtual void headerLine(int row, std::string_view text) = 0;
    // The rule below the header: across the page at the bottom of slot `row`'s text.
    virtual void rule(int row) = 0;
    virtual void textLine(int row, std::string_view text) = 0;
};

struct PageLayout {
    int linesPerPage = 60; // line slots from top to bottom (at least 1 is used)
    LineRules rules;
};

// Prints `text` on pages: the header (none when `header` is empty) and its rule at the top of
// each page, then the lines until the page is full or a form feed ends a line; a new page begins
// only when there is more to print, and an empty text prints one page. A header taller than the
// page still leaves one text line per page, so every page moves on. The number of pages
// printed, or 0 when the sink stopped the job.
int printPages(std::string_view text, std::string_view header, const HeaderFields& fields,
               const PageLayout& layout, PageSink& sink);

} // namespace quillet::print
