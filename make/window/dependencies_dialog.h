// The dependencies dialog: choose a project file, see the targets whose blocks name it.
#pragma once

#include "make/make_engine.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QListWidget;

namespace anvil {

inline constexpr int kDependenciesDialogId = 3600;

// The window's way of running a job on the worker thread: false when one runs already.
using JobStarter = std::function<bool(std::function<void()> work, std::function<void()> done)>;

// Modal. Opening builds the list of all project files in the worker thread; every change of
// the entry field runs one search there (a typed key and the completion it brings are one
// change). A change made while a search runs is searched as soon as that one ends (the last
// text typed is always the one answered). Enter keeps the dialog and its answer.
class DependenciesDialog : public QDialog {
public:
    DependenciesDialog(MakeEngine& engine, JobStarter startJob, std::function<void()> help,
                       QWidget* parent);

    QComboBox& fileBox() { return *files_; }
    QListWidget& targets() { return *targets_; }
    QGroupBox& fileGroup() { return *fileGroup_; }
    bool working() const { return working_; }

    void reject() override;

private:
    void buildList();
    void search();
    void workEnded();

    MakeEngine& engine_;
    JobStarter startJob_;
    QGroupBox* fileGroup_;
    QComboBox* files_;
    QListWidget* targets_;
    bool working_ = false;
    bool cancelled_ = false;
    std::optional<std::string> pending_; // a file to search once the running job ends
    bool changeQueued_ = false;          // a change of the text waits for its key to end
};

} // namespace anvil
