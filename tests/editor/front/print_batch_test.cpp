// print() in batch mode: the text goes onto the "PDF file" queue named by "PrntPdf" (never over
// an existing file), with the settings' wrap and the header's fields (prnthead reads "PrntHead"),
// without loading Qt; when it cannot, one line on standard error says why.
#include "editor/core/settings_word.h"
#include "editor/settings/settings_records.h"
#include "pdf_text.h"
#include "platform/profile.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;

// A run with a configuration folder of its own, whose quillet.ini names `pdf` and sets `flags`.
testing_support::ProgramResult printRun(const TempDir& dir, const std::string& script,
                                        const std::string& pdf, std::uint32_t flags,
                                        const std::string& text, const std::string& header = "") {
    // Builds the run's own folder: the script under scripts, the text as file.txt, and a
    // configuration folder whose quillet.ini holds the settings.
    fs::create_directories(dir.file("scripts"));
    dir.write("scripts/main.scr", script);
    dir.write("file.txt", text);
    fs::create_directories(dir.file("config/quillet"));
    platform::Profile ini(dir.file("config/quillet/quillet.ini"));
    // The PDF name and the header go in with a trailing NUL byte; the flags go in as the bytes
    // wordBytes makes of the word.
    EXPECT_EQ(ini.writeData(quillet::kSettingsApplication, "PrntPdf", pdf + '\0'), 0u);
    EXPECT_EQ(ini.writeData(quillet::kSettingsApplication, "Flags", quillet::wordBytes(flags)), 0u);
    if (!header.empty()) {
        EXPECT_EQ(ini.writeData(quillet::kSettingsApplication, "PrntHead", header + '\0'), 0u);
    }
    // The program, script and configuration paths reach the shell as $0, $1 and $2, not pasted
    // into the command, so blanks and shell characters stay plain text. LD_DEBUG=libs makes the
    // dynamic loader report its libraries on standard error, where the tests look for them.
    return testing_support::runProgram(
        {"/bin/sh", "-c",
         "XDG_CONFIG_HOME=\"$2\" LD_DEBUG=libs exec \"$0\" -B \"-@$1\" file.txt",
         QUILLET_PROGRAM, dir.file("scripts/main.scr"), dir.file("config")},
        {}, dir.path());
}

TEST(QuilletBatchPrint, PrintsPagesWithHeadersAndWrapIntoTheNamedPdf) {
    // Skipped when pdfTextMissing gives a reason, since without it the printed text cannot be read
    // back.
    if (!testing_support::pdfTextMissing().empty()) GTEST_SKIP() << testing_support::pdfTextMissing();
    TempDir dir;
    fs::create_directories(dir.file("my prints"));
    const std::string pdf = dir.file("my prints/out $x `y`.pdf");
    // A file already holds the named PDF: the print must leave it alone and land in the "-2" name
    // beside it.
    dir.write("my prints/out $x `y`.pdf", "an older print");
    const std::string text = "alpha\tbeta\r\n" + std::string(100, 'q') + " end\r\nsecond\fpage two\r\n";
    const auto r = printRun(dir, "hilall();\nprint(hiltxt, prnthead);\n", pdf,
                            quillet::setting::kDefaults | quillet::setting::kWrapText, text,
                            "Page $$(page) of $$(name)");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("Qt"), std::string::npos) << "batch printing loads no Qt library";
    EXPECT_NE(r.err.find("calling init: "), std::string::npos) << "the loader's account";
    EXPECT_EQ(readFile(pdf), "an older print");
    const std::optional<std::string> got = testing_support::pdfText(dir.file("my prints/out $x `y`-2.pdf"));
    ASSERT_TRUE(got.has_value());
    // The extracted text marks each page break with a form feed.
    const std::size_t split = got->find('\f');
    ASSERT_NE(split, std::string::npos) << *got;
    const std::string first = got->substr(0, split);
    const std::string second = got->substr(split + 1);
    EXPECT_EQ(first.rfind("Page 1 of file.txt\n", 0), 0u) << first;
    // The TAB expands to the next stop: "alpha" takes 5 columns, so three blanks bring "beta" to
    // column 8.
    EXPECT_NE(first.find("alpha   beta"), std::string::npos) << first;
    // With kWrapText the 100-'q' line breaks after 87 characters, leaving 13 q's and " end" on the
    // next line.
    EXPECT_NE(first.find(std::string(87, 'q') + "\n" + std::string(13, 'q') + " end"), std::string::npos)
        << first;
    // The form feed in "second\fpage two" starts a new page, so only "second" stays on page 1.
    EXPECT_NE(first.find("second"), std::string::npos);
    EXPECT_EQ(first.find("page two"), std::string::npos);
    EXPECT_EQ(second.rfind("Page 2 of file.txt\n", 0), 0u) << second;
    EXPECT_NE(second.find("page two"), std::string::npos);
}

TEST(QuilletBatchPrint, APdfThatCannotBeWrittenIsOneLineOnStandardError) {
    TempDir dir;
    const auto r = printRun(dir, "print(\"text\", \"\");\nins(\"not reached\", 1);\n",
                            dir.file("no such folder/out.pdf"), quillet::setting::kDefaults, "x\n");
    EXPECT_EQ(r.exitCode, 1);
    const std::size_t at = r.err.find("@PrintText: rc = 2 ");
    ASSERT_NE(at, std::string::npos) << r.err;
    // The failure is reported once, as one line.
    EXPECT_EQ(r.err.find("@PrintText", at + 1), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("no such folder")));
}

} // namespace
