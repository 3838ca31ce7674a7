// Print settings, the indent's units and the "PDF file" queue.
#include "editor/print/print_job.h"

#include "editor/core/editor.h"
#include "editor/core/settings_word.h"
#include "editor/files/file_session.h"
#include "editor/print/pdf_writer.h"
#include "editor/settings/settings_profile.h"
#include "platform/paths.h"
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::print {

namespace {

// Courier's line: its font size and a fifth more.
constexpr double kLineSpacing = 1.2;

// "<folder>/<stem>-<n><extension>", the extension being ".pdf" or whatever the name ends in.
std::string numbered(const std::string& path, int n) {
    // Splits at the last dot only when that dot lies after the last slash's next character, so
    // "out/report.pdf" with n 3 gives "out/report-3.pdf", while "out/.hidden" (dot right after the
    // slash) and "a.b/c" (dot in a folder) have no extension and give "out/.hidden-3" and
    // "a.b/c-3".
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
    const std::size_t cut = hasExtension ? dot : path.size();
    return path.substr(0, cut) + "-" + std::to_string(n) + path.substr(cut);
}

// The page engine's slots on a PDF page.
class PdfSink final : public PageSink {
public:
    // Keeps a reference to the document, so it must not outlive it; `left` and `fontSize` are in
    // PDF points.
    PdfSink(PdfDocument& pdf, double left, double fontSize, TextEncoding encoding)
        : pdf_(pdf), left_(left), fontSize_(fontSize), encoding_(encoding) {}

    // The page number is not used; each call starts a fresh PDF page.
    bool beginPage(int) override {
        pdf_.newPage();
        return !pdf_.failed(); // a full disk ends the job
    }
    void headerLine(int row, std::string_view text) override { line(row, text); }
    // The rule spans from the text's left edge to the right margin, drawn halfway down the row's
    // line.
    void rule(int row) override {
        pdf_.rule(left_, kPdfPageWidth - kPdfMargin, top(row) + lineHeight() / 2);
    }
    void textLine(int row, std::string_view text) override { line(row, text); }

    // At 10 points a line is 12 points high.
    double lineHeight() const { return fontSize_ * kLineSpacing; }

private:
    // Rows stack one line height apart from the top margin: at 10 points row 2 starts at 36 + 2 ×
    // 12 = 60.
    double top(int row) const { return kPdfMargin + row * lineHeight(); }
    // The baseline sits one ascent below the row's top; the text is converted from the buffer's
    // encoding to WinAnsi first.
    void line(int row, std::string_view text) {
        pdf_.text(left_, top(row) + fontSize_ * kCourierAscent, toWinAnsi(text, encoding_));
    }

    PdfDocument& pdf_;
    double left_;
    double fontSize_;
    TextEncoding encoding_;
};

} // namespace

// Each boolean comes from one bit of the editor's settings word; the rest are copied as the
// settings and editor hold them.
PrintSettings printSettingsOf(const Editor& ed, const Settings& s) {
    PrintSettings p;
    p.wrap = (ed.settings & setting::kWrapText) != 0;
    p.indent = (ed.settings & setting::kIndentText) != 0;
    p.pageHeaders = (ed.settings & setting::kPageHeaders) != 0;
    p.indentPixels = s.printIndent;
    p.header = s.printHeader;
    p.expandTabs = ed.expandTabs;
    p.tabSize = workingTabSize(ed);
    p.encoding = ed.encoding();
    p.pointTenths = s.printerFontExtra.pointSize;
    p.file = ed.files[kEditBuffer].name;
    p.pdfPath = s.printPdf;
    return p;
}

// Adding 0.005 before flooring to the hundredth rounds half up: 1200 pixels at 47244.094 per metre
// is 2.54 cm, giving "2.54". A resolution of zero or less gives "0.00".
std::string indentCentimetres(std::uint32_t pixels, double pixelsPerMetre) {
    const double cm = pixelsPerMetre > 0 ? pixels / pixelsPerMetre * 100 + 0.005 : 0;
    std::array<char, 32> out{};
    std::snprintf(out.data(), out.size(), "%.2f", std::floor(cm * 100) / 100);
    return out.data();
}

std::uint32_t indentPixels(std::string_view centimetres, double pixelsPerMetre) {
    // strtod needs a NUL-terminated string, which a string_view does not promise, hence the copy.
    const std::string text(centimetres);
    char* end = nullptr;
    const double cm = std::strtod(text.c_str(), &end);
    // Text that parses as no number, infinity, NaN, zero or a negative value, or a resolution of
    // zero or less, all give 0.
    if (end == text.c_str() || !std::isfinite(cm) || cm <= 0 || pixelsPerMetre <= 0) return 0;
    const double pixels = cm / 100 * pixelsPerMetre;
    // Capping at 1e9 keeps the cast within uint32 range; below that the value is truncated, so
    // "1.5" at 10000 per metre gives 150.
    return pixels >= 1e9 ? 1000000000u : static_cast<std::uint32_t>(pixels);
}

namespace {

// Creates the first free name of `path`'s series, exclusively, and keeps it open in `fd`.
platform::ReturnCode createFreePdfFile(const std::string& path, std::string& reserved, int& fd) {
    // Set first so that every early return leaves fd at -1, which callers test.
    fd = -1;
    if (path.empty()) return platform::rc::InvalidName;
    // A path that names a folder gets the default file name inside it; if stat fails the path is
    // used as given.
    struct stat info {};
    const std::string file = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
                                 ? platform::joinPath(path, kDefaultPdfName)
                                 : path;
    // Try 1 is the name itself, try 2 is "-2" and so on, up to 99999 tries before giving up.
    for (int n = 1; n < 100000; ++n) {
        const std::string name = n == 1 ? file : numbered(file, n);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            reserved = name;
            return platform::rc::NoError;
        }
        // Only "already exists" moves on to the next name; any other error ends the search with
        // that error's code.
        if (errno != EEXIST) return platform::fromErrno(errno);
    }
    return platform::rc::CannotMake;
}

} // namespace

int printerPoints(std::uint32_t pointTenths) {
    // Capping at 10000 tenths before adding 5 keeps the sum far from overflow; 105 tenths gives 11
    // points, 104 gives 10, and 0 gives 0, which the clamp raises to 4.
    const int points = static_cast<int>((std::min<std::uint32_t>(pointTenths, 10000) + 5) / 10);
    return std::clamp(points, kSmallestPrinterPoints, kLargestPrinterPoints);
}

platform::ReturnCode reservePdfFile(const std::string& path, std::string& reserved) {
    int fd = -1;
    const platform::ReturnCode rc = createFreePdfFile(path, reserved, fd);
    // The descriptor is closed at once, and the empty file stays behind as the reservation.
    if (fd >= 0) ::close(fd);
    return rc;
}

PdfResult printToPdf(std::string_view text, std::string_view header, const PrintSettings& s,
                     const HeaderFields& fields) {
    PdfResult result;
    int fd = -1;
    // On failure no file was created, and result.path stays empty.
    result.rc = createFreePdfFile(s.pdfPath, result.path, fd);
    if (result.rc != platform::rc::NoError) {
        result.step = "@OpenPdfFile";
        return result;
    }
    // The document goes out as it is made, a block at a time, into the file just created: a
    // long text never stands in memory as a PDF.
    platform::ReturnCode failure = platform::rc::NoError;
    platform::File out;
    // From here the File owns the descriptor, and later steps release or close it through `out`.
    out.adopt(fd, result.path, platform::Access::Write);
    std::string pending;
    // After the first failed write, later bytes are dropped; the lambda returns whether every
    // write so far succeeded.
    auto flush = [&] {
        if (failure == platform::rc::NoError && !pending.empty())
            failure = out.write(pending.data(), pending.size());
        pending.clear();
        return failure == platform::rc::NoError;
    };
    constexpr std::size_t kBlock = 1 << 20;
    const double fontSize = printerPoints(s.pointTenths);
    // Bytes from the writer gather in `pending` and go to disk each time a megabyte builds up;
    // once a write fails, the callback returns false.
    PdfDocument pdf(kPdfPageWidth, kPdfPageHeight, fontSize, [&](std::string_view bytes) {
        if (failure != platform::rc::NoError) return false;
        pending.append(bytes);
        return pending.size() < kBlock || flush();
    });
    // Printer pixels become points at 1200 to the inch: an indent of 1200 pixels is 72 points, one
    // inch.
    const double indent = s.indent ? s.indentPixels * 72.0 / kPdfPixelsPerInch : 0;
    // Capped so the text never starts past the right margin.
    const double left = std::min(kPdfMargin + indent, kPdfPageWidth - kPdfMargin);
    PdfSink sink(pdf, left, fontSize, s.encoding);
    PageLayout layout;
    // At 10 points, (841.89 − 72) / 12 gives 64 lines.
    layout.linesPerPage =
        static_cast<int>((kPdfPageHeight - 2 * kPdfMargin) / sink.lineHeight());
    // Columns are the width from `left` to the right margin divided by one Courier character's
    // advance, truncated.
    layout.rules = {s.wrap,
                    static_cast<int>((kPdfPageWidth - kPdfMargin - left) /
                                     (fontSize * kCourierAdvance)),
                    s.expandTabs, s.tabSize, s.encoding};
    result.pages = printPages(text, header, fields, layout, sink);

    // The document is titled with the edited file's name, or the output file's base name when
    // there is none; the last partial block is written only when finish succeeds.
    if (pdf.finish(fields.file.empty() ? baseNameOf(result.path) : fields.file)) flush();
    if (failure == platform::rc::NoError) {
        // The descriptor is closed directly so that close's result can be checked, since close can
        // report a write error.
        const int fd = out.release();
        if (::close(fd) != 0) {
            failure = platform::fromErrno(errno);
            // An errno that maps to no error is turned into WriteFault, so the step below still
            // sees a failure.
            if (failure == platform::rc::NoError) failure = platform::rc::WriteFault;
        }
    }
    if (failure != platform::rc::NoError) {
        result.rc = failure;
        result.step = "@WritePdfFile";
        out.close();
        // On any write or close failure the partly written file is removed.
        platform::deleteFile(result.path);
    }
    return result;
}

} // namespace quillet::print
