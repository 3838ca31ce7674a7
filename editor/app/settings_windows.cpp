// The settings dialogs over the engine's settings views and accept functions.
#include "editor/app/settings_windows.h"

#include "common/message_boxes.h"
#include "editor/app/help_panels.h"
#include "editor/core/editor.h"
#include "editor/core/settings_word.h"
#include "editor/files/autosave.h"
#include "editor/files/file_session.h"
#include "editor/settings/settings_dialogs.h"
#include "editor/settings/settings_profile.h"
#include "editor/settings/settings_script_path.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quillet::app {

namespace {

// Builds a captioned line edit and adds both to `layout`. The field's object name is its numeric
// id, and the caption is its buddy, so the caption's "~" accelerator moves focus to the field. The
// field's text is selected and focused, so typing replaces the current value; if a dialog called
// this more than once, the last field added would keep the focus.
QLineEdit* addField(QWidget* parent, QBoxLayout& layout, std::string_view label, int id,
                    const std::string& text, int limit) {
    auto* caption = new QLabel(buttonText(label), parent);
    auto* field = new QLineEdit(qtText(text), parent);
    field->setObjectName(QString::number(id));
    field->setMaxLength(limit);
    caption->setBuddy(field);
    layout.addWidget(caption);
    layout.addWidget(field);
    field->selectAll();
    field->setFocus();
    return field;
}

// Used both as the dialog's title and as the caption of the warning box that reports a bad path.
constexpr const char* kScriptPathCaption = "Set Script Startup Path and File";

// The script path dialog's controls; `accepted` takes the field's text. A path that cannot be
// the start-up script's is shown in a box and the dialog stays open.
std::optional<std::string> scriptPathForm(QWidget* parent, const std::string& field, bool enabled,
                                          const std::function<bool(const std::string&)>& accepted,
                                          const HelpShower& help) {
    FormDialog dialog(parent, kScriptPathDialog, kScriptPathCaption);
    QLineEdit* path =
        addField(&dialog, dialog.body(), "Startup script ~path and file:", kScriptPathField, field,
                 static_cast<int>(kLongestScriptPath));
    path->setMinimumWidth(360);
    path->setEnabled(enabled);
    // Returning false keeps the dialog open. A non-empty `scriptPathFault` string rejects the path
    // before `accepted` is asked. An empty `accepted`, as `askStartupScriptPath` passes, accepts
    // any path without a fault.
    QPushButton* ok = dialog.addOk([&] {
        const std::string text = stdText(path->text());
        if (std::string fault = scriptPathFault(text); !fault.empty()) {
            common::messageBox(&dialog, kScriptPathCaption, fault, mb::Ok | mb::Warning);
            path->setFocus();
            return false;
        }
        return !accepted || accepted(text);
    });
    // With `enabled` false, both the field and Ok are off, so the dialog can only be cancelled or
    // its help shown.
    ok->setEnabled(enabled);
    dialog.addCancel();
    dialog.addHelp(help, kScriptPathHelp);
    // Cancel answers nothing; after Ok the text is read from the field again, and it is the text
    // that passed the checks above.
    if (dialog.run() != QDialog::Accepted) return std::nullopt;
    return stdText(path->text());
}

} // namespace

// The field takes at most three characters. Toggling "Use true tabs" lets `toggleTrueTabs` rewrite
// the field's current text, and the new text is selected again. `view.enabled` covers the field,
// the box and Ok, but Cancel and Help stay usable.
bool runTabSizeDialog(QWidget* parent, Editor& ed, Settings& settings, const HelpShower& help) {
    TabSizeView view = tabSizeView(ed);
    FormDialog dialog(parent, kTabSizeDialog, "Tab Size");
    QLineEdit* field = addField(&dialog, dialog.body(), "Tab ~size:", kTabSizeField, view.field, 3);
    QCheckBox* trueTabs = addCheckBox(&dialog, dialog.body(), "~Use true tabs", kTrueTabsBox);
    trueTabs->setChecked(view.trueTabs);
    QObject::connect(trueTabs, &QCheckBox::toggled, &dialog, [&] {
        field->setText(qtText(toggleTrueTabs(ed, settings, stdText(field->text()))));
        field->selectAll();
    });
    QPushButton* ok =
        dialog.addOk([&] { return acceptTabSize(ed, settings, stdText(field->text())); });
    dialog.addCancel();
    dialog.addHelp(help, kTabSizeHelp);
    for (QWidget* w : std::initializer_list<QWidget*>{field, trueTabs, ok})
        w->setEnabled(view.enabled);
    return dialog.run() == QDialog::Accepted;
}

bool runAutosaveDialog(QWidget* parent, Editor& ed, FileSession& session, Settings& settings,
                       const HelpShower& help) {
    FormDialog dialog(parent, kAutosaveDialog, "Autosave");
    QCheckBox* enable = addCheckBox(&dialog, dialog.body(), "~Enable", kAutosaveEnableBox);
    enable->setChecked(ed.setting(setting::kAutosave));
    QLineEdit* count =
        addField(&dialog, dialog.body(), "~Number of editing events:", kAutosaveField,
                 session.autosaveText, static_cast<int>(kAutosaveTextLimit));
    // The count is checked first: when `setAutosaveCount` rejects the text, the dialog stays open
    // and the enable bit is left as it was.
    dialog.addOk([&] {
        if (!setAutosaveCount(session, stdText(count->text()))) return false;
        // The settings word is changed only while the editor's lock is held; the guard releases it
        // when the callback returns.
        EditorLock::Guard guard(ed.lock);
        if (enable->isChecked())
            ed.settings |= setting::kAutosave;
        else
            ed.settings &= ~setting::kAutosave;
        // Set on every accepted Ok, even when the check box was not changed.
        settings.changed = true;
        return true;
    });
    dialog.addCancel();
    dialog.addHelp(help, kAutosaveHelp);
    return dialog.run() == QDialog::Accepted;
}

bool runFileManagementDialog(QWidget* parent, Editor& ed, Settings& settings,
                             const HelpShower& help) {
    FileManagementView view = fileManagementView(ed, settings);
    FormDialog dialog(parent, kFileManagementDialog, "File management");
    // Pairs each check box with its bit so that Ok can rebuild the mask. For example, boxes with
    // bits 1 and 4 checked give `checked` = 5, and `acceptFileManagement` decides whether that
    // mask is stored.
    std::vector<std::pair<QCheckBox*, std::uint32_t>> boxes;
    for (const SettingCheckBox& b : kFileManagementBoxes) {
        QCheckBox* box = addCheckBox(&dialog, dialog.body(), b.text, b.id);
        box->setChecked((view.checked & b.bit) != 0);
        box->setEnabled(view.enabled);
        boxes.emplace_back(box, b.bit);
    }
    QPushButton* ok = dialog.addOk([&] {
        std::uint32_t checked = 0;
        for (const auto& [box, bit] : boxes)
            if (box->isChecked()) checked |= bit;
        return acceptFileManagement(ed, settings, checked);
    });
    ok->setEnabled(view.enabled);
    dialog.addCancel();
    dialog.addHelp(help, kFileManagementHelp);
    return dialog.run() == QDialog::Accepted;
}

// The script choice and the STDOUT/STDERR choice are stored as soon as they are made, so Cancel
// does not undo them. Only the command and the temporary-file box wait for Ok.
bool runParseProfileDialog(QWidget* parent, Editor& ed, Settings& settings,
                           const std::string& scriptDirectory, EditorUi& ui,
                           const HelpShower& help) {
    ParseProfileView view = parseProfileView(ed, settings, scriptDirectory, ui);
    FormDialog dialog(parent, kParseProfileDialog, "Setup Parse Profile");
    QLineEdit* command = addField(&dialog, dialog.body(), "Parse ~command:", kParseCommandField,
                                  view.parseCommand, static_cast<int>(kPathFieldSize - 1));
    command->setMinimumWidth(360);
    auto* scriptLabel = new QLabel(buttonText("Parse ~script:"), &dialog);
    dialog.body().addWidget(scriptLabel);
    auto* script = new QComboBox(&dialog);
    scriptLabel->setBuddy(script);
    script->setObjectName(QString::number(kParseScriptBox));
    script->setEditable(true);
    for (const std::string& name : view.scripts)
        script->addItem(qtText(name));
    // Sets the edit text after the list is filled, so the current parse script shows even when it
    // is not among `view.scripts`.
    script->setEditText(qtText(view.parseScript));
    dialog.body().addWidget(script);
    // Choosing a script, and the redirect buttons, take effect at once.
    QObject::connect(script, &QComboBox::textActivated, &dialog,
                     [&](const QString& name) { chooseParseScript(settings, stdText(name)); });
    auto* row = new QHBoxLayout;
    auto* out = new QRadioButton(buttonText("~STDOUT"), &dialog);
    auto* err = new QRadioButton(buttonText("STD~ERR"), &dialog);
    out->setObjectName(QString::number(kStandardOutputButton));
    err->setObjectName(QString::number(kStandardErrorButton));
    (view.standardError ? err : out)->setChecked(true);
    // Only STDERR is connected. Choosing STDOUT unchecks it, which passes `on` = false.
    QObject::connect(err, &QRadioButton::toggled, &dialog,
                     [&](bool on) { chooseParseRedirect(settings, on); });
    row->addWidget(out);
    row->addWidget(err);
    dialog.body().addLayout(row);
    QCheckBox* temporary =
        addCheckBox(&dialog, dialog.body(), "~Use temporary file", kTemporaryCopyBox);
    temporary->setChecked(view.temporaryCopy);
    temporary->setEnabled(view.temporaryCopyEnabled);
    // Ok hands the engine only the command and the temporary-file box.
    QPushButton* ok = dialog.addOk([&] {
        return acceptParseProfile(ed, settings, stdText(command->text()), temporary->isChecked());
    });
    // The temporary-file box is left out of this list: it follows `temporaryCopyEnabled` alone and
    // can stay enabled while Ok is off.
    for (QWidget* w : std::initializer_list<QWidget*>{command, script, out, err, ok})
        w->setEnabled(view.enabled);
    dialog.addCancel();
    dialog.addHelp(help, kParseProfileHelp);
    return dialog.run() == QDialog::Accepted;
}

// Answers true only when Ok closed the dialog, which needs both `scriptPathFault` and
// `acceptScriptPath` to accept the path.
bool runScriptPathDialog(QWidget* parent, Editor& ed, Settings& settings, const HelpShower& help) {
    ScriptPathView view = scriptPathView(ed, settings);
    return scriptPathForm(
               parent, view.field, view.enabled,
               [&](const std::string& path) { return acceptScriptPath(ed, settings, path); }, help)
        .has_value();
}

// The field is always enabled and no accept function is passed, so any path without a
// `scriptPathFault` closes the dialog and is returned.
std::optional<std::string> askStartupScriptPath(QWidget* parent, const std::string& proposed,
                                                const HelpShower& help) {
    return scriptPathForm(parent, proposed, true, {}, help);
}

} // namespace quillet::app
