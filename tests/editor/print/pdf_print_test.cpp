// The "PDF file" queue: the PDF writer fed by the page engine, read back with pdftotext; the
// file's name never taken from an existing file; the indent's units.
#include "editor/print/pdf_writer.h"
#include "editor/print/print_job.h"

#include "pdf_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace quillet;
using namespace quillet::print;
using testing_support::fileExists;
using testing_support::readFile;
using testing_support::TempDir;

// The file name holds blanks and a '$', and the tests expect printing into it to succeed.
PrintSettings settingsIn(const TempDir& dir) {
    PrintSettings s;
    s.pdfPath = dir.file("out put $x.pdf");
    return s;
}

// Prints with fixed header fields, checks the result code (the failing step goes into the message)
// and the page count, then reads the file back with pdftotext and splits the text into pages.
std::vector<std::string> printed(const std::string& text, const std::string& header,
                                 const PrintSettings& s, int expectedPages) {
    const PdfResult r = printToPdf(text, header, s, {"/src/A.C", "12/13/2026", "9:05:00"});
    EXPECT_EQ(r.rc, 0u) << r.step;
    EXPECT_EQ(r.pages, expectedPages);
    const std::optional<std::string> got = testing_support::pdfText(r.path);
    EXPECT_TRUE(got.has_value());
    return testing_support::pdfPages(got.value_or(""));
}

TEST(PdfQueue, PagesHeadersWrapAndFormFeedsReadBack) {
    const std::string missing = testing_support::pdfTextMissing();
    // pdfTextMissing gives a reason when pdftotext cannot be run; the test is skipped rather than
    // failed.
    if (!missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    PrintSettings s = settingsIn(dir);
    // Parentheses and the backslash are the characters a PDF literal string must escape. The form
    // feed ends page 1 after "second", and the 80 numbered lines then fill pages 2 and 3.
    std::string text = "first (line) with \\ and \xC3\xA9\r\nsecond\fthird page\n";
    for (int i = 0; i < 80; ++i)
        text += "line " + std::to_string(i) + "\n";
    const std::vector<std::string> pages =
        printed(text, "Page $$(page) of $$(name)$$()($$(date) $$(time))", s, 3);
    ASSERT_EQ(pages.size(), 3u);
    // rfind at offset 0 tests for a prefix: page 1 must begin with both header lines.
    EXPECT_EQ(pages[0].rfind("Page 1 of A.C\n(12/13/2026 9:05:00)\n", 0), 0u) << pages[0];
    EXPECT_NE(pages[0].find("first (line) with \\ and \xC3\xA9\nsecond\n"), std::string::npos);
    EXPECT_EQ(pages[0].find("third"), std::string::npos);
    EXPECT_NE(pages[1].find("Page 2 of A.C"), std::string::npos);
    EXPECT_NE(pages[1].find("third page\nline 0\n"), std::string::npos);
    EXPECT_NE(pages[2].find("Page 3 of A.C"), std::string::npos);
    EXPECT_NE(pages[2].find("line 79"), std::string::npos);

    // Wrapped at the page's width: 523 points of 6-point cells hold 87 characters.
    s.wrap = true;
    // 80 + 1 + 20 = 101 characters exceed the 87 that fit, so the line breaks at the blank, with
    // the a's on one line and the b's on the next.
    const std::string words = std::string(80, 'a') + " " + std::string(20, 'b') + "\n";
    const std::vector<std::string> wrapped = printed(words, "", s, 1);
    ASSERT_EQ(wrapped.size(), 1u);
    EXPECT_NE(wrapped[0].find(std::string(80, 'a') + "\n" + std::string(20, 'b')),
              std::string::npos)
        << wrapped[0];
}

TEST(PdfQueue, IndentMovesHeaderTextAndRule) {
    TempDir dir;
    PrintSettings s = settingsIn(dir);
    s.indentPixels = 1200; // an inch: 72 points right of the 36-point margin
    // The raw file is searched for the PDF text operators Td (move) and Tj (show), and for w (line
    // width) before the rule; this expects them to stand uncompressed in the file.
    const std::string plain = readFile(printToPdf("x\n", "H", s, {}).path);
    EXPECT_NE(plain.find("36.00 799.60 Td (H) Tj"), std::string::npos) << plain;
    EXPECT_NE(plain.find("0.5 w 36.00 "), std::string::npos) << "the rule";
    // With indent on, the header, the text and the rule all move from x 36 to 108, which is 36 +
    // 72.
    s.indent = true;
    const std::string indented = readFile(printToPdf("x\n", "H", s, {}).path);
    EXPECT_NE(indented.find("108.00 799.60 Td (H) Tj"), std::string::npos) << indented;
    EXPECT_NE(indented.find("108.00 775.60 Td (x) Tj"), std::string::npos);
    EXPECT_NE(indented.find("0.5 w 108.00 "), std::string::npos);
}

// A name that is taken gets "-2", "-3" and so on until one is free; the files already there keep
// their content.
TEST(PdfQueue, AnExistingFileIsNeverOverwritten) {
    TempDir dir;
    const std::string path = dir.write("print.pdf", "mine");
    dir.write("print-2.pdf", "mine too");
    std::string reserved;
    ASSERT_EQ(reservePdfFile(path, reserved), 0u);
    EXPECT_EQ(reserved, dir.file("print-3.pdf"));
    EXPECT_EQ(readFile(path), "mine");
    EXPECT_EQ(readFile(dir.file("print-2.pdf")), "mine too");
    ASSERT_EQ(reservePdfFile(dir.file("noext"), reserved), 0u);
    // The first call reserved "noext" itself, so the second needs a suffix, and it goes at the end
    // of the name when there is no extension.
    ASSERT_EQ(reservePdfFile(dir.file("noext"), reserved), 0u);
    EXPECT_EQ(reserved, dir.file("noext-2"));
    // A pipe or a link under the name is passed over, never opened; a folder holds the file.
    ASSERT_EQ(::mkfifo(dir.file("pipe.pdf").c_str(), 0600), 0);
    ASSERT_EQ(reservePdfFile(dir.file("pipe.pdf"), reserved), 0u);
    EXPECT_EQ(reserved, dir.file("pipe-2.pdf"));
    ASSERT_EQ(::symlink(dir.file("elsewhere.pdf").c_str(), dir.file("link.pdf").c_str()), 0);
    ASSERT_EQ(reservePdfFile(dir.file("link.pdf"), reserved), 0u);
    EXPECT_EQ(reserved, dir.file("link-2.pdf"));
    // The link's target was never created, so the link was not followed.
    EXPECT_FALSE(fileExists(dir.file("elsewhere.pdf")));
    ASSERT_EQ(reservePdfFile(dir.path(), reserved), 0u);
    // A folder given as the path receives a default file name inside it.
    EXPECT_EQ(reserved, dir.file("quillet-print.pdf"));
}

TEST(PdfQueue, AFolderThatCannotBeWrittenIsReported) {
    TempDir dir;
    PrintSettings s;
    s.pdfPath = dir.file("no such folder/out.pdf");
    PdfResult r = printToPdf("x", "", s, {});
    // The result names both the error code and the step that failed.
    EXPECT_EQ(r.rc, platform::rc::FileNotFound);
    EXPECT_EQ(r.step, "@OpenPdfFile");
    s.pdfPath = "";
    EXPECT_NE(printToPdf("x", "", s, {}).rc, 0u);
}

TEST(PdfQueue, TextInWinAnsi) {
    // Each multi-byte UTF-8 character with a WinAnsi byte becomes that single byte, one with none
    // becomes '?', and a tab becomes one blank.
    EXPECT_EQ(toWinAnsi("a\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\tz", TextEncoding::Utf8),
              "a\xE9\x80? z");
    EXPECT_EQ(toWinAnsi("\x82\xFF", TextEncoding::Cp850), "\xE9\xA0"); // é, no-break space
    // A byte that is not valid UTF-8 also becomes '?'.
    EXPECT_EQ(toWinAnsi("\xFF", TextEncoding::Utf8), "?");
}

TEST(PrinterFont, PointsFromTheSettingsTenths) {
    // The window's printer and the PDF queue both print at these sizes.
    const std::pair<std::uint32_t, int> cases[] = {
        {0, 4}, {30, 4}, {100, 10}, {104, 10}, {105, 11}, {320, 32}, {400, 32}, {0xFFFFFFFFu, 32}};
    // Tenths are rounded half up and held to 4..32 points: 104 gives 10, 105 gives 11, 30 gives 4,
    // 400 and 0xFFFFFFFF give 32.
    for (const auto& [tenths, points] : cases)
        EXPECT_EQ(printerPoints(tenths), points) << tenths;
}

TEST(PrintIndent, CentimetresAndPixels) {
    // 1200 pixels per inch, expressed per metre through 0.0254 metres per inch.
    const double perMetre = 1200 / 0.0254;
    EXPECT_EQ(indentCentimetres(0, perMetre), "0.00");
    // 1 cm is 1200 / 2.54 ≈ 472.44 pixels, stored as 472, which reads back as "1.00".
    EXPECT_EQ(indentCentimetres(472, perMetre), "1.00");
    EXPECT_EQ(indentCentimetres(1200, perMetre), "2.54");
    EXPECT_EQ(indentPixels("1", perMetre), 472u);
    EXPECT_EQ(indentPixels("2.54", perMetre), 1200u);
    EXPECT_EQ(indentCentimetres(indentPixels("1.50", perMetre), perMetre), "1.50");
    // Text that is not a number and negative values give 0; a huge value is capped at 1000000000;
    // a zero resolution gives 0.
    EXPECT_EQ(indentPixels("abc", perMetre), 0u);
    EXPECT_EQ(indentPixels("-3", perMetre), 0u);
    EXPECT_EQ(indentPixels("1e300", perMetre), 1000000000u);
    EXPECT_EQ(indentPixels("2", 0), 0u);
}

} // namespace
