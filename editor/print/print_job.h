// A print job as the settings and the editor describe it, and the "PDF file" queue's output:
// the page engine's lines written by the PDF writer into a file that is never one that existed.
#pragma once

#include "editor/core/text_encoding.h"
#include "editor/print/page_engine.h"
#include "platform/return_codes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {
struct Editor;
struct Settings;
} // namespace quillet

namespace quillet::print {

// What a print job takes from the settings and the editor.
struct PrintSettings {
    bool wrap = false;              // "~Wrap text" (bit 0x1000)
    bool indent = false;            // "~Indent Text" (bit 0x400)
    std::uint32_t indentPixels = 0; // "PrntIndent", in the printer's pixels
    bool pageHeaders = false;       // "~Enable Page headers" (bit 0x20000): Print's own header
    std::string header;             // "PrntHead"
    bool expandTabs = false;        // "Expand ~Tabs"
    std::uint32_t tabSize = 8;      // the working tab size
    TextEncoding encoding = TextEncoding::Utf8;
    std::uint32_t pointTenths = 100; // the printer font's size, in tenths of a point
    std::string file;               // the edit buffer's path ("" without a name)
    std::string pdfPath;            // "PrntPdf": where the "PDF file" queue writes
};

// The printer font's size in whole points from the tenths the settings keep, rounded and taken
// within 4 to 32.
inline constexpr int kSmallestPrinterPoints = 4;
inline constexpr int kLargestPrinterPoints = 32;
int printerPoints(std::uint32_t pointTenths);

// From the settings and the editor (the caller holds the editor lock).
PrintSettings printSettingsOf(const Editor& ed, const Settings& settings);

// The indent of the Print dialog: "%.2f" centimetres from printer pixels at `pixelsPerMetre`
// (pixels / resolution × 100, rounded to the hundredth), and back (truncated to whole pixels;
// text that is no number, or a negative one, is 0).
std::string indentCentimetres(std::uint32_t pixels, double pixelsPerMetre);
std::uint32_t indentPixels(std::string_view centimetres, double pixelsPerMetre);

// The "PDF file" queue's page: A4 with half-inch margins; its "pixels" (the indent's unit) are
// 1200 to the inch, as a printer's high resolution.
inline constexpr double kPdfPageWidth = 595.28;
inline constexpr double kPdfPageHeight = 841.89;
inline constexpr double kPdfMargin = 36.0;
inline constexpr double kPdfPixelsPerInch = 1200.0;

// Reserves the file a PDF is written to: `path` itself when no file has that name, else the
// first of "<name>-2.pdf", "<name>-3.pdf" ... that is free, created empty (exclusively, so no
// other writer's file, link, pipe or folder is taken); a `path` that is a folder stands for
// "quillet-print.pdf" in it. `reserved` gets the name; 0 or the return code.
platform::ReturnCode reservePdfFile(const std::string& path, std::string& reserved);

struct PdfResult {
    platform::ReturnCode rc = platform::rc::NoError;
    std::string step; // the failing step, for the system-error box ("@..."), when rc is not 0
    std::string path; // the file written
    int pages = 0;
};

// Prints `text` on the "PDF file" queue with `header` (none when empty): the page engine with
// the settings' wrap, indent and tabs, in Courier at the printer font's size. `stamp` gives the
// date and time fields.
PdfResult printToPdf(std::string_view text, std::string_view header, const PrintSettings& settings,
                     const HeaderFields& fields);

} // namespace quillet::print
