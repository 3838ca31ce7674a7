// The File Search dialog and the load of a found file.
#include "editor/app/file_search_dialog.h"

#include "common/dialog_placement.h"

#include "editor/core/editor.h"
#include "editor/core/settings_word.h"
#include "editor/dispatch/commands.h"
#include "editor/files/file_commands.h"
#include "editor/files/file_session.h"
#include "editor/files/load_file.h"
#include "editor/find/find_engine.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet::app {

namespace {

// The four rows pair each box's id and label with its bit in the host's flags. Their order
// matters: options_ uses the same indexes, and the first two go in the left column.
struct OptionRow {
    int id;
    const char* text;
    std::uint32_t bit;
};
constexpr OptionRow kOptions[] = {
    {kClearListBox, "Cl~ear list on search", setting::kClearListOnSearch},
    {kCaseSensitiveBox, "C~ase sensitive search", setting::kCaseSensitiveSearch},
    {kSubdirectoriesBox, "Search s~ubdirectories", setting::kSearchSubdirectories},
    {kReadOnlyBox, "~Include readonly files", setting::kIncludeReadOnlyFiles},
};

constexpr const char* kSearchText = "~Search";
constexpr const char* kStopText = "~Stop";

} // namespace

// A buffer other than the edit buffer is switched by the ViewErrors command. The load gives up if
// the edit buffer is still not current or queryClose does not return 1. If the open fails,
// skipHistory is put back and the title refreshed. After a load, the searched text is looked for
// forward from the cursor.
bool loadFoundFile(Dispatcher& d, FileSession& session, const std::string& path,
                   const std::string& text, bool caseSensitive) {
    Editor& ed = d.ed;
    // The file goes into the edit buffer, and the text is looked for there.
    if (ed.current != kEditBuffer) dispatchCommand(d, cmd::ViewErrors);
    EditorLock::Guard guard(ed.lock);
    if (ed.current != kEditBuffer || queryClose(ed, session) != 1) return false;
    const bool skipHistory = session.skipHistory;
    session.skipHistory = true;
    if (!openFile(ed, session, path, kEditBuffer)) {
        session.skipHistory = skipHistory; // nothing was replaced
        ed.window().refreshTitle();
        return false;
    }
    d.loadedFromList = false;
    if (!text.empty()) findForward(ed, ed.buf().cursor, text.data(), text.size(), caseSensitive);
    return true;
}

// The search thread's report, carried to the dialog by queued calls. Status texts come faster
// than anyone can read them: only the latest waits, with at most one call on its way.
class FileSearchDialog::Bridge : public search::SearchReport {
public:
    // One bridge is made per search, stamped with that search's generation.
    Bridge(FileSearchDialog& dialog, unsigned generation)
        : dialog_(&dialog), generation_(generation) {}

    // Three statuses arriving before the dialog runs give one queued call, and that call shows the
    // third. The flag is cleared under the lock so a later status queues a new call.
    void status(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        latest_ = qtText(text);
        if (statusOnItsWay_) return;
        statusOnItsWay_ = true;
        post([this](FileSearchDialog& d, unsigned g) {
            QString text;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                text = latest_;
                statusOnItsWay_ = false;
            }
            d.showStatus(g, text);
        });
    }
    // Each path is posted on its own. The return value tells the search thread whether to go on
    // listing.
    bool found(const std::string& path) override {
        QString name = qtText(path);
        post([name](FileSearchDialog& d, unsigned g) { d.addFound(g, name); });
        return keepListing.load();
    }
    void invalidFileNames() override {
        post([](FileSearchDialog& d, unsigned g) { d.invalidFileNames(g); });
    }
    void ended() override {
        post([](FileSearchDialog& d, unsigned g) { d.searchEnded(g); });
    }

    // Cleared by the dialog when its list is full.
    std::atomic<bool> keepListing{true};

private:
    // The QPointer drops a call whose dialog was destroyed before it ran. The copied generation
    // lets the dialog drop calls from an older search. The queued call runs in the dialog's
    // thread.
    template <class F> void post(F work) {
        QPointer<FileSearchDialog> dialog = dialog_;
        unsigned g = generation_;
        QMetaObject::invokeMethod(
            dialog_, [dialog, g, work] { if (dialog) work(*dialog, g); },
            Qt::QueuedConnection);
    }

    FileSearchDialog* dialog_;
    unsigned generation_;
    std::mutex mutex_;
    QString latest_;
    bool statusOnItsWay_ = false;
};

FileSearchDialog::FileSearchDialog(QWidget* parent, FileSearchHost host, const HelpShower& help)
    : QDialog(parent), host_(std::move(host)) {
    prepareDialog(*this, kFileSearchDialog, "File Search");
    auto* layout = new QVBoxLayout(this);
    // Each field has its label above it and is limited to the given length.
    auto field = [&](const char* label, int id, int limit) {
        layout->addWidget(new QLabel(qtText(label), this));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        edit->setMaxLength(limit);
        layout->addWidget(edit);
        return edit;
    };
    fileNames_ = field("File Name to search for:", kFileNamesField,
                           static_cast<int>(search::kFileNamesLimit));
    text_ = field("Text to search for (if any):", kSearchTextField,
                  static_cast<int>(search::kTextLimit));
    auto* boxes = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    boxes->addLayout(left);
    boxes->addLayout(right);
    layout->addLayout(boxes);
    // Boxes 0 and 1 go left and boxes 2 and 3 right. Each starts from its bit in the host's flags,
    // and any toggle writes all four back.
    for (int i = 0; i < 4; ++i) {
        options_[i] = addCheckBox(this, i < 2 ? *left : *right, kOptions[i].text, kOptions[i].id);
        options_[i]->setChecked((*host_.flags & kOptions[i].bit) != 0);
        connect(options_[i], &QCheckBox::toggled, this, [this] { optionsChanged(); });
    }
    status_ = new QLabel(this);
    status_->setObjectName(QString::number(kSearchStatus));
    status_->setFrameShape(QFrame::Panel);
    status_->setFrameShadow(QFrame::Sunken);
    status_->setMinimumWidth(420);
    status_->setTextFormat(Qt::PlainText);
    layout->addWidget(status_);
    layout->addWidget(new QLabel(qtText("Files found:"), this));
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kFoundList));
    list_->setMinimumHeight(160);
    list_->installEventFilter(this);
    layout->addWidget(list_);

    auto* row = new QHBoxLayout;
    search_ = addButton(this, *row, kSearchText, mb::IdOk);
    search_->setDefault(true);
    QPushButton* cancel = addButton(this, *row, "~Cancel", mb::IdCancel);
    load_ = addButton(this, *row, "~Load", kLoadButton);
    QPushButton* helpButton = addHelpButton(this, *row, help, kFileSearchHelp);
    helpButton->setObjectName(QString::number(kFileSearchHelpButton));
    row->addStretch();
    layout->addLayout(row);
    load_->setEnabled(false);

    connect(search_, &QPushButton::clicked, this, [this] { searchOrStop(); });
    connect(cancel, &QPushButton::clicked, this, &FileSearchDialog::reject);
    connect(load_, &QPushButton::clicked, this, [this] { loadCurrent(); });
    connect(list_, &QListWidget::itemSelectionChanged, this,
            [this] { load_->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { loadCurrent(); });
    connect(fileNames_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only an idle dialog follows the field. During a search the button is Stop and stays
        // enabled.
        if (!searching_) search_->setEnabled(!text.isEmpty());
    });
    hideWhileMinimized(*this, {search_}, false);

    // The remembered texts are restored, and the names are selected so typing replaces them.
    fileNames_->setText(qtText(host_.memory->fileNames));
    text_->setText(qtText(host_.memory->text));
    search_->setEnabled(!fileNames_->text().isEmpty());
    fileNames_->selectAll();
    fileNames_->setFocus();
    if (host_.workingDirectory) status_->setText(qtText(host_.workingDirectory()));
    adjustSize();
    common::centreOnScreen(*this);
}

// Stopping the thread here means no search thread outlives the dialog.
FileSearchDialog::~FileSearchDialog() {
    thread_.stop();
}

// An id not in the table gets the first box.
QCheckBox& FileSearchDialog::option(int id) {
    for (int i = 0; i < 4; ++i)
        if (kOptions[i].id == id) return *options_[i];
    return *options_[0];
}

void FileSearchDialog::stopSearch() {
    thread_.stop();
}

// Stop is always enabled. Search is enabled only while there are file names.
void FileSearchDialog::setSearchButton(bool searching) {
    searching_ = searching;
    search_->setText(buttonText(searching ? kStopText : kSearchText));
    search_->setEnabled(searching || !fileNames_->text().isEmpty());
}

void FileSearchDialog::optionsChanged() {
    for (int i = 0; i < 4; ++i) {
        if (options_[i]->isChecked())
            *host_.flags |= kOptions[i].bit;
        else
            *host_.flags &= ~kOptions[i].bit;
    }
    // settingsChanged is set only when the host gave one.
    if (host_.settingsChanged) *host_.settingsChanged = true;
}

void FileSearchDialog::remember() {
    host_.memory->fileNames = stdText(fileNames_->text());
    host_.memory->text = stdText(text_->text());
}

void FileSearchDialog::searchOrStop() {
    if (searching_) {
        // While a search runs, the button acts as Stop: it is restored to Search first, then the
        // thread is stopped.
        setSearchButton(false);
        thread_.stop();
        return;
    }
    if (fileNames_->text().isEmpty()) return;
    startSearch();
}

void FileSearchDialog::startSearch() {
    thread_.stop(); // the last search's thread has ended; this waits for it to be gone
    setSearchButton(true);
    status_->setText(qtText(search::kWaitText));
    if (option(kClearListBox).isChecked()) list_->clear();
    // The request is built from the remembered texts, so those are stored first. The searched text
    // and case are kept so a later Load uses the search that found the file, not what the fields
    // hold then.
    remember();
    search::SearchRequest request;
    request.fileNames = host_.memory->fileNames;
    request.text = host_.memory->text;
    request.workingDirectory = host_.workingDirectory ? host_.workingDirectory() : "/";
    request.options.caseSensitive = option(kCaseSensitiveBox).isChecked();
    request.options.subdirectories = option(kSubdirectoriesBox).isChecked();
    request.options.includeReadOnly = option(kReadOnlyBox).isChecked();
    searchedText_ = request.text;
    searchedCase_ = request.options.caseSensitive;
    // A new generation makes every call still queued from the previous bridge stale, so those
    // calls are dropped.
    bridge_ = std::make_unique<Bridge>(*this, ++generation_);
    thread_.start(std::move(request), *bridge_);
}

void FileSearchDialog::showStatus(unsigned generation, const QString& text) {
    if (generation == generation_) status_->setText(text);
}

void FileSearchDialog::addFound(unsigned generation, const QString& path) {
    // Stale calls, and calls after listing was stopped, are dropped. When the list reaches
    // capacity_, keepListing is cleared so found() tells the thread to stop. The message is shown
    // once, since later calls return at the first test.
    if (generation != generation_ || !bridge_->keepListing.load()) return;
    if (list_->count() >= capacity_) {
        bridge_->keepListing = false;
        if (host_.messageBox)
            host_.messageBox("@InsertFileSearchItem", kInsufficientMemory);
        return;
    }
    list_->addItem(path);
}

void FileSearchDialog::searchEnded(unsigned generation) {
    // Only the current search's end restores the button.
    if (generation == generation_) setSearchButton(false);
}

void FileSearchDialog::invalidFileNames(unsigned generation) {
    if (generation != generation_) return;
    setSearchButton(false);
    if (host_.messageBox) host_.messageBox("Error in Filepath", "expression syntax error");
    // Nothing is searched: "Please wait..." gives way to the working directory again.
    if (host_.workingDirectory) status_->setText(qtText(host_.workingDirectory()));
}

void FileSearchDialog::loadCurrent() {
    // The current item is used, not the selection. The host loads it with the text and case of the
    // search that listed it.
    QListWidgetItem* item = list_->currentItem();
    if (!item || !host_.load) return;
    host_.load(stdText(item->text()), searchedText_, searchedCase_);
    // The status goes back to the working directory unless a search is still reporting.
    if (host_.workingDirectory && !searching_)
        status_->setText(qtText(host_.workingDirectory()));
}

bool FileSearchDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a list entry loads it (rather than pressing the default button).
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        // Enter on the list with no current item falls through to the dialog.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            list_->currentItem()) {
            loadCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Cancel (and Esc, and the close box): the options and both texts are kept; a running search
// is stopped and awaited, so that no search outlives its dialog.
void FileSearchDialog::reject() {
    // The texts are stored before the thread stops, so they are kept even when a search was
    // running.
    remember();
    thread_.stop();
    QDialog::reject();
}

} // namespace quillet::app
