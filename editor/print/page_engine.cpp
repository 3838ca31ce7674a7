// The page engine: printed lines, tab expansion, header fields and the flow onto pages.
#include "editor/print/page_engine.h"

#include "editor/files/file_session.h"

#include <algorithm>

namespace quillet::print {

namespace {

// Letters and digits hold a word together; bytes of other scripts (UTF-8 sequences, code page
// 850's letters) count as letters, so a wrap never splits their words or their characters.
bool holdsWordTogether(unsigned char c) {
    // Bytes from 0x80 up count as letters whatever the encoding, so a break point is only ever
    // recorded after a byte below 0x80 and never inside a multi-byte character.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

std::uint32_t tabSizeOf(const LineRules& rules) {
    // A tab size of 0 is taken as 1, which keeps the modulo in cellsAt from dividing by zero.
    return std::max<std::uint32_t>(rules.tabSize, 1);
}

// Cells a character takes at column `col`.
std::uint32_t cellsAt(unsigned char c, std::uint32_t col, const LineRules& rules) {
    // A TAB fills the cells up to the next multiple of the tab size: with size 8 it takes 5 cells
    // at column 3 and a full 8 at column 8. Without expandTabs it takes one cell like any other
    // character.
    if (c == '\t' && rules.expandTabs) return tabSizeOf(rules) - col % tabSizeOf(rules);
    return 1;
}

} // namespace

PrintLine nextPrintLine(std::string_view text, std::size_t from, const LineRules& rules) {
    // A width below 1 counts as 1, so a wrapped line still holds one character.
    const std::uint32_t width = static_cast<std::uint32_t>(std::max(rules.width, 1));
    const std::size_t size = text.size();
    std::size_t p = from;
    std::uint32_t col = 0;
    // The separator stays at the end of the cut line, and the next line starts with the word after
    // it.
    std::size_t breakAfter = std::string_view::npos; // just after the last non-word character
    while (p < size) {
        const auto c = static_cast<unsigned char>(text[p]);
        if (c == '\n') {
            std::size_t end = p;
            // Only a CR right before the LF is dropped from the printed bytes; for an empty line
            // the end stays at from.
            if (end > from && text[end - 1] == '\r') --end;
            return {from, end, p + 1, false};
        }
        if (c == static_cast<unsigned char>(kFormFeed)) return {from, p, p + 1, true};
        // The CR of a CR LF pair takes no cell: the LF ends the line next.
        if (c == '\r' && p + 1 < size && text[p + 1] == '\n') {
            ++p;
            continue;
        }
        const unsigned length = characterLengthAt(rules.encoding, text.data(), p, size);
        // At the byte limit the line is cut before the character that would pass it, and next
        // equals end, so the following call resumes at that character.
        if (p - from + length > kLongestPrintLine) break;
        const std::uint32_t cells = cellsAt(c, col, rules);
        // col > 0 lets the first character through even when it alone is wider than the width, so
        // every call moves on. Example with width 10 on "hello world": the space at offset 5 sets
        // breakAfter to 6, and "d" at offset 10 would need 11 cells, so the line is "hello " and
        // the next one starts at 6.
        if (rules.wrap && col > 0 && col + cells > width) {
            const std::size_t cut = breakAfter != std::string_view::npos ? breakAfter : p;
            return {from, cut, cut, false};
        }
        col += cells;
        p += length;
        if (!holdsWordTogether(c)) breakAfter = p;
    }
    // The text ran out without a LF: the line ends at the end of the text, and next equals
    // text.size().
    return {from, p, p, false};
}

std::string printedText(std::string_view line, const LineRules& rules) {
    // Without expansion, or with no TAB in the line, the bytes are copied unchanged.
    if (!rules.expandTabs || line.find('\t') == std::string_view::npos) return std::string(line);
    std::string out;
    out.reserve(line.size() + 8);
    std::uint32_t col = 0;
    for (std::size_t p = 0; p < line.size();) {
        const auto c = static_cast<unsigned char>(line[p]);
        if (c == '\t') {
            const std::uint32_t cells = cellsAt(c, col, rules);
            out.append(cells, ' ');
            col += cells;
            ++p;
            continue;
        }
        const unsigned length = characterLengthAt(rules.encoding, line.data(), p, line.size());
        out.append(line.substr(p, length));
        // Each non-TAB character counts as one column whatever its byte length, the same count
        // that nextPrintLine uses, so tab stops land where the wrap measured them.
        ++col;
        p += length;
    }
    return out;
}

std::vector<std::string> headerLines(std::string_view header, const HeaderFields& fields,
                                     int page) {
    const std::string file = fields.file.empty() ? std::string(kUntitled) : fields.file;
    std::string name = baseNameOf(file);
    // A buffer without a name, or a path whose base name is empty, shows UNTITLED.
    if (name.empty()) name = kUntitled;
    std::vector<std::string> lines(1);
    std::size_t p = 0;
    while (p < header.size()) {
        const std::size_t field = header.find("$$(", p);
        const std::size_t close =
            field == std::string_view::npos ? field : header.find(')', field + 3);
        // When there is no further "$$(" or no ")" after it, the rest of the header is copied as
        // written.
        if (close == std::string_view::npos) {
            lines.back().append(header.substr(p));
            break;
        }
        lines.back().append(header.substr(p, field - p));
        const std::string_view key = header.substr(field + 3, close - field - 3);
        // Example: "$$(page) of $$()$$(x)" on page 3 gives the lines "3 of " and "$$(x)", since an
        // unknown key is kept with its markers.
        if (key.empty())
            lines.emplace_back();
        else if (key == "file")
            lines.back() += file;
        else if (key == "name")
            lines.back() += name;
        else if (key == "page")
            lines.back() += std::to_string(page);
        else if (key == "date")
            lines.back() += fields.date;
        else if (key == "time")
            lines.back() += fields.time;
        else
            lines.back().append(header.substr(field, close + 1 - field));
        p = close + 1;
    }
    return lines;
}

int printPages(std::string_view text, std::string_view header, const HeaderFields& fields,
               const PageLayout& layout, PageSink& sink) {
    const int lines = std::max(layout.linesPerPage, 1);
    int page = 0;
    int row = 0;
    bool needPage = true;
    std::size_t pos = 0;
    for (;;) {
        if (needPage) {
            // Pages count from 1. A sink that refuses a page ends the job with 0, however many
            // pages were already printed.
            if (!sink.beginPage(++page)) return 0;
            row = 0;
            if (!header.empty()) {
                // The header lines, then the rule in the slot below them; what does not fit
                // above the page's last slot is left out, so one text line always fits.
                const std::vector<std::string> head = headerLines(header, fields, page);
                // The header lines plus one slot for the rule, capped at the page's slots minus
                // one. With 60 slots and two header lines, rows 0 and 1 hold the header, row 2 the
                // rule, and text starts at row 3. With 3 slots and five header lines, only rows 0
                // and 1 hold header, no rule is drawn, and row 2 takes text.
                const int slots = std::min(static_cast<int>(head.size()) + 1, lines - 1);
                for (int i = 0; i < slots && i < static_cast<int>(head.size()); ++i)
                    sink.headerLine(row++, head[static_cast<std::size_t>(i)]);
                if (row < slots) sink.rule(row++);
            }
            needPage = false;
        }
        // The end of the text is checked only after the page has begun, so an empty text still
        // prints one page with its header.
        if (pos >= text.size()) break;
        const PrintLine line = nextPrintLine(text, pos, layout.rules);
        sink.textLine(row++, printedText(text.substr(line.begin, line.end - line.begin),
                                         layout.rules));
        pos = line.next;
        // A line that ends at the very end of the text starts no further page, even when a form
        // feed ended it.
        if (pos >= text.size()) break;
        // A form feed ends the page early; otherwise the page turns once every slot is used.
        needPage = line.newPage || row >= lines;
    }
    return page;
}

} // namespace quillet::print
