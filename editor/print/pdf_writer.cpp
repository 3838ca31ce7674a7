// The PDF writer: one Courier font resource, a content stream per page, the cross-reference
// table at the end.
#include "editor/print/pdf_writer.h"

#include "platform/utf8.h"

#include <array>
#include <cstdio>

namespace quillet::print {

namespace {

// Code page 1252's characters in 0x80-0x9F (0 where it has none).
constexpr std::array<char32_t, 32> kWinAnsiHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char winAnsiOf(char32_t c) {
    if (c < 0x20 || c == 0x7F) return ' ';
    if (c < 0x7F || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kWinAnsiHigh.size(); ++i)
        if (kWinAnsiHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

std::string number(double value) {
    std::array<char, 32> out{};
    std::snprintf(out.data(), out.size(), "%.2f", value);
    return out.data();
}

// A PDF string literal: parentheses and backslashes escaped, bytes outside ASCII in octal.
std::string literal(std::string_view bytes) {
    std::string out = "(";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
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

PdfDocument::PdfDocument(double pageWidth, double pageHeight, double fontSize)
    : width_(pageWidth), height_(pageHeight), fontSize_(fontSize) {}

void PdfDocument::newPage() {
    pages_.emplace_back();
}

std::string& PdfDocument::page() {
    if (pages_.empty()) newPage();
    return pages_.back();
}

void PdfDocument::text(double x, double baseline, std::string_view winAnsi) {
    if (winAnsi.empty()) return;
    page() += "BT /F1 " + number(fontSize_) + " Tf " + number(x) + " " +
              number(height_ - baseline) + " Td " + literal(winAnsi) + " Tj ET\n";
}

void PdfDocument::rule(double x1, double x2, double y) {
    const std::string at = number(height_ - y);
    page() += "0.5 w " + number(x1) + " " + at + " m " + number(x2) + " " + at + " l S\n";
}

std::string PdfDocument::finish(std::string_view title) const {
    static const std::vector<std::string> kOneEmptyPage(1);
    const std::vector<std::string>& pages = pages_.empty() ? kOneEmptyPage : pages_;
    // Objects: 1 catalog, 2 page tree, 3 font, 4 information, then a page and its content
    // stream for each page.
    std::vector<std::string> objects;
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(5 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [ " + kids +
                      "] /Count " + std::to_string(pages.size()) + " >>");
    objects.push_back(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
    objects.push_back("<< /Title " + literal(title) + " /Producer (quillet) >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width_) + " " +
                          number(height_) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                          std::to_string(6 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(pages[i].size()) + " >>\nstream\n" +
                          pages[i] + "endstream");
    }
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        std::array<char, 24> entry{};
        std::snprintf(entry.data(), entry.size(), "%010zu 00000 n \n", offset);
        out += entry.data();
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace quillet::print
