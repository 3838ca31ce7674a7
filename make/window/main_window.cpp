// anvil's main window: the menu bar and its commands, the output windows, the end of each job.
#include "make/window/main_window.h"

#include "make/make_paths.h"

#include "make/window/dependencies_dialog.h"
#include "make/window/icons.h"
#include "make/window/jobs_setting.h"
#include "make/window/product_info.h"
#include "make/window/user_menu_dialog.h"
#include "make/window/window_kit.h"

#include "common/app_icons.h"
#include "common/dialog_placement.h"
#include "common/menu_text.h"
#include "common/message_boxes.h"
#include "common/qt_text.h"
#include "platform/paths.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace anvil {

namespace {

// The full title when the window is normal; updateTitle cuts it to kMinimizedTitleLength
// characters when minimized, which leaves these 13 characters whole.
constexpr char kTitle[] = "Anvil Utility"; // string 1
constexpr int kMinimizedTitleLength = 40;

// The menu bar below the Edit items (which come from kEditItems as 2101-2105).
struct MenuItem {
    // The command id: actions_ keys it, and it is stored in the action's data for F1 help.
    int id;
    // A non-zero parent must be an id of a bar menu that comes earlier in kMenuBar.
    int parent; // 0: a menu of the bar
    const char* text;
};
// buildMenus walks this in order and looks parents up with menus_.at, so a child placed before its
// bar menu would throw std::out_of_range; the Edit items go in right after Swap.
constexpr MenuItem kMenuBar[] = {
    {menu::File, 0, "~File"},
    {menu::Open, menu::File, "~Open...\tAlt+O"},
    {menu::Append, menu::File, "Open ~Append...\tAlt+A"},
    {menu::View, menu::File, "~View Make Data\tAlt+V"},
    {menu::Edit, 0, "~Edit"},
    {menu::Swap, menu::Edit, "~Swap Window Size\tAlt+S"},
    {menu::Project, 0, "~Project"},
    {menu::Backup, menu::Project, "~Backup...\tAlt+B"},
    {menu::Restore, menu::Project, "~Restore...\tAlt+R"},
    {menu::Dependencies, menu::Project, "~Dependencies...\tAlt+D"},
    {menu::TestMake, menu::Project, "~Test Make\tAlt+T"},
    {menu::Make, menu::Project, "~Make\tAlt+M"},
    {menu::MakeAll, menu::Project, "Make A~ll\tAlt+L"},
    {menu::Menus, 0, "~Menus"},
    {menu::Options, 0, "~Options"},
    {menu::SaveScreenSize, menu::Options, "Save ~Screensize"},
    {menu::SaveBackupOptions, menu::Options, "Save ~Backup options"},
    {menu::Statistics, menu::Options, "S~tatistics..."},
    {menu::Jobs, menu::Options, "~Jobs..."},
    {menu::Grow, menu::Options, "+%"},
    {menu::Shrink, menu::Options, "-%"},
    {menu::Help, 0, "~Help"},
    {menu::HelpContents, menu::Help, "~Help contents"},
    {menu::GeneralHelp, menu::Help, "~General help"},
    {menu::UsingHelp, menu::Help, "~Using help"},
    {menu::KeysHelp, menu::Help, "~Keys help"},
    {menu::ProductInfo, menu::Help, "~Product Information"},
};

// The accelerator table: Alt with these keys, either case.
constexpr std::pair<int, int> kAccelerators[] = {
    {Qt::Key_O, menu::Open},         {Qt::Key_A, menu::Append},       {Qt::Key_V, menu::View},
    {Qt::Key_S, menu::Swap},         {Qt::Key_B, menu::Backup},       {Qt::Key_R, menu::Restore},
    {Qt::Key_D, menu::Dependencies}, {Qt::Key_T, menu::TestMake},     {Qt::Key_M, menu::Make},
    {Qt::Key_L, menu::MakeAll},      {Qt::Key_Backspace, menu::Undo},
};

// Shift and Keypad are masked out so Alt+Shift+O still counts as Alt+O; Ctrl or any other extra
// modifier gives no match. 0 means no accelerator and is tested as false by eventFilter.
int acceleratorFor(const QKeyEvent& key) {
    Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::AltModifier) return 0;
    for (const auto& [k, id] : kAccelerators)
        if (k == key.key()) return id;
    return 0;
}

// Keeps the trailing slash: "src/app/make.mk" gives "src/app/", and a name with no slash gives an
// empty string.
std::string folderPart(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// Members initialise in declaration order, so panes_ exists before bridge_ and engine_ is made in
// the body after the bridge it reports to.
MainWindow::MainWindow(const CommandLine& line, std::string runPath, platform::Profile& profile,
                       EngineConfig config, std::vector<std::string> pluginFolders)
    : line_(line), runPath_(std::move(runPath)), profile_(profile),
      settings_(readSettings(profile)), panes_(new OutputPanes(this)), bridge_(*this, this),
      jobs_(this) {
    setWindowIcon(anvilPixmap(32));
    setCentralWidget(panes_);
    panes_->split().setLevel(settings_.splitLevel);
    // editTarget dereferences focusField_ without a check, so it must point at a pane from here
    // on; eventFilter only ever moves it between the two output fields.
    focusField_ = &panes_->results();
    buildMenus();
    busyIndicator_ = common::addBusyIndicator(*this, busyPixmap(), 1120);

    // The window's run folder is used only when the caller gave none.
    if (config.runPath.empty()) config.runPath = runPath_;
    config.pluginReportByWindow = true;
    engine_ = std::make_unique<MakeEngine>(bridge_, config);
    RunOptions options = line_.runOptions();
    // line_.jobs is set only by -J, so the profile's "Jobs" value, which falls back to 1, applies
    // only without it.
    if (!line_.jobs) options.jobs = readJobs(profile); // -J wins over the profile
    engine_->setOptions(options);
    engine_->setBackupPath(settings_.backupPath);
    // PluginLink holds a reference to the engine, so the engine must be built first.
    plugin_ = std::make_unique<PluginLink>(*this, *engine_, line_.includeFile);
    // The archive commands start jobs through startJob, so their ends also pass through endOfWork.
    archive_ = std::make_unique<ArchiveCommands>(ArchiveContext{
        *engine_, bridge_,
        [this](std::function<void()> work, std::function<void()> done) {
            return startJob(std::move(work), std::move(done));
        },
        [this](int panel) { showHelp(panel); },
        [this] {
            panes_->split().setEmphasis(true);
            relayout();
        },
        settings_.verifyFlags, settings_.backupPath});
    // The plug-in is loaded before the event filter, the title and the menu refresh.
    if (!line_.pluginName.empty()) plugin_->load(line_.pluginName, pluginFolders);

    // The filter is application-wide: it sees keys and focus of dialogs and menus too, which is
    // why eventFilter checks widget->window() before acting.
    qApp->installEventFilter(this);
    updateTitle();
    placeWindow();
    // refreshMenus reads engine_, so it can run only once the engine exists.
    refreshMenus();
}

MainWindow::~MainWindow() {
    // A worker still running gets its answers without the window, then ends.
    bridge_.close();
    // Both interrupts come before jobs_.wait, which would otherwise block until the work ended by
    // itself.
    if (engine_) engine_->interrupt();
    if (archive_) archive_->interrupt();
    jobs_.wait();
    // The plug-in link is dropped while the engine it refers to still exists.
    plugin_.reset();
}

// ---- menus

QAction* MainWindow::addItem(QMenu* parent, int id, const char* text) {
    // Every item is recorded in actions_, which is where action(), refreshMenus and command() find
    // it.
    QAction* action = parent->addAction(common::menuText(text));
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { command(id); });
    actions_[id] = action;
    return action;
}

// Each entry either adds a menu to the bar or an item to an earlier menu.
void MainWindow::buildMenus() {
    for (const MenuItem& item : kMenuBar) {
        if (item.parent != 0) {
            addItem(menus_.at(item.parent), item.id, item.text);
            // The edit items get ids counting up from menu::Undo in kEditItems' order; command()
            // maps an id back with id - menu::Undo, so that order must match the ids.
            if (item.id == menu::Swap) {
                int id = menu::Undo;
                for (const EditItem& edit : kEditItems)
                    addItem(menus_.at(menu::Edit), id++, edit.text);
            }
            continue;
        }
        // A bar menu's own action is stored under its id too, so action() can enable or disable
        // the whole menu.
        QMenu* m = menuBar()->addMenu(common::menuText(item.text));
        m->menuAction()->setData(item.id);
        m->installEventFilter(this); // F1 on an item shows its help
        // The enabling is decided as each menu is about to be shown.
        connect(m, &QMenu::aboutToShow, this, &MainWindow::refreshMenus);
        // Then the plug-in's window hears of it, when menus are forwarded to it.
        connect(m, &QMenu::aboutToShow, this, [this, id = item.id, m] {
            if (plugin_) plugin_->menuShowing(id, m);
        });
        menus_[item.id] = m;
        actions_[item.id] = m->menuAction();
    }
}

QAction* MainWindow::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// A linear scan; it limits F1 help to anvil's own menus, not a plug-in's or a context menu.
bool MainWindow::ownsMenu(const QMenu* m) const {
    for (const auto& [id, own] : menus_)
        if (own == m) return true;
    return false;
}

QMenu* MainWindow::menu(int id) const {
    auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : it->second;
}

void MainWindow::refreshMenus() {
    // idle needs both no running job and a usable engine; entries also needs a non-empty work
    // area.
    const bool idle = !busy() && engine_->usable();
    const bool entries = idle && engine_->workArea().count() > 0;
    auto enable = [this](int id, bool on) {
        if (QAction* a = action(id)) a->setEnabled(on);
    };
    enable(menu::Open, idle);
    enable(menu::Append, entries);
    enable(menu::View, idle && !engine_->makeText().empty());
    const int level = panes_->split().level();
    // Swap, Grow and Shrink follow only the split level, not whether a job runs.
    enable(menu::Swap, level > 0);
    enable(menu::Grow, level < kMaxSplitLevel);
    enable(menu::Shrink, level > 0);
    OutputField& field = editTarget();
    int id = menu::Undo;
    // Copy stays available during a job when the field allows it; Undo, Cut, Paste and Clear also
    // need idle.
    for (const EditItem& item : kEditItems)
        enable(id++, editCommandAvailable(field, item.command) &&
                         (idle || item.command == EditCommand::Copy));
    for (int make : {menu::Backup, menu::Restore, menu::Dependencies, menu::TestMake, menu::Make, menu::MakeAll})
        enable(make, entries);
    enable(menu::Menus, idle && engine_->menusDefined());
}

void MainWindow::command(int id) {
    // The enabling is recomputed first, so an accelerator or a call from outside sees the current
    // state.
    refreshMenus();
    // An id with no action, such as a plug-in's command, is not blocked here and reaches the
    // default case.
    if (QAction* a = action(id); a && !a->isEnabled()) return;
    switch (id) {
    case menu::Open:
        openMakeFile(false);
        break;
    case menu::Append:
        openMakeFile(true);
        break;
    case menu::View:
        viewMakeData();
        break;
    case menu::Swap:
        panes_->split().swap();
        relayout();
        break;
    case menu::Undo:
    case menu::Cut:
    case menu::Copy:
    case menu::Paste:
    case menu::Clear:
        // The index runs from 0 for Undo to 4 for Clear.
        runEditCommand(editTarget(), kEditItems[id - menu::Undo].command);
        break;
    case menu::Backup:
        archive_->backup(this);
        break;
    case menu::Restore:
        archive_->restore(this);
        break;
    case menu::Dependencies:
        showDependencies();
        break;
    case menu::TestMake:
        makeCommand(MakeMode::Test);
        break;
    case menu::Make:
        makeCommand(MakeMode::Update);
        break;
    case menu::MakeAll:
        makeCommand(MakeMode::All);
        break;
    case menu::SaveScreenSize:
        // A non-zero return code shows the system error; the size is the window's current width
        // and height.
        if (auto code = saveScreenSize(profile_, {width(), height()}, panes_->split().level()))
            common::showSystemError(this, "@ Save Screensize", code,
                                    common::SystemErrorForm::TextOnly);
        break;
    case menu::SaveBackupOptions:
        if (auto code = saveBackupOptions(profile_, settings_.verifyFlags, settings_.backupPath))
            common::showSystemError(this, "@ Save Backup options", code,
                                    common::SystemErrorForm::TextOnly);
        break;
    case menu::Statistics:
        showStatistics();
        break;
    case menu::Jobs:
        chooseJobs();
        break;
    case menu::Grow:
        if (panes_->split().grow()) relayout();
        break;
    case menu::Shrink:
        if (panes_->split().shrink()) relayout();
        break;
    case menu::HelpContents:
        showHelp(kHelpContents);
        break;
    case menu::GeneralHelp:
        showHelp(kGeneralHelp);
        break;
    case menu::UsingHelp:
        showHelp(kUsingHelp);
        break;
    case menu::KeysHelp:
        showHelp(kKeysHelp);
        break;
    case menu::ProductInfo:
        showProductInformation(this, [this] { showHelp(helpPanelForMenu(menu::ProductInfo)); });
        break;
    default:
        // Ids at or above kUserMenuBase are user menus, numbered from 0 by subtracting the base;
        // any lower unknown id goes to the plug-in.
        if (id >= kUserMenuBase)
            openUserMenu(id - kUserMenuBase);
        else
            plugin_->forwardCommand(id);
        break;
    }
}

// Called from endOfWork when the engine reported changed menus during a job.
void MainWindow::rebuildUserMenus() {
    QMenu* menus = menu(menu::Menus);
    // The old ids leave actions_ before clear() removes the actions, so action() never returns a
    // removed item.
    for (QAction* a : menus->actions())
        actions_.erase(a->data().toInt());
    menus->clear();
    for (const UserMenu& m : engine_->userMenus()) {
        QAction* a = menus->addAction(common::menuText(m.title));
        // command() subtracts kUserMenuBase again to find this menu.
        int id = kUserMenuBase + m.id;
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
        actions_[id] = a;
    }
}

void MainWindow::openUserMenu(int menuId) {
    // No dialog while a job runs; an id that matches no user menu also does nothing.
    if (busy()) return;
    for (const UserMenu& m : engine_->userMenus()) {
        if (m.id != menuId) continue;
        UserMenuDialog dialog(
            m, [this](int item, int state) { engine_->setItemState(item, state); }, this);
        centreDialog(dialog);
        dialog.exec();
        return;
    }
}

// ---- jobs

bool MainWindow::startJob(std::function<void()> work, std::function<void()> done) {
    // False when the engine is unusable or jobs_ refuses because a job already runs; the window
    // state is then left as it was.
    if (!engine_->usable()) return false;
    bool started =
        jobs_.start(std::move(work), [this, done = std::move(done)] { endOfWork(done); });
    if (!started) return false;
    busyIndicator_->show();
    if (viewer_) viewer_->setBusy(true);
    refreshMenus();
    return true;
}

// The end of a job: what it asked for is carried out, then the window follows its state.
void MainWindow::endOfWork(const std::function<void()>& done) {
    // Engine calls queued during the work are handled first, so status text and boxes precede the
    // end steps below.
    bridge_.drain();
    // The plug-in hears of a run once the work has ended, so its requests find anvil idle.
    engine_->reportToPlugin();
    // menusChanged only sets the flag while the work runs; the menu is rebuilt here once, however
    // often it was reported.
    if (menusDirty_) {
        menusDirty_ = false;
        rebuildUserMenus();
    }
    busyIndicator_->hide();
    if (viewer_) viewer_->setBusy(false);
    refreshMenus();
    // The job's own follow-up first: a dialog waiting for it must learn that it ended.
    if (done) done();
    // busy() is false by now, so this close is no longer turned back for a running job, only for a
    // running backup or restore.
    if (fatal_ || closeWhenIdle_) {
        close();
    } else if (closeAfterMake_) {
        // The flag is cleared so a later job does not close the window again; the close comes 100
        // ms later on a timer.
        closeAfterMake_ = false;
        line_.minimized = false;
        QTimer::singleShot(100, this, [this] { close(); });
    }
}

void MainWindow::makeCommand(MakeMode mode) {
    // Emphasis is cleared first, so a normal make starts without it unless runStarted sets it.
    resetSplit();
    if (!startJob([this, mode] { engine_->make(mode); })) return;
    // If the job did not start, no emphasis is set.
    if (mode == MakeMode::Test || line_.test) { // -T: every make is a test make
        panes_->split().setEmphasis(true);
        relayout();
    }
}

void MainWindow::interrupt() {
    engine_->interrupt();
    archive_->interrupt();
}

// ---- start-up, files and the viewer

void MainWindow::start() {
    // The panes are laid out and the plug-in started even when the engine is unusable and nothing
    // is loaded.
    relayout();
    plugin_->start();
    if (!engine_->usable()) return;
    // The include file's full name is shown in the statistics until a file is appended.
    includeShown_ = fullName(line_.includeFile);
    bool loaded = engine_->loadProject(line_.makeFile, line_.includeFile, line_.variablesFile);
    if (loaded) {
        makeFile_ = fullName(line_.makeFile);
        updateTitle();
        if (line_.minimized) showMinimized();
        // A loaded project starts the variables pass at once; its result is not checked.
        startJob([this] { engine_->getvars(); });
        return;
    }
    // Without a make file nothing starts by itself.
    RunOptions options = engine_->options();
    // Auto make and exit after make are switched off, so a failed load never makes or closes by
    // itself.
    options.autoMake = false;
    options.exitAfterMake = false;
    engine_->setOptions(options);
    line_.minimized = false;
    if (isMinimized()) showNormal();
}

void MainWindow::openMakeFile(bool append) {
    if (!append) resetSplit();
    // With no make file the dialog opens in the run folder, else in the loaded file's folder.
    QString folder = common::qtText(makeFile_.empty() ? runPath_ + "/" : folderPart(makeFile_));
    QString chosen =
        QFileDialog::getOpenFileName(this, append ? "Append File" : "Open File", folder);
    // A cancelled dialog gives an empty name; a job started while the dialog was open also stops
    // here.
    if (chosen.isEmpty() || busy()) return;
    std::string path = chosen.toStdString();
    if (append) {
        // A failed append keeps the previous project and starts no pass.
        if (!engine_->appendFile(path)) return;
        includeShown_ = path;
    } else {
        bridge_.clearStatus();
        includeShown_ = fullName(line_.includeFile);
        if (!engine_->loadProject(path, line_.includeFile, line_.variablesFile)) {
            // A failed open leaves no make file, so the title reads without a name.
            makeFile_.clear();
            updateTitle();
            return;
        }
        makeFile_ = path;
        updateTitle();
    }
    startJob([this] { engine_->getvars(); });
}

bool MainWindow::useAlteredData(std::string text) {
    // A running job refuses the text with a beep; false tells the viewer it was not taken.
    if (busy()) {
        QApplication::beep();
        return false;
    }
    bridge_.clearStatus();
    if (!engine_->useAlteredData(text)) return false;
    // True once the engine took the text, even if the pass could not start.
    startJob([this] { engine_->getvars(); });
    return true;
}

void MainWindow::viewMakeData() {
    // One viewer at a time: QPointer becomes null when the viewer deletes itself on close, and
    // then a new one is made.
    if (viewer_) {
        viewer_->raise();
        viewer_->activateWindow();
        return;
    }
    auto* viewer = new MakeDataViewer(
        std::string(engine_->makeText()),
        [this](std::string text) { return useAlteredData(std::move(text)); },
        [this] { showHelp(104); }, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer_ = viewer;
    viewer->show();
    common::centreOnScreen(*viewer);
}

// ---- dialogs

StatisticsSnapshot MainWindow::statisticsSnapshot() {
    StatisticsSnapshot s;
    s.areas = engine_->stats();
    s.makeFile = makeFile_;
    s.includeFile = includeShown_;
    s.runOptions = runOptionsText(line_);
    // Busy when the window runs a job or the engine reports itself busy.
    s.state = stateText(engine_->passNumber(), busy() || engine_->busy());
    s.pluginLinked = plugin_->linked();
    s.pluginTexts = plugin_->statistics();
    return s;
}

void MainWindow::showStatistics() {
    if (statistics_) {
        statistics_->raise();
        statistics_->activateWindow();
        return;
    }
    // The dialog gets a function, not a snapshot, so it can ask again for current values.
    auto* dialog = new StatisticsDialog([this] { return statisticsSnapshot(); },
                                        [this] { showHelp(404); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    statistics_ = dialog;
    dialog->show();
    common::centreOnScreen(*dialog);
}

void MainWindow::showDependencies() {
    // Modal: exec() returns only when the dialog closes, and jobs it starts still go through
    // startJob and endOfWork.
    DependenciesDialog dialog(
        *engine_,
        [this](std::function<void()> work, std::function<void()> done) {
            return startJob(std::move(work), std::move(done));
        },
        [this] { showHelp(306); }, this);
    centreDialog(dialog);
    dialog.exec();
}

void MainWindow::showHelp(int panel) {
    // One help window, made on first use; after it closes and deletes itself, the QPointer is null
    // and a new one is made.
    if (!help_) {
        help_ = new HelpWindow(this);
        help_->setAttribute(Qt::WA_DeleteOnClose);
    }
    help_->showPanel(panel);
    help_->present();
}

// A file named on the command line, shown by its full name (resolved against the folder anvil
// started in), as the engine reads it.
std::string MainWindow::fullName(const std::string& name) const {
    // An empty name stays empty; if resolving fails (empty result), the name is kept as given.
    if (name.empty()) return name;
    std::string full = platform::resolvePath(runPath_, name);
    return full.empty() ? name : full;
}

// ---- layout and title

OutputField& MainWindow::editTarget() {
    return *focusField_;
}

void MainWindow::resetSplit() {
    panes_->split().setEmphasis(false);
    relayout();
}

// The menus are refreshed because Swap, Grow and Shrink depend on the new split level.
void MainWindow::relayout() {
    panes_->relayout();
    refreshMenus();
}

void MainWindow::updateTitle() {
    if (isMinimized()) {
        // Without a make file "UNTITLED" is shown; otherwise only pathPartOf(makeFile_, 1) follows
        // the cut title.
        std::string name = makeFile_.empty() ? "UNTITLED" : std::string(pathPartOf(makeFile_, 1));
        setWindowTitle(
            common::qtText(std::string(kTitle).substr(0, kMinimizedTitleLength) + " - " + name));
    } else {
        setWindowTitle(common::qtText(makeFile_.empty() ? std::string(kTitle)
                                                        : std::string(kTitle) + " - " + makeFile_));
    }
}

void MainWindow::placeWindow() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024x768 area is assumed.
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QSize size = settings_.screenSize
                     ? QSize(settings_.screenSize->width, settings_.screenSize->height)
                     : area.size() * 3 / 5;
    resize(size.expandedTo(QSize(200, 150)));
    // Inside the screen; a window larger than the screen starts at its corner.
    int x = std::clamp(area.x() + (area.width() - width()) / 2, area.x(),
                       std::max(area.x(), area.right() - width()));
    int y = std::clamp(area.y() + (area.height() - height()) / 2, area.y(),
                       std::max(area.y(), area.bottom() - height()));
    move(x, y);
}

// ---- the engine's calls, on the GUI thread

void MainWindow::status(std::string_view text) {
    // The engine's text is appended as bytes to the Status field.
    panes_->status().appendBytes(text);
}
void MainWindow::clearStatus() {
    panes_->status().clearField();
}
void MainWindow::results(std::string_view text) {
    panes_->results().appendBytes(text);
}
void MainWindow::clearResults() {
    panes_->results().clearField();
}

std::string MainWindow::resultsText() {
    return panes_->results().toPlainText().toStdString();
}

int MainWindow::messageBox(std::string_view text, std::string_view caption, int style) {
    // Nobody is there to answer while the program ends for a signal.
    if (exiting_) return common::firstButton(style);
    return common::messageBox(this, caption, text, style);
}

int MainWindow::messageBoxUntil(std::string_view text, std::string_view caption, int style,
                                const std::function<bool()>& done) {
    if (exiting_) return common::firstButton(style);
    return common::messageBoxUntil(this, caption, text, style, done);
}

void MainWindow::alarm(Alarm) {
    QApplication::beep();
}

void MainWindow::runStarted() {
    // The list of running targets is emptied at each run's start.
    panes_->setRunning({});
    panes_->split().setEmphasis(true);
    relayout();
    // Results stay read-only until runEnded.
    panes_->results().setReadOnly(true);
}

void MainWindow::runEnded() {
    panes_->results().setReadOnly(false);
}

void MainWindow::fatal(std::string_view caption, std::string_view text) {
    common::messageBox(this, caption, text, common::mb::Ok | common::mb::Error);
    // fatal_ later makes exitCode report an abort and makes endOfWork close the window.
    fatal_ = true;
    // When idle the close is deferred to the event loop; during a job endOfWork closes once it
    // ends.
    if (!busy()) QTimer::singleShot(0, this, [this] { close(); });
}

void MainWindow::restoreWindow() {
    if (isMinimized()) showNormal();
}

// ---- events

int MainWindow::exitCode() const {
    // Either a fatal error or an aborted pass or run in the engine gives kExitAborted.
    return fatal_ || engine_->aborted() ? kExitAborted : 0;
}

void MainWindow::closeForExitSignal() {
    exiting_ = true;
    // Each is asked once: a dialog that stays until its work has ended (the dependencies
    // search) goes when the job, stopped by the close, ends.
    for (QWidget* popup = QApplication::activePopupWidget(); popup;
         popup = QApplication::activePopupWidget()) {
        // Stops when no popup is left or one refuses to close, so the loop cannot spin on the same
        // popup.
        if (!popup->close()) break;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A running backup or restore keeps the window open, even for an exit signal.
    if (archive_->running()) {
        status("SORRY-> you must abandon backup/restore before leaving\n");
        event->ignore();
        return;
    }
    if (busy()) {
        // Closing stops the work (as Esc does); the window goes once the job has ended.
        closeWhenIdle_ = true;
        interrupt();
        event->ignore();
        return;
    }
    for (QWidget* dialog :
         {static_cast<QWidget*>(statistics_.data()), static_cast<QWidget*>(viewer_.data()),
          static_cast<QWidget*>(help_.data())})
        if (dialog) dialog->close();
    plugin_->stop();
    // Engine calls still queued are handled before the window goes, then whenClosed_ ends the
    // program.
    bridge_.drain();
    event->accept();
    if (whenClosed_) whenClosed_();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The title switches between its short and full form as the window is minimized or restored.
    if (event->type() == QEvent::WindowStateChange) updateTitle();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only key and focus events are looked at; all else passes on untouched.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
        type != QEvent::ShortcutOverride && type != QEvent::FocusIn)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    if (type == QEvent::FocusIn) {
        // Only the two output fields become the edit target; focus elsewhere keeps the last one.
        if (widget == &panes_->results() || widget == &panes_->status())
            focusField_ = static_cast<OutputField*>(widget);
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (auto* m = qobject_cast<QMenu*>(widget);
        m && type == QEvent::KeyPress && key->key() == Qt::Key_F1 && ownsMenu(m)) {
        QAction* active = m->activeAction();
        // F1 on an item gives that item's help; with no item active, the help of the menu itself.
        int id = active ? active->data().toInt() : m->menuAction()->data().toInt();
        showHelp(helpPanelForMenu(id));
        return true;
    }
    // ShortcutOverride is skipped so press and release are each seen once.
    if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() && type != QEvent::ShortcutOverride) {
        // Esc interrupts when it was pressed here: the release of an Esc that closed a dialog
        // or a menu reaches this window afterwards and must not stop the work.
        const bool here = widget->window() == this;
        if (type == QEvent::KeyPress) {
            escPressedHere_ = here;
            return false;
        }
        // std::exchange clears the flag, so one press stops the work at most once.
        if (!here || !std::exchange(escPressedHere_, false)) return false;
        // Taken here, so the release does not travel on to the parents and stop twice.
        interrupt();
        return true;
    }
    // Accelerators and F1 work only in the main window, not in dialogs or the help window.
    if (widget->window() != this) return false;
    if (int id = acceleratorFor(*key)) {
        // The accelerators go before the menu bar's mnemonics (Alt+O opens, Alt+M makes).
        if (type == QEvent::KeyPress && !key->isAutoRepeat()) command(id);
        // The override and release are accepted too, so the menu bar's Alt mnemonic does not act
        // on the same key.
        event->accept();
        return true;
    }
    if (type == QEvent::KeyPress && key->key() == Qt::Key_F1) {
        showHelp(kGeneralHelp);
        return true;
    }
    return false;
}

} // namespace anvil
