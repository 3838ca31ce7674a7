// Goto Line, Statistics and Product Information.
#include "editor/app/info_dialogs.h"

#include "editor/app/help_panels.h"
#include "editor/app/icons.h"
#include "editor/dispatch/commands_context.h"
#include "editor/dispatch/goto_line.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <map>

#ifndef QUILLET_VERSION
// A build that defines QUILLET_VERSION itself keeps its own string; only without it does
// programVersion return this default.
#define QUILLET_VERSION "1.0"
#endif

namespace quillet::app {

namespace {

// The captions beside the Statistics dialog's fields, in the order shown.
const std::pair<int, const char*> kStatisticsCaptions[] = {
    {statistics_field::kPath, "File:"},
    {statistics_field::kFileKind, "State:"},
    {statistics_field::kModified, ""},
    {statistics_field::kEof, "EOF:"},
    {statistics_field::kEditLength, "Edit text length:"},
    {statistics_field::kEditCommitted, "Edit text memory:"},
    {statistics_field::kEditLines, "Edit text lines:"},
    {statistics_field::kErrorLength, "Error list length:"},
    {statistics_field::kErrorCommitted, "Error list memory:"},
    {statistics_field::kErrorLines, "Error list lines:"},
    {statistics_field::kUndoStore, "Undo store:"},
    {statistics_field::kScriptStore, "Script store:"},
    {statistics_field::kStringStore, "EA/function store:"},
    {statistics_field::kDictionary, "Dictionary:"},
    {statistics_field::kMemoryInUse, "Memory in use:"},
    {statistics_field::kMaxPrivateMemory, "Largest allocation:"},
    {statistics_field::kRegionSize, "Region size:"},
    {statistics_field::kTabSize, "Tab size:"},
    {statistics_field::kAutosave, ""},
    {statistics_field::kRemoteLink, ""},
    {statistics_field::kVersion, ""},
};

} // namespace

const char* programVersion() {
    return QUILLET_VERSION;
}

// Runs modally. The Ok handler turns the optional from acceptGotoLine into a bool, so an empty
// result is the case that does not accept. The reference captures are sound because dialog.run()
// finishes before the function returns.
bool runGotoLineDialog(QWidget* parent, Dispatcher& d, const HelpShower& help) {
    FormDialog dialog(parent, static_cast<int>(Dialog::GotoLine), "Goto Line");
    auto* label = new QLabel(buttonText("~Line[,column]:"), &dialog);
    dialog.body().addWidget(label);
    auto* field = new QLineEdit(qtText(gotoLineField(d)), &dialog);
    label->setBuddy(field); // the mnemonic goes to the field (and shows as one)
    // The object name is the control number 3102, in the same way as the Statistics labels are
    // named by their field id.
    field->setObjectName(QString::number(kGotoLineField));
    field->setMaxLength(static_cast<int>(kGotoLineFieldLimit));
    // Preselecting the last entry lets the first keystroke replace it.
    field->selectAll();
    dialog.body().addWidget(field);
    dialog.addOk([&] { return acceptGotoLine(d, stdText(field->text())).has_value(); });
    dialog.addCancel();
    dialog.addHelp(help, kGotoLineHelp);
    field->setFocus();
    // True only when the dialog ended as Accepted, which happens through the Ok handler returning
    // true.
    return dialog.run() == QDialog::Accepted;
}

void runStatisticsDialog(QWidget* parent, const std::vector<StatisticsField>& fields,
                         const HelpShower& help) {
    // If an id appears twice in fields, the later text wins. A caption id that is missing from
    // fields gets an empty string, because operator[] inserts an empty entry.
    std::map<int, std::string> texts;
    for (const StatisticsField& f : fields)
        texts[f.id] = f.text;
    FormDialog dialog(parent, static_cast<int>(Dialog::Statistics), "Statistics");
    auto* form = new QFormLayout;
    // Rows follow the table's order, not the order of fields. Ids in fields that have no caption
    // are never shown. An empty caption gives a row with no label text.
    for (const auto& [id, caption] : kStatisticsCaptions) {
        auto* value = new QLabel(qtText(texts[id]), &dialog);
        value->setObjectName(QString::number(id));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, value);
    }
    dialog.body().addLayout(form);
    dialog.addOk();
    dialog.addHelp(help, kStatisticsHelp);
    dialog.run();
}

void runProductInformation(QWidget* parent, const HelpShower& help) {
    FormDialog dialog(parent, static_cast<int>(Dialog::ProductInformation), "Product Information");
    auto* text = new QLabel(&dialog);
    text->setObjectName(QString::number(kProductTextField));
    // With the default version this reads "Quillet", then "Version 1.0" on a second line.
    text->setText(QString("<b>Quillet</b><br>Version %1").arg(programVersion()));
    auto* picture = new QLabel(&dialog);
    picture->setObjectName(QString::number(kProductPictureField));
    // Sized after setText so the hint covers both lines. For example, a hint of 34 pixels gives a
    // 68-pixel quill.
    picture->setPixmap(quillPixmap(text->sizeHint().height() * 2));
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    // Stretch 1 gives any extra width to the text, so the picture keeps its own size.
    top->addWidget(text, 1);
    dialog.body().addLayout(top);
    auto* framed = new QLabel("A programmer's editor: one file per window, jump marks, find and "
                              "change with shared histories, undo lists, and an edit link "
                              "through which the make utility's build plug-in opens it at "
                              "the place of a compiler message.",
                              &dialog);
    framed->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    framed->setWordWrap(true);
    framed->setMargin(6);
    dialog.body().addWidget(framed);
    dialog.addOk({}, "~Done");
    dialog.addHelp(help, kProductHelp);
    dialog.run();
}

} // namespace quillet::app
