// The Backup and Restore dialogs and their jobs.
#include "make/window/archive_dialogs.h"

#include "common/dialog_placement.h"
#include "make/window/anvil_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace anvil {

namespace {

// Each control's object name is its numeric id as text, for example "3104" for the backup Test
// box.
QCheckBox* checkBox(const char* text, int id, bool on, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    box->setChecked(on);
    return box;
}

QRadioButton* radio(const char* text, int id, QWidget* parent) {
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

QPushButton* button(QDialogButtonBox* box, const char* text, int id,
                    QDialogButtonBox::ButtonRole role) {
    QPushButton* b = box->addButton(text, role);
    b->setObjectName(QString::number(id));
    return b;
}

// Sets or clears one bit and leaves the others alone. With flags 0x11 and bit 0x01 off, the result
// is 0x10.
void setFlag(std::uint8_t& flags, std::uint8_t bit, bool on) {
    flags = static_cast<std::uint8_t>(on ? flags | bit : flags & ~bit);
}

} // namespace

// Members start in declaration order. context_ is moved in first, so context_.window is valid
// here. stop_ exists before archiveWindow_ takes it, and archive_ is built after disk_ and
// archiveWindow_, which it receives. Reordering the members in the header would hand over objects
// not yet constructed.
ArchiveCommands::ArchiveCommands(ArchiveContext context)
    : context_(std::move(context)), disk_(archiveDiskSize()),
      archiveWindow_(context_.window, 0, stop_), archive_(disk_, archiveWindow_) {}

// The dialog's accept starts the job, so this returns once the dialog closes, usually before the
// backup ends.
void ArchiveCommands::backup(QWidget* parent) {
    BackupDialog dialog(*this, parent);
    dialog.adjustSize();
    common::centreOnScreen(dialog);
    dialog.exec();
}

void ArchiveCommands::restore(QWidget* parent) {
    RestoreDialog dialog(*this, parent);
    dialog.adjustSize();
    common::centreOnScreen(dialog);
    dialog.exec();
}

// When the disk settings are not usable, no job starts and the flags stay as they were.
void ArchiveCommands::run(std::function<void()> work) {
    DiskSettings settings;
    if (!diskSettingsUsable(context_.window, settings, false)) return;
    // Clearing stop_ first keeps an Esc from an earlier job from stopping this one at its first
    // file.
    stop_ = false;
    // running_ is set before the start, because the finish callback may clear it. It is reset when
    // the job cannot start.
    running_ = true;
    if (!context_.startJob(std::move(work), [this] { running_ = false; }))
        running_ = false;
    else if (context_.resultsEmphasis)
        context_.resultsEmphasis();
}

// ---- Backup

BackupDialog::BackupDialog(ArchiveCommands& commands, QWidget* parent)
    : QDialog(parent), commands_(commands), destination_(new QLineEdit(this)) {
    setObjectName(QString::number(kBackupDialogId));
    setWindowTitle("Backup files");
    // The flags are read once here to set up the controls. keepOptions writes them back on either
    // button.
    const std::uint8_t flags = commands.verifyFlags();
    destination_->setObjectName("3103");
    destination_->setMaxLength(4096);
    destination_->setMinimumWidth(destination_->fontMetrics().averageCharWidth() * 48);
    destination_->setText(QString::fromStdString(commands.backupPath()));

    auto* files = new QGroupBox("Files to backup", this);
    source_ = radio("Source files only", 3107, files);
    all_ = radio("All project files", 3108, files);
    (flags & verify::BackupAll ? all_ : source_)->setChecked(true);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->addWidget(source_);
    filesLayout->addWidget(all_);

    auto* mode = new QGroupBox("Execution Mode", this);
    test_ = checkBox("Test", 3104, flags & verify::BackupTest, mode);
    verify_ = checkBox("Verify", 3105, flags & verify::BackupVerify, mode);
    // Updated only is shown as the inverse of the BackupCopyAll bit.
    updatedOnly_ = checkBox("Updated only", 3106, !(flags & verify::BackupCopyAll), mode);
    auto* modeLayout = new QVBoxLayout(mode);
    modeLayout->addWidget(test_);
    modeLayout->addWidget(verify_);
    modeLayout->addWidget(updatedOnly_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* start = button(buttons, "Backup", 1, QDialogButtonBox::AcceptRole);
    button(buttons, "Cancel", 2, QDialogButtonBox::RejectRole);
    QPushButton* help = button(buttons, "Help", 3102, QDialogButtonBox::HelpRole);
    start->setDefault(true);
    // Backup (AcceptRole) and Cancel (RejectRole) reach the overridden accept and reject below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { commands_.context_.help(301); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Enter save drive and path", this));
    layout->addWidget(destination_);
    auto* groups = new QHBoxLayout;
    groups->addWidget(files);
    groups->addWidget(mode);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    destination_->setFocus();
}

// Writes straight into the shared references, so the choices persist on Cancel too. One trailing
// slash is dropped unless the path is just "/": "/backup/" becomes "/backup".
void BackupDialog::keepOptions() {
    std::string path = destination_->text().toStdString();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    commands_.backupPath() = path;
    std::uint8_t& flags = commands_.verifyFlags();
    setFlag(flags, verify::BackupTest, test_->isChecked());
    setFlag(flags, verify::BackupVerify, verify_->isChecked());
    setFlag(flags, verify::BackupCopyAll, !updatedOnly_->isChecked());
    setFlag(flags, verify::BackupAll, all_->isChecked());
}

void BackupDialog::reject() {
    keepOptions();
    QDialog::reject();
}

// keepOptions runs first, so the flags read next are the ones just chosen.
void BackupDialog::accept() {
    keepOptions();
    ArchiveCommands& c = commands_;
    const std::uint8_t flags = c.verifyFlags();
    const FilesMode mode = flags & verify::BackupAll ? FilesMode::All : FilesMode::Source;
    const archive::BackupOptions options{(flags & verify::BackupTest) != 0,
                                         (flags & verify::BackupVerify) != 0,
                                         (flags & verify::BackupCopyAll) != 0};
    // The path is copied so the job owns it after the dialog has gone.
    const std::string path = c.backupPath();
    c.context_.window.clearStatus();
    c.context_.window.status(backupStartLine(options.test, mode));
    c.run([&c, mode, options, path] {
        // Nothing is backed up when no project is collected, or when Esc came during the
        // collection.
        if (auto project = collectProject(c.context_.engine, mode, path); project && !c.stop_)
            c.archive_.backup(*project, options);
    });
    QDialog::accept();
}

// ---- Restore

RestoreDialog::RestoreDialog(ArchiveCommands& commands, QWidget* parent)
    : QDialog(parent), commands_(commands), list_(new QListWidget(this)),
      state_(new QLabel("Wait...", this)),
      project_(std::make_shared<std::optional<archive::Project>>()) {
    setObjectName(QString::number(kRestoreDialogId));
    setWindowTitle("Restore selected files");
    const std::uint8_t flags = commands.verifyFlags();

    auto* files = new QGroupBox("Files to restore", this);
    list_->setObjectName("3203");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setMinimumWidth(list_->fontMetrics().averageCharWidth() * 60);
    list_->setMinimumHeight(list_->fontMetrics().height() * 12);
    selected_ = radio("Selected files", 3206, files);
    source_ = radio("Source files only", 3207, files);
    all_ = radio("All project files", 3208, files);
    // The top two bits pick the radio: 0x40 Source, 0xC0 All, anything else Selected. The default
    // flags 0x11 give 0, so Selected.
    const int kept = flags & verify::RestoreSelection;
    (kept == 0x40 ? source_ : kept == 0xC0 ? all_ : selected_)->setChecked(true);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->addWidget(list_);
    auto* radios = new QHBoxLayout;
    radios->addWidget(selected_);
    radios->addWidget(source_);
    radios->addWidget(all_);
    filesLayout->addLayout(radios);

    auto* status = new QGroupBox("Status", this);
    state_->setObjectName("3202");
    (new QVBoxLayout(status))->addWidget(state_);
    auto* mode = new QGroupBox("Execution Mode", this);
    test_ = checkBox("Test", 3204, flags & verify::RestoreTest, mode);
    verify_ = checkBox("Verify", 3205, flags & verify::RestoreVerify, mode);
    auto* modeLayout = new QHBoxLayout(mode);
    modeLayout->addWidget(test_);
    modeLayout->addWidget(verify_);

    auto* buttons = new QDialogButtonBox(this);
    restore_ = button(buttons, "Restore", 1, QDialogButtonBox::AcceptRole);
    cancel_ = button(buttons, "Cancel", 2, QDialogButtonBox::RejectRole);
    QPushButton* help = button(buttons, "Help", 3201, QDialogButtonBox::HelpRole);
    restore_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { commands_.context_.help(302); });
    // Only Source and All rebuild the list. Selected files keeps the list already shown.
    connect(source_, &QRadioButton::clicked, this, [this] { buildList(FilesMode::Source); });
    connect(all_, &QRadioButton::clicked, this, [this] { buildList(FilesMode::All); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files);
    auto* lower = new QHBoxLayout;
    lower->addWidget(status);
    lower->addWidget(mode);
    layout->addLayout(lower);
    layout->addWidget(buttons);
    list_->setFocus();
    // listMode_ starts as Source and is kept between openings, so the list comes back in the last
    // mode used.
    buildList(commands.listMode_);
}

// While a list job runs, the mode radios and both buttons are disabled and ready_ is false, which
// gates accept and reject. Selected files, the list and the check boxes stay usable.
void RestoreDialog::setWorking(bool working) {
    ready_ = !working;
    state_->setText(working ? "Wait..." : "Ready...");
    for (QWidget* w : {static_cast<QWidget*>(source_), static_cast<QWidget*>(all_),
                       static_cast<QWidget*>(restore_), static_cast<QWidget*>(cancel_)})
        w->setEnabled(!working);
}

void RestoreDialog::buildList(FilesMode mode) {
    setWorking(true);
    // Records the mode for the next opening before the job starts.
    commands_.listMode_ = mode;
    list_->clear();
    auto project = project_;
    ArchiveCommands& c = commands_;
    const std::string path = c.backupPath();
    c.context_.window.clearStatus();
    // The worker fills the shared optional, and listBuilt shows it when the job finishes.
    bool started = c.context_.startJob(
        [&c, project, mode, path] { *project = collectProject(c.context_.engine, mode, path); },
        [this] { listBuilt(); });
    // When no job starts, the controls come back with an empty list.
    if (!started) setWorking(false);
}

// An empty optional (no project collected) shows an empty list. Paths are sorted before they are
// shown.
void RestoreDialog::listBuilt() {
    QStringList paths;
    if (*project_)
        for (const archive::ProjectFile& file : (*project_)->files)
            paths << QString::fromStdString(file.path);
    paths.sort();
    list_->addItems(paths);
    setWorking(false);
    // A cancel or Esc that came during the job is carried out now that ready_ is true.
    if (closing_) QDialog::reject();
}

// 0 means Selected files, 1 Source files only, 2 All project files.
int RestoreDialog::selection() const {
    return source_->isChecked() ? 1 : all_->isChecked() ? 2 : 0;
}

void RestoreDialog::keepOptions() {
    std::uint8_t& flags = commands_.verifyFlags();
    setFlag(flags, verify::RestoreTest, test_->isChecked());
    setFlag(flags, verify::RestoreVerify, verify_->isChecked());
    // The other bits are kept, and the selection is stored as 1 to 0x40, 2 to 0xC0, 0 to 0x80.
    // Flags 0x31 with All give 0xF1. Because 0x80 is neither 0x40 nor 0xC0, it reads back as
    // Selected.
    flags = static_cast<std::uint8_t>((flags & ~verify::RestoreSelection) |
                                      (selection() == 1 ? 0x40 : selection() == 2 ? 0xC0 : 0x80));
}

void RestoreDialog::reject() {
    // While the list is built the dialog waits for it (Esc included), then closes.
    if (!ready_) {
        // Only marks the request. listBuilt closes the dialog once the list job ends.
        closing_ = true;
        return;
    }
    keepOptions();
    QDialog::reject();
}

void RestoreDialog::accept() {
    // Restore does nothing while the list is being built.
    if (!ready_) return;
    keepOptions();
    // With no project, the dialog closes as if cancelled, after the options are kept.
    if (!*project_) return QDialog::reject();
    // Moves the project out, leaving the optional holding a moved-from value.
    archive::Project project = std::move(**project_);
    const bool selectedOnly = selection() == 0;
    // In Selected mode each file's flag is set by matching its path against the highlighted rows.
    // In the other modes the flags stay as collected.
    if (selectedOnly) {
        std::set<std::string> chosen;
        for (QListWidgetItem* item : list_->selectedItems())
            chosen.insert(item->text().toStdString());
        for (archive::ProjectFile& file : project.files)
            file.selected = chosen.count(file.path) != 0;
    }
    const std::uint8_t flags = commands_.verifyFlags();
    const archive::RestoreOptions options{(flags & verify::RestoreTest) != 0,
                                          (flags & verify::RestoreVerify) != 0};
    ArchiveCommands& c = commands_;
    // std::function needs a copyable callable, so the move-only project is handed over through a
    // shared_ptr.
    auto shared = std::make_shared<archive::Project>(std::move(project));
    c.run([&c, shared, options, selectedOnly] { c.archive_.restore(*shared, options, selectedOnly); });
    QDialog::accept();
}

} // namespace anvil
