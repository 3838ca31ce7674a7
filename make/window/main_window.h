// anvil's main window: menus, the two output windows, jobs on the worker thread, dialogs.
#pragma once

#include "make/make_engine.h"
#include "make/window/anvil_settings.h"
#include "make/window/archive_dialogs.h"
#include "make/front/command_line.h"
#include "make/window/help_panels.h"
#include "make/window/job_runner.h"
#include "make/window/make_data_viewer.h"
#include "make/window/output_panes.h"
#include "make/window/plugin_link.h"
#include "make/window/statistics_dialog.h"
#include "make/window/window_bridge.h"
#include "platform/shared_menu_ids.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QMenu;

namespace anvil {

// Menu ids (resource 1); those quillet's menus share come from platform/shared_menu_ids.h.
namespace menu {
inline constexpr int File = platform::menu_id::File;
inline constexpr int Open = 2001;
inline constexpr int Append = 2002;
inline constexpr int View = 2003;
inline constexpr int Edit = platform::menu_id::Edit;
inline constexpr int Undo = platform::menu_id::Undo; // Undo, Cut, Copy, Paste, Clear: 2101-2105
inline constexpr int Cut = platform::menu_id::Cut;
inline constexpr int Copy = platform::menu_id::Copy;
inline constexpr int Paste = 2104;
inline constexpr int Clear = 2105;
inline constexpr int Project = 2200;
inline constexpr int Backup = 2201;
inline constexpr int Restore = 2202;
inline constexpr int Dependencies = 2203;
inline constexpr int TestMake = 2204;
inline constexpr int Make = 2205;
inline constexpr int MakeAll = 2206;
inline constexpr int Options = platform::menu_id::Options;
inline constexpr int SaveScreenSize = 2301;
inline constexpr int SaveBackupOptions = 2302;
inline constexpr int Statistics = 2303;
inline constexpr int Jobs = 2304;
inline constexpr int Menus = 2400;
inline constexpr int Help = platform::menu_id::Help;
inline constexpr int HelpContents = platform::menu_id::HelpContents;
inline constexpr int GeneralHelp = platform::menu_id::GeneralHelp;
inline constexpr int UsingHelp = platform::menu_id::UsingHelp;
inline constexpr int KeysHelp = platform::menu_id::KeysHelp;
inline constexpr int ProductInfo = platform::menu_id::ProductInformation;
inline constexpr int Grow = 2601;
inline constexpr int Shrink = 2602;
inline constexpr int Swap = 2603;
} // namespace menu

// The window's own side of the engine's interface runs on the GUI thread; the engine itself
// talks to the WindowBridge, which brings its calls here. Passes and runs are jobs on the
// worker thread, one at a time; a job's end is handled here (the end-of-work steps).
class MainWindow : public QMainWindow, public EngineWindow {
public:
    // A plug-in (-E) is looked for in `pluginFolders` and loaded before the window shows.
    MainWindow(const CommandLine& line, std::string runPath, platform::Profile& profile,
               EngineConfig config = {}, std::vector<std::string> pluginFolders = {});
    ~MainWindow() override;

    // The start-up announcement: loads the files and starts the variables pass.
    void start();
    // 255 when the last pass or run was aborted or the program failed, else 0.
    int exitCode() const;

    // SIGTERM, SIGINT or SIGHUP: the program ends as the user's close would, whatever is open.
    // Menus and modal dialogs close as Esc closes them (a box gives its Esc answer), boxes the
    // work asks for from now on get their first button, and the window closes (a running job
    // is stopped first, as Esc does); the plug-in's windows go with it.
    void closeForExitSignal();
    // Called once the window has closed, to end the program (also when other windows, such as
    // a plug-in's box, are still open).
    void whenClosed(std::function<void()> ended) { whenClosed_ = std::move(ended); }

    // A menu command as if it was chosen; ignored when the item is not enabled now.
    void command(int id);
    void refreshMenus();
    // A menu item (or a menu's own entry in its parent) by id; null when there is none.
    QAction* action(int id) const;
    QMenu* menu(int id) const;
    // Runs `work` on the worker thread and `done` here once it ended; false while a job runs.
    bool startJob(std::function<void()> work, std::function<void()> done = {});
    bool busy() const { return jobs_.running(); }

    OutputPanes& panes() { return *panes_; }
    MakeEngine& engine() { return *engine_; }
    WindowBridge& bridge() { return bridge_; }
    QLabel& busyIndicator() { return *busyIndicator_; }
    MakeDataViewer* viewer() const { return viewer_; }
    StatisticsDialog* statistics() const { return statistics_; }
    HelpWindow* help() const { return help_; }
    PluginLink& plugin() { return *plugin_; }
    ArchiveCommands& archive() { return *archive_; }
    // Whether the Status window had the focus last (else the Results window).
    bool statusHadFocus() const { return focusField_ == &panes_->status(); }
    StatisticsSnapshot statisticsSnapshot();

    // EngineWindow, on the GUI thread.
    void status(std::string_view text) override;
    void clearStatus() override;
    void results(std::string_view text) override;
    void clearResults() override;
    std::string resultsText() override;
    int messageBox(std::string_view text, std::string_view caption, int style) override;
    int messageBoxUntil(std::string_view text, std::string_view caption, int style,
                        const std::function<bool()>& done) override;
    void alarm(Alarm kind) override;
    void menusChanged() override { menusDirty_ = true; }
    void busyChanged(bool) override {}
    void runStarted() override;
    void runEnded() override;
    void running(const std::vector<std::string>& targets) override { panes_->setRunning(targets); }
    void fatal(std::string_view caption, std::string_view text) override;
    void closeAfterMake() override { closeAfterMake_ = true; }
    void restoreWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QAction* addItem(QMenu* parent, int id, const char* text);
    bool ownsMenu(const QMenu* m) const;
    void endOfWork(const std::function<void()>& done);
    void rebuildUserMenus();
    void openUserMenu(int menuId);
    void updateTitle();
    void resetSplit();
    void relayout();
    void makeCommand(MakeMode mode);
    void openMakeFile(bool append);
    bool useAlteredData(std::string text);
    void viewMakeData();
    void showStatistics();
    void chooseJobs();
    void showDependencies();
    void showHelp(int panel);
    void interrupt();
    OutputField& editTarget();
    void placeWindow();
    std::string fullName(const std::string& name) const;

    CommandLine line_;
    std::string runPath_;
    platform::Profile& profile_;
    AnvilSettings settings_;
    OutputPanes* panes_;
    QLabel* busyIndicator_ = nullptr;
    std::map<int, QAction*> actions_;
    std::map<int, QMenu*> menus_;
    WindowBridge bridge_;
    std::unique_ptr<MakeEngine> engine_;
    std::unique_ptr<PluginLink> plugin_; // goes before the engine
    JobRunner jobs_;
    std::unique_ptr<ArchiveCommands> archive_;
    OutputField* focusField_;
    std::string makeFile_;     // the loaded make file's full name; empty when none
    std::string includeShown_; // the include file, or the file appended last
    bool menusDirty_ = false;
    bool closeAfterMake_ = false;
    bool closeWhenIdle_ = false;
    bool fatal_ = false;
    bool escPressedHere_ = false; // the last Esc went down in this window, not a dialog or menu
    bool exiting_ = false;        // closing for an exit signal
    std::function<void()> whenClosed_;
    QPointer<StatisticsDialog> statistics_;
    QPointer<MakeDataViewer> viewer_;
    QPointer<HelpWindow> help_;
};

} // namespace anvil
