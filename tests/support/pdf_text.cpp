// Reading PDF files back with pdftotext.
#include "pdf_text.h"

#include "run_program.h"

#include <unistd.h>

namespace testing_support {

namespace {

// Tries the three folders in this order and returns the first pdftotext this process may execute;
// the empty string for none is what both callers treat as the tool being missing.
std::string pdftotextPath() {
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(folder) + "/pdftotext";
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

} // namespace

std::string pdfTextMissing() {
    return pdftotextPath().empty() ? "pdftotext (poppler-utils) is not installed" : "";
}

std::optional<std::string> pdfText(const std::string& path) {
    const std::string tool = pdftotextPath();
    if (tool.empty()) return std::nullopt;
    // The "-" output name sends the text to standard output, which runProgram collects; -layout
    // keeps the page's columns and -enc fixes the encoding of the bytes.
    ProgramResult r = runProgram({tool, "-layout", "-enc", "UTF-8", path, "-"});
    if (r.exitCode != 0) return std::nullopt;
    return r.out;
}

std::vector<std::string> pdfPages(const std::string& text) {
    // Starts with one empty page so that text without any form feed still gives a page.
    std::vector<std::string> pages(1);
    for (char c : text) {
        if (c == '\f') {
            pages.emplace_back();
            continue;
        }
        // At each line end, spaces are taken off the back of the current page, which stops at the
        // previous line end; "ab  \n" becomes "ab\n".
        if (c == '\n')
            while (!pages.back().empty() && pages.back().back() == ' ')
                pages.back().pop_back();
        pages.back() += c;
    }
    // A form feed at the end leaves an empty last page that is dropped: "a\fb\f" gives "a" and
    // "b", and empty text gives no pages.
    if (pages.back().empty()) pages.pop_back();
    return pages;
}

} // namespace testing_support
