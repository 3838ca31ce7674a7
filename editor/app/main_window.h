// quillet's main window: the frame with its menus and the edit window, the engine's window
// interfaces, the start-up work, the dialogs, the edit link and the closing sequence.
#pragma once

#include "editor/app/file_chooser.h"
#include "editor/app/file_search_dialog.h"
#include "editor/app/help_panels.h"
#include "editor/app/qt_clipboard.h"
#include "editor/app/window_kit.h"
#include "editor/core/editor.h"
#include "editor/dispatch/commands_context.h"
#include "editor/dispatch/menu_state.h"
#include "editor/files/file_session.h"
#include "editor/files/shipped_scripts.h"
#include "editor/find/find_slots.h"
#include "editor/link/edit_link.h"
#include "editor/settings/command_line.h"
#include "editor/settings/settings_profile.h"
#include "editor/undo/undo_store.h"
#include "platform/shared_block.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

class QLabel;
class QMenu;
class QSocketNotifier;
class QTimer;

namespace quillet::app {

class EditWindow;
class ExtendedCharactersDialog;
class FindWindow;
class FontDialog;
class ParseWindow;
class Printing;
class ScriptWindow;
class SpellWindow;
class UndoListDialog;

// Where a main window keeps its state; tests give small regions, their own window numbers and
// profiles.
struct WindowConfig {
    std::size_t regionSize = editorRegionSize();
    unsigned windowNumber = 0; // the client window's number on the window bus
    std::string sharedBlockName = platform::namedBlockName();
    std::string userProfilePath = platform::Profile::userProfilePath();
    int linkTimeoutMs = 10000;
    // Where the shipped script library is copied from on first use (empty: it is not).
    std::string shippedScripts = shippedScriptFolder();
    // Asks for the start-up script path when the user profile has none; by default the
    // "Set Script Startup Path and File" dialog (not shown where nobody can see it).
    ScriptPathPrompt askScriptPath;
};

inline constexpr const char* kStartTitle = "Hello...";
// How often the profiles are looked at for changes made by another copy of the editor.
inline constexpr int kSettingsPollMs = 2000;

class MainWindow : public QMainWindow,
                   public EditorUi,
                   public CommandWindow,
                   public EditLinkWindow {
public:
    // Creates the frame and loads the settings (the window's creation). The start-up work
    // (startUp) follows once the window is up.
    explicit MainWindow(StartOptions options, WindowConfig config = {});
    ~MainWindow() override;

    // The start-up work: regions, shared block, the edit link, the file argument and the
    // options E, G and W. False when the editor could not start (it then closes).
    bool startUp();
    bool started() const { return started_; }
    // Called once the window has agreed to close (the program then ends its event loop).
    std::function<void()> closed;

    Editor& editor() { return ed_; }
    Dispatcher& dispatcher() { return d_; }
    FileSession& session() { return session_; }
    SettingsStore& settingsStore() { return store_; }
    UndoStore* undoStore() { return undo_.get(); }
    FindState& findState() { return find_; }
    EditLink* link() { return link_.get(); }
    EditWindow& editWindow() { return *edit_; }
    QLabel& busyIndicator() { return *busyIndicator_; }
    const EscapeKey& escapeKey() const { return escape_; }
    const StartOptions& options() const { return options_; }
    // The script engine and its origins (null before the start-up work).
    ScriptWindow* scripts() { return scripts_.get(); }
    // The parse runner and its status indicator.
    ParseWindow& parse() { return *parse_; }
    // The print queues and the print commands.
    Printing& printing();

    // Menus: an item or a submenu's own entry by id (null when there is none), a submenu, and
    // the rules a submenu applies as it opens.
    QAction* action(int id) const;
    QMenu* menu(int id) const;
    void refreshMenu(int submenuId);
    // The Script menu's entries made by setmenu (item 10000 + slot, the text with its key).
    void addScriptMenuEntry(int slot, const std::string& text);
    void removeScriptMenuEntry(int slot);
    // The modeless dialogs that are open (null when not).
    FindWindow* findWindow(int slot) const;
    QDialog* modelessDialog(Dialog dialog) const;
    HelpWindow* helpWindow() const { return help_; }
    void showHelpPanel(int panel);
    // A colour dropped on the text: the mark colour on a marked line, else the background.
    void dropColour(const QColor& colour);
    // Draws the text in the settings' screen font again.
    void applyScreenFont();

    // EditorUi (any thread: calls from other threads are carried out here in order)
    int messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                   Icon icon) override;
    int messageBoxWithHelp(const std::string& caption, const std::string& text, Buttons buttons,
                           Icon icon, int helpPanel) override;
    void showSystemError(const std::string& caption, platform::ReturnCode code) override;
    void refreshTitle() override;
    void setMenuItemText(int id, const std::string& text) override;
    void enableMenuItem(int id, bool enabled) override;
    void undoListChanged() override;
    void beep() override;
    void requestClose() override;

    // CommandWindow
    void postCommand(int id) override;
    void requestRepaint() override; // also EditLinkWindow's
    void setBusy(bool busy) override;
    void openDialog(Dialog dialog) override;
    void openFindDialog(int slot) override;
    void showHelp(HelpRequest request) override;
    void closeToolDialogs() override;

    // EditLinkWindow
    std::uint32_t gotoLineColumn(std::uint32_t line, std::uint32_t column) override;
    std::uint32_t runScript(const std::string& path) override;
    void postClose() override;
    void loadedFromLink() override;
    bool busy() override { return busyDepth_ > 0; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void applyUpdate(const SubmenuUpdate& update);
    void replaceItems(QMenu* m, int first, int last);
    QAction* addItem(QMenu* m, int id, const QString& text, QAction* before);
    bool onGuiThread() const;
    // Runs `work` here: at once on the GUI thread, else queued (and not awaited).
    void later(std::function<void()> work);
    void startScripts();
    void loadStartFile(const std::string& name);
    void loadErrorFile(const std::string& name);
    void linkToPartner(platform::WindowHandle partner);
    void reloadSettings();
    void shutDownWork();
    HelpShower helpShower();

    StartOptions options_;
    WindowConfig config_;
    Editor ed_;
    FileSession session_;
    SettingsStore store_;
    std::unique_ptr<UndoStore> undo_;
    FindState find_;
    Dispatcher d_;
    platform::SharedMemory block_;
    QtClipboard clipboard_;
    FileChooser chooser_;
    std::unique_ptr<EditLink> link_;
    QSocketNotifier* linkNotifier_ = nullptr;

    EditWindow* edit_;
    QLabel* busyIndicator_ = nullptr;
    QTimer* settingsTimer_;
    std::map<int, QAction*> actions_;
    std::map<int, QMenu*> menus_;
    std::array<QPointer<FindWindow>, kFindSlotCount> finds_{};
    QPointer<FontDialog> font_;
    QPointer<ExtendedCharactersDialog> extended_;
    QPointer<UndoListDialog> undoList_;
    QPointer<FileSearchDialog> fileSearch_;
    FileSearchMemory fileSearchMemory_; // the File Search entries, kept for the whole run
    QPointer<HelpWindow> help_;

    int busyDepth_ = 0;
    bool settingsLoaded_ = false;
    bool started_ = false;
    bool closeRequested_ = false;
    bool closing_ = false;
    EscapeKey escape_;
    // Its capture thread ends before the editor it writes to goes.
    std::unique_ptr<ParseWindow> parse_;
    std::unique_ptr<Printing> printing_;
    // The spell checker's dictionary and dialogs (made when first used).
    std::unique_ptr<SpellWindow> spell_;
    // Last: the script thread ends before anything it may touch goes.
    std::unique_ptr<ScriptWindow> scripts_;
};

} // namespace quillet::app
