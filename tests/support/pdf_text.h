// The text of a PDF file as `pdftotext -layout` reads it back (poppler-utils): pages end with a
// form feed. Tests skip themselves with pdfTextMissing()'s message when the tool is not there.
#pragma once

#include <optional>
#include <string>

namespace testing_support {

// Why PDF files cannot be read back here ("" when pdftotext is installed).
std::string pdfTextMissing();
// The text of `path`; nothing when pdftotext failed on it.
std::optional<std::string> pdfText(const std::string& path);

} // namespace testing_support
