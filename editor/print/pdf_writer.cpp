// The PDF writer: one Courier font resource, a content stream per page written as soon as the
// page is done, the page tree and the cross-reference table at the end.
#include "editor/print/pdf_writer.h"

#include "platform/utf8.h"

#include <array>
#include <cstdio>
#include <utility>

namespace quillet::print {

namespace {

// Code page 1252's characters in 0x80-0x9F (0 where it has none).
constexpr std::array<char32_t, 32> kWinAnsiHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code points 0x20-0x7E and 0xA0-0xFF equal their WinAnsi byte and are returned as they are. Only
// the rest are looked up in the table, where index i stands for byte 0x80 + i. Anything not found,
// the C1 code points 0x80-0x9F among them, prints as '?'.
char winAnsiOf(char32_t c) {
    if (c < 0x20 || c == 0x7F) return ' ';
    if (c < 0x7F || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kWinAnsiHigh.size(); ++i)
        if (kWinAnsiHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

std::string number(double value) {
    std::array<char, 32> out{};
    // Every coordinate and size is written with two decimals: 612 becomes "612.00".
    std::snprintf(out.data(), out.size(), "%.2f", value);
    return out.data();
}

// A PDF string literal: parentheses and backslashes escaped, bytes outside ASCII in octal.
std::string literal(std::string_view bytes) {
    std::string out = "(";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Example: the bytes a(b followed by 0xE9 become (a\(b\351).
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            std::array<char, 8> esc{};
            std::snprintf(esc.data(), esc.size(), "\\%03o", c);
            out += esc.data();
        } else {
            out += ch;
        }
    }
    return out + ")";
}

} // namespace

std::string toWinAnsi(std::string_view text, TextEncoding encoding) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t p = 0; p < text.size();) {
        const unsigned length = characterLengthAt(encoding, text.data(), p, text.size());
        const auto byte = static_cast<unsigned char>(text[p]);
        char32_t c = byte;
        if (encoding == TextEncoding::Cp850)
            c = cp850ToUnicode(byte);
        else if (length > 1)
            c = platform::decodeUtf8(text.data() + p, static_cast<int>(length));
        else if (byte >= 0x80)
            c = 0xFFFD; // a byte that is no UTF-8 character
        out += winAnsiOf(c);
        p += length;
    }
    return out;
}

// offsets_ starts with four slots for objects 1 to 4. These are written last, by finish, while the
// page objects from 5 on go out as each page ends.
PdfDocument::PdfDocument(double pageWidth, double pageHeight, double fontSize, Output output)
    : width_(pageWidth), height_(pageHeight), fontSize_(fontSize), output_(std::move(output)),
      offsets_(4, 0) {
    // The header is written first, and written_ counts from the start of the file, so every
    // recorded object offset is a byte position in the file.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

void PdfDocument::write(std::string_view bytes) {
    if (failed_ || bytes.empty()) return;
    // A failure is sticky: every later write, those of finish included, returns at once, and
    // written_ stops growing.
    if (!output_(bytes)) {
        failed_ = true;
        return;
    }
    written_ += bytes.size();
}

// Starts object `number` here, remembering its place for the cross-reference table.
void PdfDocument::objectAt(int number) {
    // The table grows on demand: the first page's objects 5 and 6 take it from 4 entries to 5 and
    // then to 6.
    if (offsets_.size() < static_cast<std::size_t>(number)) offsets_.resize(number, 0);
    offsets_[number - 1] = written_;
    write(std::to_string(number) + " 0 obj\n");
}

void PdfDocument::endPage() {
    if (!pageOpen_) return;
    // Page n is object 5 + 2(n - 1), and its content stream is the next number: page 3 is object 9
    // and its stream is object 10.
    const int page = 5 + 2 * (pages_ - 1);
    objectAt(page);
    write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width_) + " " +
          number(height_) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
          std::to_string(page + 1) + " 0 R >>\nendobj\n");
    objectAt(page + 1);
    // The content is held until the page ends, so its byte length is known when /Length is written
    // ahead of it.
    write("<< /Length " + std::to_string(content_.size()) + " >>\nstream\n");
    write(content_);
    write("endstream\nendobj\n");
    content_.clear();
    pageOpen_ = false;
}

void PdfDocument::newPage() {
    endPage();
    ++pages_;
    // pages_ counts the pages begun; a page is written out only by the next endPage.
    pageOpen_ = true;
}

void PdfDocument::text(double x, double baseline, std::string_view winAnsi) {
    // Empty text adds nothing and does not open a page.
    if (winAnsi.empty()) return;
    if (!pageOpen_) newPage();
    // PDF measures y upward from the bottom edge, so a baseline 72 points below the top of a
    // 792-point page is at 720.00.
    content_ += "BT /F1 " + number(fontSize_) + " Tf " + number(x) + " " +
                number(height_ - baseline) + " Td " + literal(winAnsi) + " Tj ET\n";
}

void PdfDocument::rule(double x1, double x2, double y) {
    if (!pageOpen_) newPage();
    const std::string at = number(height_ - y);
    content_ += "0.5 w " + number(x1) + " " + at + " m " + number(x2) + " " + at + " l S\n";
}

bool PdfDocument::finish(std::string_view title) {
    if (pages_ == 0) newPage(); // a document has at least one page
    // This writes the last open page. The objects 1 to 4 come after all the pages, and their
    // offsets fill the slots reserved at construction.
    endPage();
    std::string kids;
    kids.reserve(static_cast<std::size_t>(pages_) * 10);
    // The kids are listed in page order, as objects 5, 7, 9 and so on.
    for (int i = 0; i < pages_; ++i)
        kids += std::to_string(5 + 2 * i) + " 0 R ";
    objectAt(1);
    write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    objectAt(2);
    write("<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pages_) +
          " >>\nendobj\n");
    objectAt(3);
    write("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"
          "\nendobj\n");
    objectAt(4);
    write("<< /Title " + literal(title) + " /Producer (quillet) >>\nendobj\n");
    const std::uint64_t xref = written_;
    // There is one entry per object plus the free entry 0. Each entry is exactly 20 bytes: a
    // ten-digit offset, the generation, 'n', a blank and a LF.
    std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::uint64_t offset : offsets_) {
        std::array<char, 24> entry{};
        std::snprintf(entry.data(), entry.size(), "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offset));
        table += entry.data();
        // The table is flushed each time it reaches 1 MiB, so a long document never holds its
        // whole table in memory.
        if (table.size() >= (1 << 20)) {
            write(table);
            table.clear();
        }
    }
    // startxref gives the offset where "xref" begins, taken before any of the table was written.
    table += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) +
             " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    write(table);
    // The result is true only if every write since the header succeeded.
    return !failed_;
}

} // namespace quillet::print
