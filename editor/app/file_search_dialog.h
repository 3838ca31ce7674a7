// The File Search dialog (3070): the file names to search for (a name pattern with an optional
// folder), a text and four options; the search runs on its own thread and lists the files it
// finds here, one of which the editor loads.
#pragma once

#include "editor/app/window_kit.h"
#include "editor/search/file_search.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillet {
struct Dispatcher;
struct FileSession;
} // namespace quillet

namespace quillet::app {

inline constexpr int kFileSearchDialog = 3070;
inline constexpr int kFileNamesField = 3071;
inline constexpr int kSearchTextField = 3072;
inline constexpr int kClearListBox = 3073;
inline constexpr int kCaseSensitiveBox = 3074;
inline constexpr int kSubdirectoriesBox = 3075;
inline constexpr int kReadOnlyBox = 3076;
inline constexpr int kSearchStatus = 3077;
inline constexpr int kFoundList = 3078;
inline constexpr int kLoadButton = 3079;
inline constexpr int kFileSearchHelpButton = 3080;
inline constexpr int kFileSearchHelp = 708;

// The list holds at most this many names; the next one gives the "insufficient memory" box.
inline constexpr int kFoundListCapacity = 100000;

// The two entries' texts, kept for the whole run of the editor.
struct FileSearchMemory {
    std::string fileNames = search::kInitialFileNames;
    std::string text;
};

// What the dialog needs of the editor.
struct FileSearchHost {
    std::uint32_t* flags = nullptr;   // the settings word: the four options live in it
    bool* settingsChanged = nullptr;  // set when an option changes
    FileSearchMemory* memory = nullptr;
    std::function<std::string()> workingDirectory;
    // Loads a listed file and finds the text in it; false when nothing was loaded.
    std::function<bool(const std::string& path, const std::string& text, bool caseSensitive)>
        load;
    std::function<void(const std::string& caption, const std::string& text)> messageBox;
};

// Loads a found file into the edit buffer: the save question (Cancel loads nothing), the load
// (the replaced file is not put on the recent-file list), then the text found from the cursor
// and highlighted.
bool loadFoundFile(Dispatcher& d, FileSession& session, const std::string& path,
                   const std::string& text, bool caseSensitive);

class FileSearchDialog : public QDialog {
public:
    FileSearchDialog(QWidget* parent, FileSearchHost host, const HelpShower& help);
    ~FileSearchDialog() override;

    bool searching() const { return searching_; }
    // Stops a running search and waits for its thread.
    void stopSearch();
    // Tests give a small list.
    void setListCapacity(int capacity) { capacity_ = capacity; }

    QLineEdit& fileNamesField() { return *fileNames_; }
    QLineEdit& textField() { return *text_; }
    QListWidget& list() { return *list_; }
    QLabel& status() { return *status_; }
    QPushButton& searchButton() { return *search_; }
    QPushButton& loadButton() { return *load_; }
    QCheckBox& option(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    class Bridge;
    void searchOrStop();
    void startSearch();
    void setSearchButton(bool searching);
    void optionsChanged();
    void loadCurrent();
    void remember();
    // From the search thread, queued: each ignores what an earlier search sends late.
    void showStatus(unsigned generation, const QString& text);
    void addFound(unsigned generation, const QString& path);
    void searchEnded(unsigned generation);
    void invalidFileNames(unsigned generation);

    FileSearchHost host_;
    QLineEdit* fileNames_;
    QLineEdit* text_;
    QCheckBox* options_[4];
    QLabel* status_;
    QListWidget* list_;
    QPushButton* search_;
    QPushButton* load_;
    int capacity_ = kFoundListCapacity;
    bool searching_ = false;
    unsigned generation_ = 0;
    std::string searchedText_;
    bool searchedCase_ = false;
    std::unique_ptr<Bridge> bridge_;
    search::FileSearch thread_; // last: stopped before the rest goes
};

} // namespace quillet::app
