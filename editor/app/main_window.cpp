// quillet's main window: frame, menus, the engine's window interfaces, start-up and closing.
#include "editor/app/main_window.h"

#include "common/app_icons.h"
#include "common/message_boxes.h"
#include "editor/app/detab_dialog.h"
#include "editor/app/edit_window.h"
#include "editor/app/editor_font.h"
#include "editor/app/extended_characters.h"
#include "editor/app/file_search_dialog.h"
#include "editor/app/find_window.h"
#include "editor/app/font_dialog.h"
#include "editor/app/help_panels.h"
#include "editor/app/icons.h"
#include "editor/app/info_dialogs.h"
#include "editor/app/parse_window.h"
#include "editor/app/print_window.h"
#include "editor/app/script_dialogs.h"
#include "editor/app/script_window.h"
#include "editor/app/settings_windows.h"
#include "editor/app/spell_dialogs.h"
#include "editor/app/undo_list_dialog.h"
#include "editor/app/window_kit.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/goto_line.h"
#include "editor/dispatch/menu_state.h"
#include "editor/files/file_commands.h"
#include "editor/files/statistics.h"
#include "editor/files/window_title.h"
#include "editor/settings/settings_script_path.h"
#include "editor/settings/instance_block.h"
#include "platform/edit_link_protocol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>


namespace quillet::app {

namespace {

// Applied by resize() as the constructor's last step.
constexpr int kInitialWidth = 780;
constexpr int kInitialHeight = 560;

// Menu items made from user text (paths, find texts): no mnemonic, no key part.
QString plainItemText(const std::string& text) {
    QString out = qtText(text);
    // Doubling stops Qt from reading it as a mnemonic: "R&D.txt" shows as "R&D.txt", with no
    // underlined D.
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    // In action text, Qt reads a tab as the start of the shortcut part, so "a\tb" becomes "a b".
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return out;
}


} // namespace

MainWindow::MainWindow(StartOptions options, WindowConfig config)
    : options_(std::move(options)), config_(std::move(config)), session_(makeFileSession()),
      store_(config_.userProfilePath), d_(ed_, session_), chooser_(this),
      edit_(new EditWindow(d_, store_.settings().colors, this)), settingsTimer_(new QTimer(this)) {
    // The engine and session pointers all point into this window's own members, so they must be
    // set before store_.load below uses the engine. The destructor clears ed_.ui last.
    ed_.ui = this;
    ed_.clipboard = &clipboard_;
    ed_.insertMode = true; // the system's insert-mode setting
    session_.dialogs = &chooser_;
    session_.events = &d_;
    d_.settings = &store_.settings();
    d_.recentFiles = &store_.recentFiles();
    d_.find = &find_;
    d_.window = this;

    setWindowTitle(kStartTitle);
    setWindowIcon(quillPixmap(32));
    setCentralWidget(edit_);
    buildMenus();
    // Made before ParseWindow, which keeps a reference to the indicator.
    busyIndicator_ = common::addBusyIndicator(*this, busyPixmap(), 1100);
    parse_ = std::make_unique<ParseWindow>(*this, *busyIndicator_);
    d_.parse = &parse_->runner();
    // Keys the edit window does not handle come here; only F1 acts on them.
    edit_->unusedKey = [this](const QKeyEvent& key) {
        if (key.key() == Qt::Key_F1) showHelp(HelpRequest::General);
    };
    edit_->colourDropped = [this](const QColor& colour) { dropColour(colour); };

    // A prompt given in the configuration wins. The default one returns nullopt without asking
    // when nobodyCanSee() holds, and otherwise shows the start-up dialog.
    ScriptPathPrompt prompt = config_.askScriptPath;
    if (!prompt)
        prompt = [this](const std::string& proposed) -> std::optional<std::string> {
            if (nobodyCanSee()) return std::nullopt;
            return askStartupScriptPath(this, proposed, helpShower());
        };
    store_.setShippedScripts(config_.shippedScripts);
    // Only a result of 1 counts as loaded. Otherwise close() neither saves the settings nor adds
    // to the recent files, and reloadSettings does nothing.
    settingsLoaded_ = store_.load(ed_, session_, options_, prompt) == 1;
    ed_.expandTabs = trueTabs(ed_);
    applyScreenFont();
    // Polls for changed settings; reloadSettings itself skips the work until startUp has finished
    // and once closing has begun.
    connect(settingsTimer_, &QTimer::timeout, this, [this] { reloadSettings(); });
    settingsTimer_->start(kSettingsPollMs);
    // The filter is application-wide so that Esc, key presses in the editor and F1 inside menus
    // reach eventFilter. The destructor removes it first.
    qApp->installEventFilter(this);
    resize(kInitialWidth, kInitialHeight);
}

Printing& MainWindow::printing() {
    // Made at the first print, not at start-up: listing the printers asks the print system.
    if (!printing_)
        printing_ = std::make_unique<Printing>(this, ed_, store_.settings(), *this, helpShower());
    return *printing_;
}

// Teardown order matters. Scripts go before shutDownWork, and the notifier goes before link_
// because it watches link_'s descriptor.
MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    scripts_.reset();
    shutDownWork();
    delete linkNotifier_;
    linkNotifier_ = nullptr;
    link_.reset();
    // The edit window and the dialogs hold on to the engine: they go before it does.
    delete takeCentralWidget();
    ed_.ui = nullptr;
}

// ---- start-up

bool MainWindow::startUp() {
    // Runs once only. It returns false after a close request, on a second call, or when
    // initialising the editor or attaching the shared block fails; started_ then stays false.
    if (closeRequested_ || started_) return false;
    if (initializeEditor(ed_, config_.regionSize) != platform::rc::NoError) return false;
    // Needs the engine initialised on the line above.
    undo_ = std::make_unique<UndoStore>(ed_);
    // A store that cannot grow: save first, unless the user cancels (then the edit is refused).
    undo_->setGrowthFailureHandler([this] { return queryClose(ed_, session_) == 1; });
    d_.undo = undo_.get();
    // Only a result of 1 counts. The shared find history is attached afterwards because it points
    // into the block's data.
    if (attachSharedBlock(ed_, block_, config_.sharedBlockName) != 1) return false;
    find_.sharedHistory.attach(block_.data());

    link_ = std::make_unique<EditLink>(ed_, session_, store_, *this);
    // If listening fails, linkNotifier_ stays null and linkToPartner later does nothing.
    if (link_->listen(config_.windowNumber) == platform::rc::NoError) {
        linkNotifier_ = new QSocketNotifier(link_->fd(), QSocketNotifier::Read, this);
        connect(linkNotifier_, &QSocketNotifier::activated, this, [this] { link_->dispatch(); });
    }
    {
        // The counts are set under the editor lock and clamped to at least 1, so metrics that give
        // 0 still leave a view of one line and one column.
        EditorLock::Guard guard(ed_.lock);
        CellMetrics m = edit_->metrics();
        ed_.scroll.visibleLines = std::max<std::uint32_t>(visibleLinesFor(m), 1);
        ed_.scroll.visibleColumns = std::max<std::uint32_t>(visibleColumnsFor(m), 1);
    }
    // When there is no start file, only the title is refreshed; loadStartFile does the same when
    // the file does not load.
    if (options_.fileName)
        loadStartFile(*options_.fileName);
    else
        refreshTitle();
    if (options_.errorFile) loadErrorFile(*options_.errorFile);
    // Scripts start after the start and error files are handled. The start position is applied
    // after the start-up scripts have run.
    startScripts();
    if (options_.position)
        quillet::gotoLineColumn(ed_, kEditBuffer, options_.position->line,
                                options_.position->column);
    if (options_.partner) linkToPartner(*options_.partner);
    undo_->updateUndoMenu();
    // Set only at the very end. closeEvent asks to save only when started_ is true, so a failed
    // start closes without the save query.
    started_ = true;
    edit_->setFocus();
    requestRepaint();
    return true;
}

void MainWindow::startScripts() {
    scripts_ = std::make_unique<ScriptWindow>(*this);
    script::ScriptEngine& engine = scripts_->engine();
    if (options_.traceLog) engine.armTrace(true);
    // These callbacks use scripts_ and are valid while it lives; the destructor resets it before
    // anything else.
    d_.runScript = [this](int slot) { scripts_->runKey(slot); };
    d_.traceArmed = [this] { return scripts_->engine().traceArmed(); };
    d_.toggleTrace = [this] {
        script::ScriptEngine& e = scripts_->engine();
        e.armTrace(!e.traceArmed());
    };
    scripts_->runStartup(options_);
}

void MainWindow::loadStartFile(const std::string& name) {
    // A loaded start file is marked as coming from the list, so closeEvent does not add it to the
    // recent files.
    if (openStartFile(ed_, session_, name) == StartFile::Loaded)
        d_.loadedFromList = true;
    else
        refreshTitle();
}

void MainWindow::loadErrorFile(const std::string& name) {
    // The dispatcher is told only when the error file opened.
    if (openStartErrorFile(ed_, session_, name)) errorListLoaded(d_);
}

void MainWindow::linkToPartner(platform::WindowHandle partner) {
    // Needs both a link and a working notifier, meaning listen() succeeded in startUp.
    if (link_ && linkNotifier_) link_->linkTo(partner, config_.linkTimeoutMs);
}

// ---- closing

void MainWindow::closeEvent(QCloseEvent* event) {
    // Once closing_ is set, further close events are accepted with no questions.
    if (closing_) {
        event->accept();
        return;
    }
    // A running script is asked to stop first; the window closes once it has ended (or stays,
    // with the tones, when it does not end in time).
    if (scripts_ && !scripts_->idle()) {
        event->ignore();
        // When the script ends, close() runs again from the event loop through a zero-delay timer,
        // not inside stopRun. If it does not end, the pending request is dropped.
        scripts_->stopRun([this] { QTimer::singleShot(0, this, [this] { close(); }); },
                          [this] { closeRequested_ = false; });
        return;
    }
    // Then the text is saved or given up.
    if (started_ && queryClose(ed_, session_) != 1) {
        closeRequested_ = false;
        event->ignore();
        requestRepaint();
        return;
    }
    closing_ = true;
    settingsTimer_->stop();
    if (link_) link_->editorClosing();
    // Only a file that was not opened from the list or through the link goes into the recent
    // files, and only when settings were loaded.
    if (started_ && settingsLoaded_ && !d_.loadedFromList)
        store_.recentFiles().add(ed_.files[kEditBuffer].name);
    shutDownWork();
    // Settings are saved only if they loaded, so a failed load is never written back over the
    // profile.
    if (settingsLoaded_) store_.save(ed_, session_);
    // A parse command still running is stopped, and its capture awaited, before the buffers go.
    parse_->runner().shutDown();
    event->accept();
    if (closed) closed();
}

// Called from both closeEvent and the destructor. The QPointers turn null once their dialogs are
// deleted, and deleting null does nothing, so the second call is harmless.
void MainWindow::shutDownWork() {
    for (QPointer<FindWindow>& w : finds_)
        if (w) {
            w->closeQuietly();
            delete w.data();
        }
    delete font_.data();
    delete extended_.data();
    delete undoList_.data();
    delete fileSearch_.data(); // stops and awaits a running search
    delete help_.data();
}

// ---- menus

void MainWindow::buildMenus() {
    // actions_ holds the submenu actions and the items alike, keyed by id. Each submenu keeps its
    // id in its menu action, which eventFilter reads back for F1.
    for (const SubmenuDefinition& sub : quillet::menuBar()) {
        QMenu* m = QMainWindow::menuBar()->addMenu(menuText(sub.text));
        m->menuAction()->setData(sub.id);
        menus_[sub.id] = m;
        actions_[sub.id] = m->menuAction();
        connect(m, &QMenu::aboutToShow, this, [this, id = sub.id] { refreshMenu(id); });
        for (const MenuItemDefinition& item : sub.items) {
            // Separators get no id and no entry in actions_.
            if (item.id == kMenuSeparator) {
                m->addSeparator();
                continue;
            }
            QAction* a = addItem(m, item.id, menuText(item.text), nullptr);
            a->setCheckable(item.checkable);
            a->setEnabled(item.initiallyEnabled);
        }
    }
}

// With before null, insertAction appends. A second action with the same id replaces the first one
// in actions_.
QAction* MainWindow::addItem(QMenu* m, int id, const QString& text, QAction* before) {
    auto* a = new QAction(text, m);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { dispatchCommand(d_, id); });
    m->insertAction(before, a);
    actions_[id] = a;
    return a;
}

// Ids in the range that have no action are skipped. deleteLater waits for the event loop, so an
// action whose trigger is still being delivered is not destroyed mid-call.
void MainWindow::replaceItems(QMenu* m, int first, int last) {
    for (int id = first; id <= last; ++id) {
        auto it = actions_.find(id);
        if (it == actions_.end()) continue;
        m->removeAction(it->second);
        it->second->deleteLater();
        actions_.erase(it);
    }
}

void MainWindow::refreshMenu(int submenuId) {
    // The parse window hears about the Tools menu before the item states are computed. After that,
    // every submenu's enabled state is computed again.
    if (submenuId == submenu::Tools) parse_->toolsMenuOpening();
    applyUpdate(initMenu(d_, submenuId));
    for (const auto& [id, m] : menus_)
        m->menuAction()->setEnabled(submenuEnabled(d_, id));
}

void MainWindow::applyUpdate(const SubmenuUpdate& update) {
    for (const MenuItemState& s : update.items) {
        QAction* a = action(s.id);
        if (!a) continue;
        a->setEnabled(s.enabled);
        // An item that reports a check state becomes checkable, even if the table did not make it
        // so.
        if (s.checked) {
            a->setCheckable(true);
            a->setChecked(*s.checked);
        }
        if (s.text) a->setText(menuText(*s.text));
    }
    QMenu* m = menu(update.submenu);
    if (!m) return;
    if (update.rebuildRecentFiles) {
        replaceItems(m, cmd::RecentFirst, cmd::RecentLast);
        // Directly after "~Open...": each item goes before what follows it, newest first.
        QList<QAction*> items = m->actions();
        qsizetype open = items.indexOf(action(cmd::Open));
        // before is the action after "~Open...". With the items A and B and a menu of Open then
        // Save, the menu reads Open, A, B, Save. If Open is missing or last, the items are
        // appended.
        QAction* before = open >= 0 && open + 1 < items.size() ? items[open + 1] : nullptr;
        for (const RecentMenuItem& item : update.recentFiles)
            addItem(m, item.id, plainItemText(item.text), before);
    }
    if (update.rebuildFindHistory) {
        replaceItems(m, cmd::LocalHistoryFirst, cmd::LocalHistoryLast);
        replaceItems(m, cmd::SharedHistoryFirst, cmd::SharedHistoryLast);
        for (const FindHistoryMenuItem& item : update.findHistory)
            addItem(m, item.id, plainItemText(item.text), action(item.beforeId));
    }
}

void MainWindow::addScriptMenuEntry(int slot, const std::string& text) {
    QMenu* m = menu(submenu::Script);
    // For example, slot 3 gets the id ScriptEntryFirst + 3. An entry that already exists is left
    // as it is.
    const int id = cmd::ScriptEntryFirst + slot;
    if (!m || action(id)) return;
    // Tagged with the id just below the first entry, so removeScriptMenuEntry can find it again.
    if (slot == 0) m->addSeparator()->setData(cmd::ScriptEntryFirst - 1);
    addItem(m, id, menuText(text), nullptr);
}

void MainWindow::removeScriptMenuEntry(int slot) {
    QMenu* m = menu(submenu::Script);
    if (!m) return;
    replaceItems(m, cmd::ScriptEntryFirst + slot, cmd::ScriptEntryFirst + slot);
    // Only removing slot 0 takes the separator with it.
    if (slot != 0) return;
    // The separator above the entries goes with the last of them.
    for (QAction* a : m->actions())
        if (a->isSeparator() && a->data().toInt() == cmd::ScriptEntryFirst - 1) {
            m->removeAction(a);
            a->deleteLater();
        }
}

QAction* MainWindow::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* MainWindow::menu(int id) const {
    auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : it->second;
}

// ---- the engine's window interface

bool MainWindow::onGuiThread() const {
    return QThread::currentThread() == thread();
}

// On the GUI thread the work runs at once. From any other thread it is queued, and the caller does
// not wait.
void MainWindow::later(std::function<void()> work) {
    if (onGuiThread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

int MainWindow::messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                           Icon icon) {
    const int style = boxStyle(buttons, icon);
    if (onGuiThread()) return common::messageBox(this, caption, text, style);
    // Another thread waits for the answer without holding the editor lock.
    EditorLock::Released released(ed_.lock);
    int answer = mb::IdCancel;
    QMetaObject::invokeMethod(
        this, [&] { answer = common::messageBox(this, caption, text, style); },
        Qt::BlockingQueuedConnection);
    return answer;
}

int MainWindow::messageBoxWithHelp(const std::string& caption, const std::string& text,
                                   Buttons buttons, Icon icon, int helpPanel) {
    // Asked on the window's own thread (the menu's commands); elsewhere the plain box.
    if (!onGuiThread()) return messageBox(caption, text, buttons, icon);
    return common::messageBoxWithHelp(this, caption, text, boxStyle(buttons, icon),
                                      [this, helpPanel] { showHelpPanel(helpPanel); });
}

void MainWindow::showSystemError(const std::string& caption, platform::ReturnCode code) {
    if (!onGuiThread()) {
        EditorUi::showSystemError(caption, code);
        return;
    }
    common::showSystemError(this, caption, code, common::SystemErrorForm::WithCode);
}

void MainWindow::refreshTitle() {
    later([this] {
        std::string title;
        {
            EditorLock::Guard guard(ed_.lock);
            // The title depends on whether the window is minimised, which is why changeEvent
            // refreshes it on state changes. The title is read under the lock and set after the
            // lock is released.
            title = quillet::windowTitle(ed_, isMinimized());
        }
        setWindowTitle(qtText(title));
    });
}

void MainWindow::setMenuItemText(int id, const std::string& text) {
    // The text is captured by value because the lambda may run later, after the caller's string is
    // gone.
    later([this, id, text] {
        if (QAction* a = action(id)) a->setText(menuText(text));
    });
}

void MainWindow::enableMenuItem(int id, bool enabled) {
    later([this, id, enabled] {
        if (QAction* a = action(id)) a->setEnabled(enabled);
    });
}

void MainWindow::undoListChanged() {
    later([this] {
        if (undoList_) undoList_->refill();
    });
}

void MainWindow::beep() {
    later([] { QApplication::beep(); });
}

void MainWindow::requestClose() {
    later([this] {
        // startUp refuses to run once this flag is set. The zero timer makes close() run from the
        // event loop.
        closeRequested_ = true;
        QTimer::singleShot(0, this, [this] { close(); });
    });
}

// ---- what the dispatchers ask of the window

void MainWindow::postCommand(int id) {
    // Always queued, even on the GUI thread, so the command runs after the current handler
    // returns.
    QMetaObject::invokeMethod(
        this, [this, id] { dispatchCommand(d_, id); }, Qt::QueuedConnection);
}

void MainWindow::requestRepaint() {
    later([this] { edit_->viewport()->update(); });
}

void MainWindow::setBusy(bool busy) {
    // Calls nest. For example, busy, busy, not busy keeps the wait cursor, and a second not busy
    // removes it. A not busy at depth 0 is ignored.
    if (busy) {
        if (busyDepth_++ == 0) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            busyIndicator_->show();
        }
    } else if (busyDepth_ > 0 && --busyDepth_ == 0) {
        QApplication::restoreOverrideCursor();
        busyIndicator_->hide();
    }
}

HelpShower MainWindow::helpShower() {
    return [this](int panel) { showHelpPanel(panel); };
}

// Shows a modeless dialog, or brings the open one to the front.
template <class D> void showModeless(QPointer<D>& dialog) {
    // The callers create the dialog first; this helper expects it to be non-null.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// Modal dialogs run to the end here. Each modeless one is made once and deletes itself on close,
// which nulls its QPointer, so the next request makes a new one. Every branch ends in a repaint.
void MainWindow::openDialog(Dialog dialog) {
    const HelpShower help = helpShower();
    Settings& settings = store_.settings();
    switch (dialog) {
    case Dialog::CheckSpelling:
    case Dialog::SpellCheckParameters:
        // The spell window is made on first use and kept for the window's lifetime.
        if (!spell_)
            spell_ = std::make_unique<SpellWindow>(this, ed_, settings, escape_, help,
                                                   [this] { requestRepaint(); });
        if (dialog == Dialog::CheckSpelling)
            spell_->checkSpelling();
        else
            spell_->parameters();
        break;
    case Dialog::DeTabAll: {
        DetabDialog detab(this, ed_, workingTabSize(ed_), help);
        detab.run();
        refreshTitle();
        break;
    }
    case Dialog::GotoLine:
        runGotoLineDialog(this, d_, help);
        break;
    case Dialog::Print:
        printing().printCommand();
        break;
    case Dialog::PrintSetup:
        printing().printSetup();
        break;
    case Dialog::TabSize:
        runTabSizeDialog(this, ed_, settings, help);
        break;
    case Dialog::Autosave:
        runAutosaveDialog(this, ed_, session_, settings, help);
        break;
    case Dialog::ScriptPath:
        runScriptPathDialog(this, ed_, settings, help);
        break;
    case Dialog::ExecuteScript:
        // Refused while a script is running. A run starts only if the dialog is accepted and the
        // typed text loads.
        if (!scripts_ || !scripts_->idle()) break;
        if (runExecuteScriptDialog(this, scripts_->dialogState(), help) &&
            scripts_->engine().loadText(scripts_->dialogState().typedScript))
            scripts_->start(script::RunOrigin::TypedScript);
        break;
    case Dialog::ScriptKeyAssignments: {
        if (!scripts_ || !scripts_->idle()) break;
        script::ScriptEngine& engine = scripts_->engine();
        const std::string directory = store_.scriptDirectory();
        const bool loaded = runKeyAssignmentsDialog(
            this, scripts_->dialogState(), {engine.library(), directory},
            [&](const std::string& name) {
                // Names are resolved against the script directory before loading.
                return engine.loadFile(resolveScriptName(directory, name));
            },
            [this](const std::string& subject, platform::ReturnCode code) {
                showSystemError(subject, code);
            },
            help);
        if (loaded) scripts_->start(script::RunOrigin::ScriptList);
        break;
    }
    case Dialog::ParseProfile:
        runParseProfileDialog(this, ed_, settings, store_.scriptDirectory(), *this, help);
        break;
    case Dialog::FileManagement:
        runFileManagementDialog(this, ed_, settings, help);
        break;
    case Dialog::ProductInformation:
        runProductInformation(this, help);
        break;
    case Dialog::Statistics: {
        std::vector<StatisticsField> fields;
        {
            // Sizes of stores that do not exist keep their StoreSizes defaults. The dialog itself
            // runs after the lock is released.
            EditorLock::Guard guard(ed_.lock);
            StoreSizes stores;
            if (undo_) stores.undo = undo_->committed();
            if (spell_) stores.dictionary = spell_->dictionary().committed();
            if (scripts_) {
                stores.script = scripts_->engine().scriptStoreBytes();
                stores.strings = scripts_->engine().stringStoreBytes();
            }
            fields =
                statisticsFields(ed_, session_, stores, programVersion(), link_ && link_->linked());
        }
        runStatisticsDialog(this, fields, help);
        break;
    }
    case Dialog::UndoList:
        // Opens only when there is something to undo or redo, or when the list is already open, in
        // which case it is brought forward.
        if (!undo_ || (!undo_->undoAvailable() && !undo_->redoAvailable() && !undoList_)) break;
        if (!undoList_) {
            undoList_ = new UndoListDialog(
                this, *undo_, escape_, [this] { requestRepaint(); }, help);
            undoList_->setAttribute(Qt::WA_DeleteOnClose);
        }
        showModeless(undoList_);
        break;
    case Dialog::Font:
        if (!font_) {
            font_ = new FontDialog(
                this, settings, [this] { applyScreenFont(); }, help);
            font_->setAttribute(Qt::WA_DeleteOnClose);
        }
        showModeless(font_);
        break;
    case Dialog::ExtendedCharacters:
        if (!extended_) {
            extended_ = new ExtendedCharactersDialog(
                this,
                [this](unsigned char code) {
                    typeExtendedCharacter(d_, code);
                    activateWindow();
                    edit_->setFocus();
                },
                help);
            extended_->setAttribute(Qt::WA_DeleteOnClose);
        }
        showModeless(extended_);
        break;
    case Dialog::FileSearch:
        if (!fileSearch_) {
            FileSearchHost host;
            host.flags = &ed_.settings;
            host.settingsChanged = &settings.changed;
            host.memory = &fileSearchMemory_;
            host.workingDirectory = [this] { return session_.workingDirectory; };
            host.load = [this](const std::string& path, const std::string& text, bool exact) {
                // Each load is followed by a repaint, and its result goes back to the search
                // dialog.
                bool loaded = loadFoundFile(d_, session_, path, text, exact);
                requestRepaint();
                return loaded;
            };
            host.messageBox = [this](const std::string& caption, const std::string& text) {
                messageBox(caption, text, Buttons::Ok, Icon::Error);
            };
            fileSearch_ = new FileSearchDialog(this, std::move(host), help);
            fileSearch_->setAttribute(Qt::WA_DeleteOnClose);
        }
        showModeless(fileSearch_);
        break;
    }
    requestRepaint();
}

// Returns the open modeless dialog, or null once it has closed and its QPointer has cleared.
QDialog* MainWindow::modelessDialog(Dialog dialog) const {
    switch (dialog) {
    case Dialog::UndoList:
        return undoList_;
    case Dialog::Font:
        return font_;
    case Dialog::ExtendedCharacters:
        return extended_;
    case Dialog::FileSearch:
        return fileSearch_;
    default:
        return nullptr;
    }
}

void MainWindow::openFindDialog(int slot) {
    // Out-of-range slots are ignored. If beginFindDialog refuses and the slot has no window,
    // nothing happens.
    if (slot < 0 || slot >= kFindSlotCount) return;
    if (beginFindDialog(find_, slot)) {
        auto* w = new FindWindow(
            this, find_, ed_, slot, [this] { requestRepaint(); }, helpShower());
        finds_[slot] = w;
        w->show();
        w->raise();
        w->activateWindow();
    } else if (finds_[slot]) {
        finds_[slot]->refreshAndActivate();
    }
}

FindWindow* MainWindow::findWindow(int slot) const {
    return slot >= 0 && slot < kFindSlotCount ? finds_[slot].data() : nullptr;
}

void MainWindow::closeToolDialogs() {
    // Esc also stops a parse command that runs (its whole process group).
    parse_->runner().stop();
    for (QPointer<FindWindow>& w : finds_)
        if (w) w->closeQuietly();
}

void MainWindow::showHelp(HelpRequest request) {
    switch (request) {
    case HelpRequest::Contents:
        showHelpPanel(kHelpContents);
        break;
    case HelpRequest::General:
        showHelpPanel(kGeneralHelp);
        break;
    case HelpRequest::UsingHelp:
        showHelpPanel(kUsingHelp);
        break;
    case HelpRequest::Keys:
        showHelpPanel(kKeysHelp);
        break;
    }
}

void MainWindow::showHelpPanel(int panel) {
    // The help window is made on first use and kept until shutDownWork deletes it.
    if (!help_) help_ = new HelpWindow(this);
    help_->showPanel(panel);
    help_->present();
}

// ---- the edit link

std::uint32_t MainWindow::gotoLineColumn(std::uint32_t line, std::uint32_t column) {
    // The link receives the engine's result unchanged.
    std::uint32_t result = quillet::gotoLineColumn(ed_, kEditBuffer, line, column);
    requestRepaint();
    return result;
}

std::uint32_t MainWindow::runScript(const std::string& path) {
    // Without a script window, the link is told scripts are unavailable.
    if (!scripts_) return edit_link::kScriptsUnavailable;
    return scripts_->runFile(path, script::RunOrigin::EditLink);
}

void MainWindow::postClose() {
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void MainWindow::loadedFromLink() {
    // Like a start file from the list, a file loaded through the link is left out of the recent
    // files at close.
    d_.loadedFromList = true;
}

// ---- settings, colours and fonts

void MainWindow::applyScreenFont() {
    const Settings& s = store_.settings();
    edit_->setTextFont(fontFromAttributes(s.screenFont, s.screenFontExtra));
}

void MainWindow::dropColour(const QColor& colour) {
    Settings& s = store_.settings();
    bool mark;
    {
        EditorLock::Guard guard(ed_.lock);
        // The engine decides under the lock whether the mark background or the normal background
        // takes the colour.
        mark = droppedColourIsMarkColour(ed_);
    }
    (mark ? s.colors.markBackground : s.colors.background).rgb = colour.rgb() & 0xFFFFFF;
    s.changed = true;
    requestRepaint();
}

void MainWindow::reloadSettings() {
    if (!settingsLoaded_ || !started_ || closing_) return;
    // The font and the view are refreshed only when reloadChanged reports a change.
    if (store_.reloadChanged(ed_, session_)) {
        applyScreenFont();
        requestRepaint();
    }
}

// ---- window events

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) refreshTitle();
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Becoming active also polls for changed settings without waiting for the timer.
        ed_.insertMode = true; // the system's insert mode, read again on activation
        reloadSettings();
    }
    QMainWindow::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeats are ignored, so escape_ and the scripts see one press and one release.
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
            escape_.seen(event->type() == QEvent::KeyPress);
            if (scripts_) scripts_->escape(event->type() == QEvent::KeyPress);
        }
        // kbhit: a key went down in the editor window.
        auto* widget = qobject_cast<QWidget*>(watched);
        // Presses in the edit window or its children count as a key hit; keys in dialogs do not.
        if (scripts_ && event->type() == QEvent::KeyPress && widget &&
            (widget == edit_ || edit_->isAncestorOf(widget)))
            scripts_->keyHit();
        // F1 on a menu item shows the item's panel.
        auto* m = qobject_cast<QMenu*>(watched);
        if (m && event->type() == QEvent::KeyPress && key->key() == Qt::Key_F1 &&
            m->activeAction() && menu(m->menuAction()->data().toInt()) == m) {
            showHelpPanel(helpPanelForItem(m->activeAction()->data().toInt()));
            return true;
        }
    }
    // Every other event, and every key not handled above, goes on to the base class.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace quillet::app
