// The text of a PDF file as `pdftotext -layout` reads it back (poppler-utils): pages end with a
// form feed. Tests skip themselves with pdfTextMissing()'s message when the tool is not there.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Why PDF files cannot be read back here ("" when pdftotext is installed).
std::string pdfTextMissing();
// The text of `path`; nothing when pdftotext failed on it.
std::optional<std::string> pdfText(const std::string& path);
// The pages of pdftotext's text, each line's trailing blanks and the form feeds taken off.
std::vector<std::string> pdfPages(const std::string& text);

} // namespace testing_support
