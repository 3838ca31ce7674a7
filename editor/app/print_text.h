// Printing a text without asking (the script command print): on the default printer, or, when
// the machine has no printer, into a PDF file in the user's documents folder.
#pragma once

#include "platform/return_codes.h"

#include <string>

class QWidget;

namespace quillet::app {

// Prints `text` (LF or CR LF line ends) in the fixed-pitch font, with `header` at the top of
// every page (none when empty). 0 when it was printed, else a return code.
platform::ReturnCode printText(QWidget* owner, const std::string& text, const std::string& header);

// Where a print goes without a printer: "quillet-print.pdf" in `folder`, or the first of
// "quillet-print-2.pdf", "-3" ... that does not exist yet, so no earlier print is overwritten.
std::string pdfFallbackPath(const std::string& folder);

} // namespace quillet::app
