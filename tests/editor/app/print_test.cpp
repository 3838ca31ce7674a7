// Printing in the window, on the "PDF file" queue read back with pdftotext: File > Print's dialog
// (the range, wrap, headers with their fields, the indent and the settings it keeps), the
// printer font dialog, Print Setup's queues, the path a script's print() shares, and errors.
#include "app_fixture.h"

#include "editor/app/print_window.h"
#include "editor/core/editor.h"
#include "editor/core/settings_word.h"
#include "editor/dispatch/commands.h"
#include "pdf_text.h"
#include "qt_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

using app_testing::WindowTest;
using quillet::app::MainWindow;
using namespace quillet::app;
namespace cmd = quillet::cmd;

// Looks a child up by the object name that is its decimal id, so a dialog's controls are found by
// the same numbers the code gives them. A missing control is recorded as a non-fatal failure and
// the caller gets nullptr back.
template <class W> W* control(QWidget& dialog, int id) {
    W* w = dialog.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

class PrintTest : public WindowTest {
protected:
    // Every test prints a document named "my file.c", which the $$(name) header field shows. The
    // '|' in `text` marks the cursor, as state() prints it. With printPdf set and the PDF queue
    // selected, printing writes to printed.pdf in the test folder.
    std::unique_ptr<MainWindow> openForPdf(std::string_view text) {
        auto window = openText(text, "my file.c");
        window->settingsStore().settings().printPdf = dir.file("printed.pdf");
        window->printing().selectQueue(window->printing().pdfQueue());
        return window;
    }
    // File > Print with `fill` filling the dialog in, then "~Print" (or "~Cancel").
    void printWith(MainWindow& window, std::function<void(QWidget&)> fill, int button = 1) {
        // The handler must be in place before the command is dispatched, because the dialog is
        // modal. It checks that this is the Print dialog, lets `fill` set the controls, then
        // clicks the push button whose object name is `button`.
        testing_support::whenModalShows([fill, button](QWidget& dialog) {
            EXPECT_EQ(dialog.objectName(), QString::number(kPrintDialog));
            EXPECT_EQ(dialog.windowTitle(), "Print");
            fill(dialog);
            control<QPushButton>(dialog, button)->click();
        });
        // settle() lets queued work finish, so the PDF and the settings are final before the
        // caller reads them.
        quillet::dispatchCommand(window.dispatcher(), cmd::Print);
        settle();
    }
    // The pages of the last PDF, trailing blanks taken off each line.
    std::vector<std::string> pages(MainWindow& window) {
        // If pdftotext cannot read the file, the failure names the path. Splitting the empty
        // string then leaves a page count that the caller's size assertion rejects.
        std::optional<std::string> text = testing_support::pdfText(window.printing().lastPdf());
        EXPECT_TRUE(text.has_value()) << window.printing().lastPdf();
        return testing_support::pdfPages(text.value_or(""));
    }
};

// Skips a test only when pdfTextMissing() gives a reason, which is then shown. Tests that never
// read a PDF back, such as the cancel and dialog tests, do not use it.
#define SKIP_WITHOUT_PDFTOTEXT()                                                                   \
    if (!testing_support::pdfTextMissing().empty())                                               \
    GTEST_SKIP() << testing_support::pdfTextMissing()

TEST_F(PrintTest, TheBlockOnlyWithItsHeaderFields) {
    SKIP_WITHOUT_PDFTOTEXT();
    auto window = openForPdf("before\n|in the block\nafter\n");
    // Shift+Down from the start of the middle line selects that whole line, up to the start of
    // "after".
    keys(*window, "S-Down");
    ASSERT_EQ(state(*window), "before\n[in the block\n]|after\n");
    // With a block marked, the Selection range is offered and chosen by default.
    printWith(*window, [](QWidget& d) {
        EXPECT_TRUE(control<QRadioButton>(d, kPrintSelectionButton)->isEnabled());
        EXPECT_TRUE(control<QRadioButton>(d, kPrintSelectionButton)->isChecked());
        EXPECT_TRUE(control<QLabel>(d, kPrintWidthText)->text().endsWith(" characters"));
        control<QCheckBox>(d, kPrintHeadersBox)->setChecked(true);
        // $$(page) becomes the page number, $$(name) the file name, and $$() a line break. So the
        // page should start "Page 1 of my file.c", then "second" on the next line.
        control<QLineEdit>(d, kPrintHeaderField)->setText("Page $$(page) of $$(name)$$()second");
    });
    // No message box came up, so printing succeeded.
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{});
    const std::vector<std::string> got = pages(*window);
    ASSERT_EQ(got.size(), 1u);
    // rfind(x, 0) == 0 checks that the page begins with the header.
    EXPECT_EQ(got[0].rfind("Page 1 of my file.c\nsecond\n", 0), 0u) << got[0];
    EXPECT_NE(got[0].find("in the block"), std::string::npos);
    EXPECT_EQ(got[0].find("before"), std::string::npos);
    EXPECT_EQ(got[0].find("after"), std::string::npos);
    // The header and the flag are kept for the next time, and saved.
    quillet::Settings& s = window->settingsStore().settings();
    // The header is kept verbatim, field codes and all. The Headers box becomes the editor setting
    // kPageHeaders, and `changed` marks the settings for saving.
    EXPECT_EQ(s.printHeader, "Page $$(page) of $$(name)$$()second");
    EXPECT_TRUE(window->editor().setting(quillet::setting::kPageHeaders));
    EXPECT_TRUE(s.changed);
}

TEST_F(PrintTest, AllOfItWrappedWithFormFeedsOnNewPages) {
    SKIP_WITHOUT_PDFTOTEXT();
    // The form feed between "one" and "two" must start a new page. The 150 z's are one word wider
    // than the print width, so wrapping has to break inside it.
    std::string text = "one\ftwo\n" + std::string(150, 'z') + " tail\nthree|\n";
    auto window = openForPdf(text);
    printWith(*window, [](QWidget& d) {
        // Without a block, Selection is disabled and All is chosen.
        EXPECT_FALSE(control<QRadioButton>(d, kPrintSelectionButton)->isEnabled());
        EXPECT_TRUE(control<QRadioButton>(d, kPrintAllButton)->isChecked());
        control<QCheckBox>(d, kPrintWrapBox)->setChecked(true);
        control<QCheckBox>(d, kPrintHeadersBox)->setChecked(false);
    });
    const std::vector<std::string> got = pages(*window);
    ASSERT_EQ(got.size(), 2u);
    // Page 1 holds only the text before the form feed.
    EXPECT_EQ(got[0], "one\n");
    EXPECT_EQ(got[1].rfind("two\n", 0), 0u) << got[1];
    EXPECT_NE(got[1].find("\nthree"), std::string::npos);
    // The long word is cut at the width, and nothing of it is lost.
    std::string joined;
    // Gathers every 'z' on page 2. All 150 are there, but the next check finds no unbroken run of
    // 150, so the word was split across lines.
    for (char c : got[1])
        if (c == 'z') joined += c;
    EXPECT_EQ(joined, std::string(150, 'z'));
    EXPECT_EQ(got[1].find(std::string(150, 'z')), std::string::npos);
}

// No PDF is written or read here, so the test runs even without pdftotext.
TEST_F(PrintTest, CancelKeepsIndentAndHeaderAndTheWidthFollowsTheIndent) {
    auto window = openForPdf("text|\n");
    printWith(
        *window,
        [](QWidget& d) {
            QLabel* width = control<QLabel>(d, kPrintWidthText);
            // The label reads like "<n> characters", and the leading number is the printable
            // width.
            const int before = width->text().split(' ').front().toInt();
            control<QCheckBox>(d, kPrintIndentBox)->setChecked(true);
            QLineEdit* indent = control<QLineEdit>(d, kPrintIndentField);
            // The indent field starts at 0.00.
            EXPECT_EQ(indent->text(), "0.00");
            // 2.54 here is one inch, which is kept below as 1200 pixels of the PDF queue.
            indent->setText("2.54");
            // setText() does not emit textEdited, which only user edits send. It is emitted by
            // hand so the dialog recomputes the width, which must shrink but stay positive.
            Q_EMIT indent->textEdited(indent->text());
            const int after = width->text().split(' ').front().toInt();
            EXPECT_GT(before, after);
            EXPECT_GT(after, 0);
            control<QLineEdit>(d, kPrintHeaderField)->setText("kept");
        },
        2);
    EXPECT_EQ(window->printing().lastPdf(), "");
    quillet::Settings& s = window->settingsStore().settings();
    EXPECT_EQ(s.printIndent, 1200u); // an inch at the PDF queue's 1200 pixels to the inch
    EXPECT_EQ(s.printHeader, "kept");
    EXPECT_TRUE(window->editor().setting(quillet::setting::kIndentText));
    EXPECT_TRUE(s.changed);
}

TEST_F(PrintTest, PrinterFontDialogKeepsTheChosenFont) {
    auto window = openForPdf("text|\n");
    quillet::Settings& s = window->settingsStore().settings();
    // Opens the printer font dialog from File > Print, runs `inFont` in it, and cancels Print.
    auto throughFonts = [&](std::function<void(QWidget&)> inFont) {
        printWith(
            *window,
            [&](QWidget& d) {
                testing_support::whenModalShows(inFont);
                control<QPushButton>(d, kPrintFontsButton)->click();
            },
            2);
    };
    // Each family listed in turn, at 14 points, bold; the dialog then opens on that choice
    // (also for an alias such as "Monospace", which is drawn in another family).
    int families = 1;
    for (int row = 0; row < families; ++row) {
        QString family;
        throughFonts([&](QWidget& font) {
            EXPECT_EQ(font.objectName(), QString::number(kPrinterFontDialog));
            EXPECT_EQ(font.windowTitle(), "Select Monospaced Printer Font");
            QListWidget* list = control<QListWidget>(font, kPrinterFontList);
            ASSERT_GT(list->count(), 0);
            families = list->count();
            // Entries read "@<n>: <family>", and section(": ", 1) keeps the family after the first
            // ": ".
            EXPECT_TRUE(list->item(0)->text().startsWith("@0: "));
            list->setCurrentRow(row);
            family = list->item(row)->text().section(": ", 1);
            auto* size = control<QSpinBox>(font, kPrinterFontSizeSpin);
            EXPECT_EQ(size->minimum(), 4);
            EXPECT_EQ(size->maximum(), 32);
            size->setValue(14);
            control<QCheckBox>(font, kPrinterFontBoldBox)->setChecked(true);
            EXPECT_TRUE(control<QLabel>(font, kPrinterFontPoints)->text().endsWith(" Point"));
            EXPECT_TRUE(control<QLabel>(font, kPrinterFontCell)->text().contains(" x "));
            // Button 1 is OK, which stores the choice.
            control<QPushButton>(font, 1)->click();
        });
        EXPECT_EQ(QString::fromStdString(s.printerFontTitle), family);
        EXPECT_NE(s.printerFont.selection & 0x20, 0);
        // 14 points is stored as 140, in tenths of a point.
        EXPECT_EQ(s.printerFontExtra.pointSize, 140u);
        EXPECT_TRUE(s.changed);
        // Reopened, the dialog shows the stored row, size and bold. Cancel (2) leaves them as they
        // are.
        throughFonts([&](QWidget& font) {
            EXPECT_EQ(control<QListWidget>(font, kPrinterFontList)->currentRow(), row) << family.toStdString();
            EXPECT_EQ(control<QSpinBox>(font, kPrinterFontSizeSpin)->value(), 14);
            EXPECT_TRUE(control<QCheckBox>(font, kPrinterFontBoldBox)->isChecked());
            control<QPushButton>(font, 2)->click();
        });
    }
}

TEST_F(PrintTest, PrintSetupListsThePdfQueueLastAndSelects) {
    auto window = openForPdf("text|\n");
    Printing& printing = window->printing();
    // The queue list must not be empty and must end with the "PDF file" queue.
    const std::vector<std::string> names = printing.queueNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "PDF file");
    testing_support::whenModalShows([&](QWidget& d) {
        EXPECT_EQ(d.windowTitle(), "Printer Selection");
        QListWidget* list = control<QListWidget>(d, kPrintQueueList);
        EXPECT_EQ(list->count(), static_cast<int>(names.size()));
        // The list opens on the selected queue, which openForPdf set to the PDF queue. OK keeps
        // it.
        EXPECT_EQ(list->currentRow(), printing.pdfQueue());
        EXPECT_NE(d.findChild<QPushButton*>(QString::number(kPrinterSetupButton)), nullptr);
        control<QPushButton>(d, 1)->click();
    });
    quillet::dispatchCommand(window->dispatcher(), cmd::PrintSetup);
    settle();
    EXPECT_EQ(printing.selectedQueue(), printing.pdfQueue());
}

// printText is the call a script's print() makes; it returns 0 when printing succeeds.
TEST_F(PrintTest, ScriptsPrintThroughTheSamePathAndNeverOverAFile) {
    SKIP_WITHOUT_PDFTOTEXT();
    auto window = openForPdf("x|\n");
    // printed.pdf already exists, so the output goes to printed-2.pdf and the old file stays as it
    // was.
    dir.write("printed.pdf", "an older file");
    ASSERT_EQ(window->printing().printText("from a script\n", "Head $$(name)"), 0u);
    EXPECT_EQ(window->printing().lastPdf(), dir.file("printed-2.pdf"));
    EXPECT_EQ(testing_support::readFile(dir.file("printed.pdf")), "an older file");
    const std::vector<std::string> got = pages(*window);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind("Head my file.c\n", 0), 0u) << got[0];
    EXPECT_NE(got[0].find("from a script"), std::string::npos);
}

TEST_F(PrintTest, AnUnwritablePdfFolderShowsTheSystemError) {
    auto window = openForPdf("x|\n");
    // The folder does not exist, so the PDF cannot be opened.
    window->settingsStore().settings().printPdf = dir.file("missing folder/out.pdf");
    printWith(*window, [](QWidget&) {});
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The one box names OpenPdfFile and the error code 2, and printText returns that same code.
    EXPECT_EQ(boxes.boxes[0].rfind("@OpenPdfFile | rc = 2 ", 0), 0u) << boxes.boxes[0];
    EXPECT_EQ(window->printing().printText("x", ""), 2u);
}

} // namespace
