// Printing in the window: the print queues (the printers Qt lists, the default one selected
// first, and the "PDF file" queue), Print Setup (3150 "Printer Selection"), Print (3192 "Print"),
// the printer font dialog (4400), the progress window (3190) and the job itself, drawn with
// QPainter from the page engine's lines. The script command print() and File > Print share
// printText.
#pragma once

#include "editor/app/window_kit.h"
#include "editor/print/print_job.h"
#include "platform/return_codes.h"

#include <memory>
#include <string>
#include <vector>

class QPrinter;
class QWidget;

namespace quillet {
struct Editor;
struct Settings;
class EditorUi;
} // namespace quillet

namespace quillet::app {

inline constexpr int kPrintSetupDialog = 3150;
inline constexpr int kPrintQueueList = 3151;
inline constexpr int kPrinterSetupButton = 3153;
inline constexpr int kPrintProgressDialog = 3190;
inline constexpr int kPrintProgressText = 3191;
inline constexpr int kPrintDialog = 3192;
inline constexpr int kPrintSelectionButton = 3193;
inline constexpr int kPrintAllButton = 3194;
inline constexpr int kPrintWrapBox = 3195;
inline constexpr int kPrintWidthText = 3196;
inline constexpr int kPrintIndentBox = 3197;
inline constexpr int kPrintIndentField = 3198;
inline constexpr int kPrintHeadersBox = 3199;
inline constexpr int kPrintHeaderField = 3200;
inline constexpr int kPrintFontsButton = 3201;
inline constexpr int kPrinterFontDialog = 4400;
inline constexpr int kPrinterFontList = 4401;
inline constexpr int kPrinterFontFrame = 4402;
inline constexpr int kPrinterFontCell = 4403;
inline constexpr int kPrinterFontStyle = 4404;
inline constexpr int kPrinterFontPoints = 4405;
inline constexpr int kPrinterFontSizeSpin = 4406;
inline constexpr int kPrinterFontBoldBox = 4407;

inline constexpr const char* kPdfQueueName = "PDF file";
inline constexpr const char* kProgressText = "Printing Page %d. Please Wait";

class Printing {
public:
    // Lists the queues (the start-up work of printing).
    Printing(QWidget* owner, Editor& ed, Settings& settings, EditorUi& ui, HelpShower help);
    ~Printing();
    Printing(const Printing&) = delete;
    Printing& operator=(const Printing&) = delete;

    // The queues as Print Setup lists them (the printers' descriptions, or names), the
    // "PDF file" queue last.
    std::vector<std::string> queueNames() const;
    int selectedQueue() const { return selected_; }
    void selectQueue(int index);
    int pdfQueue() const;

    // "Pr~int Setup...": dialog 3150.
    void printSetup();
    // "~Print...": dialog 3192, then the job on the selected queue; failures in system-error
    // boxes named after the failing step.
    void printCommand();
    // Prints `text` on the selected queue without asking, with `header` (none when empty):
    // 0, or the return code (the caller reports it).
    platform::ReturnCode printText(const std::string& text, const std::string& header);

    // The Print dialog's line width for the present font, indent and queue.
    int lineWidth();
    // The last file the "PDF file" queue wrote ("" before).
    const std::string& lastPdf() const { return lastPdf_; }

private:
    struct Outcome {
        platform::ReturnCode rc = platform::rc::NoError;
        std::string step;
    };
    QPrinter& printer(); // the selected queue's, made on first use and kept with its settings
    Outcome print(const std::string& text, const std::string& header);
    bool runPrintDialog(std::string& text);
    void runPrinterFontDialog();
    void queueProperties(int index);

    QWidget* owner_;
    Editor& ed_;
    Settings& settings_;
    EditorUi& ui_;
    HelpShower help_;
    std::vector<std::string> printerNames_;
    std::vector<std::string> printerComments_;
    std::vector<std::unique_ptr<QPrinter>> printers_; // one per queue, made when first needed
    int selected_ = 0;
    std::string lastPdf_;
};

} // namespace quillet::app
