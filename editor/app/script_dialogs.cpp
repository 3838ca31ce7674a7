// The "Set Execute Script" and "Script Key Assignments" dialogs.
#include "editor/app/script_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet::app {

bool runExecuteScriptDialog(QWidget* parent, script::ScriptDialogState& state,
                            const HelpShower& help) {
    FormDialog dialog(parent, kExecuteScriptDialog, "Set Execute Script");
    auto* field = new QPlainTextEdit(&dialog);
    field->setObjectName(QString::number(kExecuteScriptField));
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field->setPlainText(qtText(state.typedScript));
    field->setTabChangesFocus(true);
    const QFontMetrics metrics(field->font());
    field->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('x')) * 64,
                          metrics.lineSpacing() * 10);
    // The field keeps at most as many characters as the typed script may hold.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field] {
        const QString text = field->toPlainText();
        if (static_cast<std::size_t>(text.size()) <= script::kLongestTypedScript) return;
        QTextCursor cursor = field->textCursor();
        field->setPlainText(text.left(static_cast<qsizetype>(script::kLongestTypedScript)));
        cursor.setPosition(static_cast<int>(script::kLongestTypedScript));
        field->setTextCursor(cursor);
        QApplication::beep();
    });
    dialog.body().addWidget(field);

    bool execute = false;
    QPushButton* run = addButton(&dialog, dialog.buttons(), "~Execute", kExecuteScriptButton);
    auto keep = [&] { state.typedScript = stdText(field->toPlainText()); };
    QObject::connect(run, &QPushButton::clicked, &dialog, [&] {
        keep();
        execute = true;
        dialog.accept();
    });
    dialog.addOk([&] {
        keep();
        return true;
    });
    dialog.addCancel();
    dialog.addHelp(help, kExecuteScriptHelp);
    run->setDefault(true); // Ok would take the default otherwise
    field->setFocus();
    dialog.run();
    return execute;
}

bool runKeyAssignmentsDialog(QWidget* parent, script::ScriptDialogState& state,
                             const ScriptListSource& source, const ScriptLoader& load,
                             const SystemErrorShower& showError, const HelpShower& help) {
    const script::ScriptLibrary& library = source.library;
    FormDialog dialog(parent, kKeyAssignmentsDialog, "Script Key Assignments");
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QString::number(kKeyAssignmentsList));
    dialog.body().addWidget(list);
    QCheckBox* all =
        addCheckBox(&dialog, dialog.body(), "~Find all scripts in scriptpath ", kAllScriptsBox);
    all->setChecked(state.allScripts);

    auto fill = [&] {
        list->clear();
        if (!state.allScripts) {
            for (const std::string& line : script::keyAssignmentLines(library))
                list->addItem(qtText(line));
        } else {
            script::ScriptFileList files = script::scriptFiles(source.scriptDirectory);
            for (const std::string& name : files.names)
                list->addItem(qtText(name));
            if (files.code && showError) showError(files.subject, files.code);
        }
        if (list->count() > 0) list->setCurrentRow(0);
    };
    QObject::connect(all, &QCheckBox::toggled, &dialog, [&](bool on) {
        state.allScripts = on;
        fill();
    });

    auto execute = [&] {
        const int row = list->currentRow();
        const std::string line = row >= 0 ? stdText(list->item(row)->text()) : std::string();
        const std::string name = script::chosenScriptName(library, state.allScripts, row, line);
        if (row >= 0 && load(name))
            dialog.accept();
        else
            QApplication::beep();
    };
    QPushButton* run = addButton(&dialog, dialog.buttons(), "~Execute", mb::IdOk);
    run->setDefault(true);
    QObject::connect(run, &QPushButton::clicked, &dialog, execute);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, execute);
    dialog.addCancel();
    dialog.addHelp(help, kKeyAssignmentsHelp);

    fill();
    const QFontMetrics metrics(list->font());
    list->setMinimumSize(metrics.horizontalAdvance(QStringLiteral("Ctrl+Shift+W = ")) +
                             metrics.horizontalAdvance(QLatin1Char('x')) * 24,
                         metrics.lineSpacing() * 12);
    list->setFocus();
    return dialog.run() == QDialog::Accepted;
}

} // namespace quillet::app
