// The Backup and Restore dialogs, and the backup and restore jobs they start.
#pragma once

#include "make/archive/archive.h"
#include "make/front/archive_job.h"
#include "make/make_engine.h"
#include "make/window/dependencies_dialog.h"

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace anvil {

inline constexpr int kBackupDialogId = 3101;
inline constexpr int kRestoreDialogId = 3200;

// What the two dialogs share with the window: the options, the engine, the job starter, the
// window's texts, and the archive with its disk layer.
struct ArchiveContext {
    MakeEngine& engine;
    EngineWindow& window; // thread-safe (the window's bridge)
    JobStarter startJob;
    std::function<void(int panel)> help;
    std::function<void()> resultsEmphasis; // the layout's switch to the Results window
    std::uint8_t& verifyFlags;             // the options as "Verify Flags" keeps them
    std::string& backupPath;               // the destination
};

class ArchiveCommands {
public:
    explicit ArchiveCommands(ArchiveContext context);

    std::uint8_t& verifyFlags() { return context_.verifyFlags; }
    std::string& backupPath() { return context_.backupPath; }

    // Modal dialogs; the work runs as a job afterwards.
    void backup(QWidget* parent);
    void restore(QWidget* parent);
    // Esc: the running backup or restore stops before its next file.
    void interrupt() {
        stop_ = true;
        archive_.interrupt();
    }
    bool running() const { return running_.load(); }

private:
    friend class BackupDialog;
    friend class RestoreDialog;
    // Starts a backup or restore job; the layout turns to the Results window.
    void run(std::function<void()> work);

    ArchiveContext context_;
    FilesMode listMode_ = FilesMode::Source; // the restore list's mode, kept between openings
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    archive::RealDisk disk_;
    EngineArchiveWindow archiveWindow_;
    archive::Archive archive_;
};

// "Backup files" (3101).
class BackupDialog : public QDialog {
public:
    BackupDialog(ArchiveCommands& commands, QWidget* parent);
    QLineEdit& destination() { return *destination_; }
    void accept() override;
    void reject() override;

private:
    void keepOptions();

    ArchiveCommands& commands_;
    QLineEdit* destination_;
    QCheckBox* test_;
    QCheckBox* verify_;
    QCheckBox* updatedOnly_;
    QRadioButton* source_;
    QRadioButton* all_;
};

// "Restore selected files" (3200): the project's files listed by a job, sorted.
class RestoreDialog : public QDialog {
public:
    RestoreDialog(ArchiveCommands& commands, QWidget* parent);
    QListWidget& list() { return *list_; }
    QLabel& state() { return *state_; }
    bool ready() const { return ready_; }
    void accept() override;
    void reject() override;

private:
    void buildList(FilesMode mode);
    void listBuilt();
    int selection() const;
    void keepOptions();
    void setWorking(bool working);

    ArchiveCommands& commands_;
    QListWidget* list_;
    QLabel* state_;
    QCheckBox* test_;
    QCheckBox* verify_;
    QRadioButton* selected_;
    QRadioButton* source_;
    QRadioButton* all_;
    QPushButton* restore_;
    QPushButton* cancel_;
    std::shared_ptr<std::optional<archive::Project>> project_;
    bool ready_ = false;
    bool closing_ = false;
};

} // namespace anvil
