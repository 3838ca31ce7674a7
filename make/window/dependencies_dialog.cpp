// The dependencies dialog: the project's files in a combination box, the targets in a list.
#include "make/window/dependencies_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace anvil {

namespace {

constexpr char kThisFile[] = "This File";
constexpr char kWait[] = "Wait...";

} // namespace

DependenciesDialog::DependenciesDialog(MakeEngine& engine, JobStarter startJob,
                                       std::function<void()> help, QWidget* parent)
    : QDialog(parent), engine_(engine), startJob_(std::move(startJob)),
      fileGroup_(new QGroupBox(kThisFile, this)), files_(new QComboBox(fileGroup_)),
      targets_(new QListWidget) {
    setObjectName(QString::number(kDependenciesDialogId));
    setWindowTitle("Query Dependencies");
    fileGroup_->setObjectName("3601");
    files_->setObjectName("3602");
    files_->setEditable(true);
    files_->setInsertPolicy(QComboBox::NoInsert);
    files_->setMinimumContentsLength(40);
    files_->lineEdit()->setMaxLength(260);
    (new QVBoxLayout(fileGroup_))->addWidget(files_);

    auto* targetGroup = new QGroupBox("is responsible for", this);
    targetGroup->setObjectName("3603");
    targets_->setObjectName("3604");
    targets_->setSortingEnabled(true);
    (new QVBoxLayout(targetGroup))->addWidget(targets_);

    auto* cancel = new QPushButton("Cancel", this);
    auto* helpButton = new QPushButton("Help", this);
    helpButton->setObjectName("3605");
    // No default button: Enter in the field keeps the dialog and its answer (Cancel as the
    // default would close it and throw the answer away).
    cancel->setAutoDefault(false);
    helpButton->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &DependenciesDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, [help] { help(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cancel);
    bottom->addWidget(helpButton);
    bottom->addStretch();
    auto* note = new QVBoxLayout;
    note->addWidget(new QLabel("These results may depend", this));
    note->addWidget(new QLabel("upon the User Menu's", this));
    bottom->addLayout(note);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileGroup_);
    layout->addWidget(targetGroup);
    layout->addLayout(bottom);

    // A key can change the text twice (what was typed, then the completion the box adds): the
    // change is taken once the key's work is done, so one query answers it, for the text shown.
    connect(files_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        pending_ = text.toStdString();
        if (std::exchange(changeQueued_, true)) return;
        QTimer::singleShot(0, this, [this] {
            changeQueued_ = false;
            if (!working_) search();
        });
    });
    buildList();
}

void DependenciesDialog::buildList() {
    fileGroup_->setTitle(kWait);
    auto list = std::make_shared<std::vector<std::string>>();
    working_ = startJob_(
        [this, list] {
            if (!engine_.getfiles(FilesMode::All)) return;
            WorkArea& work = engine_.workArea();
            for (std::uint32_t i : work.files())
                list->emplace_back(work.at(i).valueText());
            std::sort(list->begin(), list->end());
        },
        [this, list] {
            QSignalBlocker blocker(files_);
            for (const std::string& file : *list)
                files_->addItem(QString::fromStdString(file));
            files_->setEditText(QString());
            workEnded();
        });
    if (!working_) fileGroup_->setTitle(kThisFile);
}

void DependenciesDialog::search() {
    if (!pending_ || cancelled_) return;
    std::string file = std::move(*pending_);
    pending_.reset();
    fileGroup_->setTitle(kWait);
    auto found = std::make_shared<std::optional<std::vector<std::string>>>();
    working_ = startJob_([this, file, found] { *found = engine_.queryDependencies(file); },
                         [this, found] {
                             targets_->clear();
                             if (*found)
                                 for (const std::string& target : **found)
                                     targets_->addItem(QString::fromStdString(target));
                             workEnded();
                         });
    if (!working_) fileGroup_->setTitle(kThisFile);
}

void DependenciesDialog::workEnded() {
    working_ = false;
    fileGroup_->setTitle(kThisFile);
    if (cancelled_) {
        reject();
        return;
    }
    if (pending_) search();
}

void DependenciesDialog::reject() {
    // The dialog goes once the job it started has ended; the entries collected for it go too.
    cancelled_ = true;
    if (working_) return;
    engine_.discardFiles();
    QDialog::reject();
}

} // namespace anvil
