// Printing in the window: queues, Print Setup, Print, the printer font and the job on QPainter.
#include "editor/app/print_window.h"

#include "common/dialog_placement.h"
#include "common/message_boxes.h"
#include "editor/app/editor_font.h"
#include "editor/app/font_dialog.h"
#include "editor/app/help_panels.h"
#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/settings_word.h"
#include "editor/files/file_session.h"
#include "editor/print/page_engine.h"
#include "editor/print/print_clock.h"
#include "editor/settings/settings_profile.h"
#include "platform/files.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdio>

#include <unistd.h>

namespace quillet::app {

namespace {

constexpr double kMetresPerInch = 0.0254;

// The printer font: its face and weight from the settings, at its point size (the printer's
// pixels are not the screen's, so even a font chosen by height prints by its points).
QFont printerFont(const Settings& s) {
    QFont font = fontFromAttributes(s.printerFont, s.printerFontExtra);
    font.setPointSize(print::printerPoints(s.printerFontExtra.pointSize));
    return font;
}

// A printed line's bytes as text for Qt.
QString lineText(std::string_view bytes, TextEncoding encoding) {
    // Only CP850 is converted. Every other encoding is read as UTF-8.
    if (encoding == TextEncoding::Cp850) return qtText(cp850ToUtf8(bytes));
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The width of one character cell of a fixed-pitch font on the printer.
int cellWidth(const QFontMetrics& m) {
    // The width of 'M' stands for one cell. It is at least 1, so the divisions by the cell width
    // in lineWidth and print never divide by zero.
    return std::max(1, m.horizontalAdvance(QLatin1Char('M')));
}

// The text of the current buffer: the highlighted block (on whole characters and line ends, as
// every block command takes it), or everything but the EOF character.
std::string bufferText(Editor& ed, bool blockOnly) {
    EditorLock::Guard guard(ed.lock);
    const TextBuffer& b = ed.buf();
    Offset lo = 0;
    // length - 1 leaves out the final EOF character. An empty buffer gives hi = 0, and the check
    // below then returns an empty text.
    Offset hi = b.length > 0 ? b.length - 1 : 0;
    if (blockOnly) {
        const Block block = selectedBlock(ed);
        lo = block.lo;
        hi = block.hi;
    }
    // An empty block (lo == hi) or an inverted range yields an empty string.
    if (hi <= lo) return {};
    // The range comes back as two spans, which are joined first then second to give the text in
    // order.
    const BufferText::Parts parts = b.text.parts(lo, hi);
    std::string out(parts.first, parts.firstSize);
    out.append(parts.second, parts.secondSize);
    return out;
}

bool blockHighlighted(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    const Block block = selectedBlock(ed);
    return block.lo != block.hi;
}

// Sets or clears the bit under the editor lock. The settings are marked changed even when the bit
// already had the requested value.
void setFlag(Editor& ed, Settings& settings, std::uint32_t bit, bool on) {
    EditorLock::Guard guard(ed.lock);
    if (on)
        ed.settings |= bit;
    else
        ed.settings &= ~bit;
    settings.changed = true;
}

bool flagSet(Editor& ed, std::uint32_t bit) {
    EditorLock::Guard guard(ed.lock);
    return (ed.settings & bit) != 0;
}

// The page engine's slots on a printer's page, with the progress window's text kept current.
class PainterSink final : public print::PageSink {
public:
    // left and right are the x range for text and rules. The metrics come from the painter's font
    // when the sink is built, so the printer font must be set on the painter before this (print
    // sets it first).
    PainterSink(QPrinter& printer, QPainter& painter, int left, int right, TextEncoding encoding,
                QLabel& progress)
        : printer_(printer), painter_(painter), left_(left), right_(right), encoding_(encoding),
          progress_(progress), metrics_(painter.fontMetrics()) {}

    // Events other than user input are processed so that the progress window repaints with the new
    // page number. Only pages after the first call newPage, because QPainter::begin already opened
    // page 1. failedAtNewPage lets print report "@NewFrame" rather than "@EndDoc".
    bool beginPage(int page) override {
        std::array<char, 64> text{};
        std::snprintf(text.data(), text.size(), kProgressText, page);
        progress_.setText(text.data());
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (page > 1 && !printer_.newPage()) {
            failedAtNewPage = true;
            return false;
        }
        return true;
    }
    void headerLine(int row, std::string_view text) override { line(row, text); }
    void rule(int row) override {
        // The rule runs through the middle of its row. With a line height of 40, row 2 gives y =
        // 80 + 20 = 100.
        const int y = row * lineHeight() + lineHeight() / 2;
        painter_.drawLine(left_, y, right_, y);
    }
    void textLine(int row, std::string_view text) override { line(row, text); }

    int lineHeight() const { return std::max(1, metrics_.lineSpacing()); }

    bool failedAtNewPage = false;

private:
    void line(int row, std::string_view text) {
        // Empty lines are skipped, but their rows still take up space.
        if (text.empty()) return;
        painter_.drawText(left_, row * lineHeight() + metrics_.ascent(),
                          lineText(text, encoding_));
    }

    QPrinter& printer_;
    QPainter& painter_;
    int left_;
    int right_;
    TextEncoding encoding_;
    QLabel& progress_;
    QFontMetrics metrics_;
};

} // namespace

// The queue list holds every available printer followed by the PDF queue. The default printer is
// selected if present, else the first printer, else the PDF queue. printers_ has one slot per
// queue, including the PDF queue, and each slot stays empty until it is first used.
Printing::Printing(QWidget* owner, Editor& ed, Settings& settings, EditorUi& ui, HelpShower help)
    : owner_(owner), ed_(ed), settings_(settings), ui_(ui), help_(std::move(help)) {
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    selected_ = -1;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        if (info.printerName() == defaultName) selected_ = static_cast<int>(printerNames_.size());
        printerNames_.push_back(stdText(info.printerName()));
        printerComments_.push_back(stdText(info.description()));
    }
    printers_.resize(printerNames_.size() + 1);
    if (selected_ < 0) selected_ = printerNames_.empty() ? pdfQueue() : 0;
}

Printing::~Printing() = default;

// A printer is listed by its description, or by its name when the description is empty. The PDF
// entry comes last, so its index equals the number of printers.
std::vector<std::string> Printing::queueNames() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < printerNames_.size(); ++i)
        out.push_back(printerComments_[i].empty() ? printerNames_[i] : printerComments_[i]);
    out.emplace_back(kPdfQueueName);
    return out;
}

int Printing::pdfQueue() const {
    return static_cast<int>(printerNames_.size());
}

void Printing::selectQueue(int index) {
    // Indices outside 0..pdfQueue() are ignored, so selected_ always points at a slot in
    // printers_.
    if (index >= 0 && index <= pdfQueue()) selected_ = index;
}

// Each queue's QPrinter is made on first use and then kept. Page setup changes made through
// queueProperties therefore last for later jobs on that queue during the run.
QPrinter& Printing::printer() {
    std::unique_ptr<QPrinter>& p = printers_[static_cast<std::size_t>(selected_)];
    if (!p) {
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (selected_ == pdfQueue())
            p->setOutputFormat(QPrinter::PdfFormat);
        else
            p->setPrinterName(qtText(printerNames_[static_cast<std::size_t>(selected_)]));
    }
    return *p;
}

int Printing::lineWidth() {
    QPrinter& p = printer();
    const QFontMetrics m(printerFont(settings_), &p);
    const int page = p.pageLayout().paintRectPixels(p.resolution()).width();
    // The indent is capped at 2^30 so the cast to int cannot overflow. It counts only when the
    // Indent Text flag is set.
    const int indent = flagSet(ed_, setting::kIndentText) ? static_cast<int>(std::min<std::uint32_t>(
                                                                settings_.printIndent, 1u << 30))
                                                          : 0;
    // For example, a 4800 px page with a 600 px indent and 60 px cells gives 70 characters. The
    // result is never below 1.
    return std::max(1, (page - indent) / cellWidth(m));
}

// The print settings are copied under the lock, so the job runs on a consistent snapshot. For the
// PDF queue, a file is reserved first and used as the output name. dropReserved deletes that file
// on every failure after it was reserved.
Printing::Outcome Printing::print(const std::string& text, const std::string& header) {
    print::PrintSettings s;
    {
        EditorLock::Guard guard(ed_.lock);
        s = print::printSettingsOf(ed_, settings_);
    }
    QPrinter& p = printer();
    std::string reserved;
    if (selected_ == pdfQueue()) {
        const platform::ReturnCode rc = print::reservePdfFile(s.pdfPath, reserved);
        // The second member names the failed step, which printCommand passes to showSystemError as
        // the caption.
        if (rc != platform::rc::NoError) return {rc, "@OpenPdfFile"};
        p.setOutputFileName(qtText(reserved));
    }
    const std::string name = s.file.empty() ? print::kUntitled : baseNameOf(s.file);
    p.setDocName(qtText(name));
    auto dropReserved = [&] {
        if (!reserved.empty()) platform::deleteFile(reserved);
    };

    QDialog progress(owner_);
    prepareDialog(progress, kPrintProgressDialog, "Printing");
    auto* progressText = new QLabel(&progress);
    progressText->setObjectName(QString::number(kPrintProgressText));
    // The label is sized for a five-digit page number, so the progress window does not grow as
    // pages advance.
    progressText->setMinimumWidth(progressText->fontMetrics().horizontalAdvance(
        QString::fromLatin1(kProgressText).replace(QLatin1String("%d"), QLatin1String("00000"))));
    (new QVBoxLayout(&progress))->addWidget(progressText);

    QPainter painter;
    if (!painter.begin(&p)) {
        dropReserved();
        return {platform::rc::OpenFailed, "@StartDoc"};
    }
    progress.adjustSize();
    common::centreOnScreen(progress);
    progress.show();
    painter.setFont(printerFont(settings_));
    const QRect page = p.pageLayout().paintRectPixels(p.resolution());
    const int cell = cellWidth(painter.fontMetrics());
    // The indent is clamped so that at least one cell width of the page remains for text.
    const int indent =
        s.indent ? static_cast<int>(std::min<std::uint32_t>(s.indentPixels,
                                                            static_cast<std::uint32_t>(
                                                                std::max(0, page.width() - cell))))
                 : 0;
    PainterSink sink(p, painter, indent, page.width(), s.encoding, *progressText);
    print::PageLayout layout;
    // Lines per page are the whole rows that fit the page height. The header and rule rows come
    // out of this count as well.
    layout.linesPerPage = page.height() / sink.lineHeight();
    // The characters per line follow the same formula as lineWidth, so the width shown in the
    // Print dialog matches the job.
    layout.rules = {s.wrap, (page.width() - indent) / cell, s.expandTabs, s.tabSize, s.encoding};
    const print::Stamp now = print::stampNow(print::localClockForm());
    // The page engine returns the number of pages it printed. A result of 0 counts as a failure,
    // as does a failed end().
    const int pages = print::printPages(text, header, {s.file, now.date, now.time}, layout, sink);
    const bool ended = painter.end();
    progress.close();
    if (pages == 0 || !ended) {
        dropReserved();
        return {platform::rc::WriteFault, sink.failedAtNewPage ? "@NewFrame" : "@EndDoc"};
    }
    // Only a PDF job that succeeded updates lastPdf_. A failed job's reserved file has already
    // been deleted.
    if (!reserved.empty()) lastPdf_ = reserved;
    return {};
}

platform::ReturnCode Printing::printText(const std::string& text, const std::string& header) {
    return print(text, header).rc;
}

// The header text is used only when the Page headers flag is set. The wait cursor is restored
// before any error box is shown.
void Printing::printCommand() {
    std::string text;
    if (!runPrintDialog(text)) return;
    const std::string header = flagSet(ed_, setting::kPageHeaders) ? settings_.printHeader : "";
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome outcome = print(text, header);
    QApplication::restoreOverrideCursor();
    if (outcome.rc != platform::rc::NoError) ui_.showSystemError(outcome.step, outcome.rc);
}

bool Printing::runPrintDialog(std::string& text) {
    // The printer's dots per inch are converted to dots per metre, so the indent field can be
    // shown and read in centimetres.
    const double perMetre = printer().resolution() / kMetresPerInch;
    FormDialog dialog(owner_, kPrintDialog, "Print");
    const bool block = blockHighlighted(ed_);
    auto* selection = new QRadioButton(buttonText("Print ~Selection"), &dialog);
    auto* all = new QRadioButton(buttonText("Print ~All"), &dialog);
    selection->setObjectName(QString::number(kPrintSelectionButton));
    all->setObjectName(QString::number(kPrintAllButton));
    // Print Selection is enabled only when a block is highlighted. In that case it is preselected,
    // otherwise Print All is.
    selection->setEnabled(block);
    (block ? selection : all)->setChecked(true);
    auto* range = new QHBoxLayout;
    range->addWidget(selection);
    range->addWidget(all);
    range->addStretch();
    dialog.body().addLayout(range);

    auto* wrapRow = new QHBoxLayout;
    QCheckBox* wrap = addCheckBox(&dialog, *wrapRow, "~Wrap text", kPrintWrapBox);
    auto* width = new QLabel(&dialog);
    width->setObjectName(QString::number(kPrintWidthText));
    wrapRow->addWidget(width);
    wrapRow->addStretch();
    dialog.body().addLayout(wrapRow);

    auto* indentRow = new QHBoxLayout;
    QCheckBox* indent = addCheckBox(&dialog, *indentRow, "~Indent Text", kPrintIndentBox);
    auto* indentField =
        new QLineEdit(qtText(print::indentCentimetres(settings_.printIndent, perMetre)), &dialog);
    indentField->setObjectName(QString::number(kPrintIndentField));
    indentField->setMaxLength(8);
    indentField->setMaximumWidth(indentField->fontMetrics().horizontalAdvance("000000.00") + 12);
    indentRow->addWidget(indentField);
    indentRow->addWidget(new QLabel("cm", &dialog));
    indentRow->addStretch();
    dialog.body().addLayout(indentRow);

    QCheckBox* headers = addCheckBox(&dialog, dialog.body(), "~Enable Page headers",
                                     kPrintHeadersBox);
    auto* header = new QLineEdit(qtText(settings_.printHeader), &dialog);
    header->setObjectName(QString::number(kPrintHeaderField));
    header->setMaxLength(static_cast<int>(kPathFieldSize - 1));
    header->setMinimumWidth(header->fontMetrics().averageCharWidth() * 48);
    dialog.body().addWidget(header);

    // The boxes are checked before their toggled handlers are connected. These first settings
    // therefore do not write the flags back or mark the settings changed.
    wrap->setChecked(flagSet(ed_, setting::kWrapText));
    indent->setChecked(flagSet(ed_, setting::kIndentText));
    headers->setChecked(flagSet(ed_, setting::kPageHeaders));

    // lineWidth reads the Indent Text flag and settings_.printIndent. The indent handlers
    // therefore update those values before refreshing the width.
    auto refreshWidth = [&] {
        width->setText(QString("%1 characters").arg(lineWidth()));
    };
    // The indent and the header are stored however the dialog ends.
    auto storeFields = [&] {
        const std::uint32_t pixels = print::indentPixels(stdText(indentField->text()), perMetre);
        const std::string text = stdText(header->text());
        if (pixels != settings_.printIndent || text != settings_.printHeader)
            settings_.changed = true;
        settings_.printIndent = pixels;
        settings_.printHeader = text;
    };
    // Toggling a box changes the editor's flag at once. A cancelled dialog does not undo it.
    QObject::connect(wrap, &QCheckBox::toggled, &dialog,
                     [&](bool on) { setFlag(ed_, settings_, setting::kWrapText, on); });
    QObject::connect(indent, &QCheckBox::toggled, &dialog, [&](bool on) {
        setFlag(ed_, settings_, setting::kIndentText, on);
        refreshWidth();
    });
    QObject::connect(headers, &QCheckBox::toggled, &dialog,
                     [&](bool on) { setFlag(ed_, settings_, setting::kPageHeaders, on); });
    QObject::connect(indentField, &QLineEdit::textEdited, &dialog, [&] {
        storeFields();
        refreshWidth();
    });
    // Header edits only mark the settings changed here. The text itself is stored by storeFields
    // when the dialog ends.
    QObject::connect(header, &QLineEdit::textEdited, &dialog, [&] { settings_.changed = true; });

    QPushButton* fonts = addButton(&dialog, dialog.buttons(), "~Fonts...", kPrintFontsButton);
    QObject::connect(fonts, &QPushButton::clicked, &dialog, [&] {
        runPrinterFontDialog();
        refreshWidth();
    });
    dialog.addOk({}, "~Print");
    dialog.addCancel();
    dialog.addHelp(help_, kPrintHelp);
    refreshWidth();
    const bool accepted = dialog.run() == QDialog::Accepted;
    // storeFields runs whether the dialog was accepted or cancelled, so the indent and header are
    // kept in both cases.
    storeFields();
    if (!accepted) return false;
    // The dialog is hidden before the buffer text is read and the job starts, so it is not left on
    // screen during printing.
    dialog.hide();
    text = bufferText(ed_, selection->isChecked());
    return true;
}

void Printing::runPrinterFontDialog() {
    QPrinter& p = printer();
    const std::vector<std::string> families = fixedPitchFamilies();
    QDialog dialog(owner_);
    prepareDialog(dialog, kPrinterFontDialog, "Select Monospaced Printer Font");
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QString::number(kPrinterFontList));
    for (std::size_t i = 0; i < families.size(); ++i)
        list->addItem(qtText(fontListItem(static_cast<int>(i), families[i])));
    auto* frame = new QGroupBox(&dialog);
    frame->setObjectName(QString::number(kPrinterFontFrame));
    auto* cell = new QLabel(frame);
    auto* style = new QLabel(frame);
    auto* points = new QLabel(frame);
    cell->setObjectName(QString::number(kPrinterFontCell));
    style->setObjectName(QString::number(kPrinterFontStyle));
    points->setObjectName(QString::number(kPrinterFontPoints));
    auto* size = new QSpinBox(frame);
    size->setObjectName(QString::number(kPrinterFontSizeSpin));
    size->setRange(print::kSmallestPrinterPoints, print::kLargestPrinterPoints);
    size->setSuffix(" pt");
    auto* details = new QVBoxLayout(frame);
    details->addWidget(cell);
    details->addWidget(style);
    details->addWidget(points);
    details->addWidget(size);
    QCheckBox* bold = addCheckBox(frame, *details, "~bold", kPrinterFontBoldBox);
    details->addStretch();
    frame->setMinimumWidth(frame->fontMetrics().averageCharWidth() * 24);

    auto chosen = [&] {
        const int row = list->currentRow();
        // With no row selected, the family falls back to that of the current printer font. Size
        // and bold always come from the controls.
        QFont font = row >= 0 ? QFont(qtText(families[static_cast<std::size_t>(row)]))
                              : printerFont(settings_);
        font.setPointSize(size->value());
        font.setBold(bold->isChecked());
        return font;
    };
    auto show = [&] {
        const int row = list->currentRow();
        if (row < 0) return;
        const QString family = qtText(families[static_cast<std::size_t>(row)]);
        frame->setTitle("Selected");
        // The size box is enabled only for scalable families.
        size->setEnabled(QFontDatabase::isScalable(family));
        const QFont font = chosen();
        const QFontMetrics m(font, &p);
        // Shows the font's height on the printer by its cell width, both in printer pixels.
        cell->setText(QString("%1 x %2").arg(m.height()).arg(cellWidth(m)));
        style->setText(QFontDatabase::styleString(font));
        points->setText(QString("%1 Point").arg(QFontInfo(font).pointSize()));
    };
    QObject::connect(list, &QListWidget::currentRowChanged, &dialog, show);
    QObject::connect(size, &QSpinBox::valueChanged, &dialog, show);
    QObject::connect(bold, &QCheckBox::toggled, &dialog, show);

    auto* layout = new QVBoxLayout(&dialog);
    auto* top = new QHBoxLayout;
    top->addWidget(list, 1);
    top->addWidget(frame);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    QPushButton* ok = addButton(&dialog, *row, "~Ok", mb::IdOk);
    ok->setDefault(true);
    QPushButton* cancel = addButton(&dialog, *row, "~Cancel", mb::IdCancel);
    addHelpButton(&dialog, *row, help_, kPrinterFontHelp);
    row->addStretch();
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    const QFont current = printerFont(settings_);
    size->setValue(current.pointSize());
    bold->setChecked(current.bold());
    // The family chosen last, by the name it was listed under (an alias such as "Monospace"
    // stands for another family once drawn), else the family the font resolves to.
    auto it = std::find_if(families.begin(), families.end(), [&](const std::string& family) {
        // The match uses the title saved last, truncated to the same length as when it was stored.
        // An empty title never matches.
        return !settings_.printerFontTitle.empty() &&
               family.substr(0, kTitleFieldSize - 1) == settings_.printerFontTitle;
    });
    if (it == families.end())
        it = std::find(families.begin(), families.end(), stdText(QFontInfo(current).family()));
    // When neither the stored title nor the resolved family is in the list, the first family is
    // selected.
    list->setCurrentRow(it != families.end() ? static_cast<int>(it - families.begin()) : 0);
    dialog.adjustSize();
    common::centreOnScreen(dialog);
    // Cancelling, or ending with no row selected, leaves the printer font settings unchanged.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return;
    const QFont font = chosen();
    attributesFromFont(font, settings_.printerFont, settings_.printerFontExtra);
    settings_.printerFontExtra.outline = 1;
    // The point size is stored as the spin value times 10, so 11 pt is saved as 110.
    settings_.printerFontExtra.pointSize = static_cast<std::uint32_t>(size->value() * 10);
    // The title is truncated here in the same way as in the comparison above, so the same family
    // is found again next time.
    settings_.printerFontTitle =
        families[static_cast<std::size_t>(list->currentRow())].substr(0, kTitleFieldSize - 1);
    settings_.changed = true;
}

// The queue is selected as soon as its properties are asked for, even if the dialog that follows
// is cancelled.
void Printing::queueProperties(int index) {
    if (index < 0 || index > pdfQueue()) return;
    selectQueue(index);
    if (index == pdfQueue()) {
        // The "PDF file" queue's property is its file: a name that exists is not overwritten
        // (the job writes the next free numbered name), so the chooser does not ask.
        const QString name = QFileDialog::getSaveFileName(
            owner_, kPdfQueueName, qtText(settings_.printPdf), "PDF files (*.pdf)", nullptr,
            QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
        const std::string path = stdText(name);
        // A cancelled chooser (empty name) or a path too long for the settings field leaves the
        // PDF path as it was.
        if (path.empty() || path.size() >= kPathFieldSize) return;
        settings_.printPdf = path;
        settings_.changed = true;
        return;
    }
    // Page setup works on the selected queue's kept QPrinter, so its changes apply to later jobs
    // on that queue.
    QPageSetupDialog properties(&printer(), owner_);
    properties.exec();
}

void Printing::printSetup() {
    FormDialog dialog(owner_, kPrintSetupDialog, "Printer Selection");
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QString::number(kPrintQueueList));
    for (const std::string& name : queueNames())
        list->addItem(qtText(name));
    list->setCurrentRow(selected_);
    list->setMinimumWidth(list->fontMetrics().averageCharWidth() * 40);
    dialog.body().addWidget(list);
    // Activating an entry (a double click or Enter) accepts the dialog with that entry as the
    // choice.
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    dialog.addOk({}, "~OK");
    QPushButton* setup = addButton(&dialog, dialog.buttons(), "~Printer Setup", kPrinterSetupButton);
    QObject::connect(setup, &QPushButton::clicked, &dialog,
                     [&] { queueProperties(list->currentRow()); });
    dialog.addCancel();
    dialog.addHelp(help_, kPrintSetupHelp);
    list->setFocus();
    // Cancel keeps the current queue, unless Printer Setup already selected another one through
    // queueProperties.
    if (dialog.run() == QDialog::Accepted) selectQueue(list->currentRow());
}

} // namespace quillet::app
