// Printing a text on the default printer, with a PDF file where there is no printer.
#include "editor/app/print_text.h"

#include "editor/app/window_kit.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <filesystem>

namespace quillet::app {

// Tries numbered names from n = 1 upward and returns the first one that does not exist. For
// example, if quillet-print.pdf and quillet-print-2.pdf are present, n = 3 gives
// quillet-print-3.pdf. The loop has no upper bound. Because exists() takes an error_code, a path
// it cannot check counts as free.
std::string pdfFallbackPath(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1;; ++n) {
        const std::string name =
            n == 1 ? "quillet-print.pdf" : "quillet-print-" + std::to_string(n) + ".pdf";
        fs::path path = fs::path(folder) / name;
        if (!fs::exists(path, ec)) return path.string();
    }
}

platform::ReturnCode printText(QWidget*, const std::string& text, const std::string& header) {
    QPrinter printer(QPrinter::HighResolution);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer, the output goes to a PDF file in Documents, or in the home folder
    // when Documents is empty or is not a directory.
    if (info.isNull()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !std::filesystem::is_directory(stdText(folder)))
            folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(qtText(pdfFallbackPath(stdText(folder))));
    } else {
        printer.setPrinterName(info.printerName());
    }
    printer.setDocName(qtText(header.empty() ? std::string("quillet") : header));

    QPainter painter;
    if (!painter.begin(&printer)) return platform::rc::WriteFault;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = metrics.lineSpacing();
    // A header reserves two line heights at the top of each page. With a line spacing of 50 px the
    // text starts at y = 100.
    const int top = header.empty() ? 0 : 2 * lineHeight;
    int y = top;
    auto startPage = [&] {
        if (!header.empty()) painter.drawText(0, metrics.ascent(), qtText(header));
        y = top;
    };
    startPage();
    std::size_t from = 0;
    // The test is <= rather than <, so an empty text still prints one empty line. A text that ends
    // in '\n' also ends with an empty line, which can itself start a new page.
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The page break comes before a line that would cross the bottom of the printable area, so
        // no line is cut off.
        if (y + lineHeight > page.height()) {
            if (!printer.newPage()) {
                painter.end();
                return platform::rc::WriteFault;
            }
            startPage();
        }
        // drawText takes a baseline, so the ascent is added to the top of the row.
        painter.drawText(0, y + metrics.ascent(), qtText(line));
        y += lineHeight;
        if (end == text.size()) break;
        from = end + 1;
    }
    return painter.end() ? platform::rc::NoError : platform::rc::WriteFault;
}

} // namespace quillet::app
