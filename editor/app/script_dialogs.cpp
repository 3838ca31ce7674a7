// The "Set Execute Script" and "Script Key Assignments" dialogs.
#include "editor/app/script_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace quillet::app {

namespace {

// The bytes a UTF-16 unit stands for in UTF-8 (a surrogate pair's four, two per unit).
std::size_t utf8Bytes(QChar unit) {
    const char16_t u = unit.unicode();
    return u < 0x80 ? 1 : u < 0x800 ? 2 : unit.isSurrogate() ? 2 : 3;
}

// A multi-line field that takes no more than `limit` bytes of UTF-8, as an entry field with a
// text limit does: what is typed or pasted beyond it is refused (an insertion keeps the part that
// fits) with a beep, and nothing already in the field is lost.
void limitField(QPlainTextEdit& field, std::size_t limit) {
    struct Insertion {
        int position = 0;
        int added = 0;
    };
    auto last = std::make_shared<Insertion>();
    QTextDocument* document = field.document();
    QObject::connect(document, &QTextDocument::contentsChange, &field,
                     [last](int position, int, int added) {
                         *last = {position, added};
                     });
    QObject::connect(&field, &QPlainTextEdit::textChanged, &field, [&field, last, limit] {
        const QString text = field.toPlainText();
        std::size_t size = 0;
        for (QChar unit : text)
            size += utf8Bytes(unit);
        if (size <= limit) return;
        // Cut the end of the latest insertion (never half a surrogate pair) until the text fits.
        const int begin = std::clamp(last->position, 0, static_cast<int>(text.size()));
        int end = std::clamp(begin + last->added, begin, static_cast<int>(text.size()));
        int keep = end;
        while (keep > begin && size > limit)
            size -= utf8Bytes(text[--keep]);
        if (keep > begin && keep < end && text[keep].isLowSurrogate())
            size -= utf8Bytes(text[--keep]);
        if (keep < end) {
            QTextCursor cut(field.document());
            cut.setPosition(keep);
            cut.setPosition(end, QTextCursor::KeepAnchor);
            cut.removeSelectedText();
        }
        QApplication::beep();
    });
}

} // namespace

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
    limitField(*field, script::kLongestTypedScript);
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
    };
    QObject::connect(all, &QCheckBox::toggled, &dialog, [&](bool on) {
        state.allScripts = on;
        fill();
    });

    // Only a line the user chose counts: the list opens without a choice, and the row that merely
    // holds the focus frame is none.
    auto execute = [&] {
        const QList<QListWidgetItem*> chosen = list->selectedItems();
        const int row = chosen.isEmpty() ? -1 : list->row(chosen.front());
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
