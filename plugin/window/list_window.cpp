// The list window and the view that carries the plug-in's calls to it on the GUI thread.
#include "plugin/window/list_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#ifdef ANVBUILD_WINDOW_XCB
#include <xcb/xcb.h>
#endif

namespace anvbuild {

namespace {

// How long a newly shown window may take to be framed by the window manager.
constexpr int kFramedMs = 150;

#ifdef ANVBUILD_WINDOW_XCB
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The 32-bit words of property `property` of `window` (at most `most`).
std::vector<std::uint32_t> words(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                 xcb_atom_t type, std::uint32_t most) {
    std::vector<std::uint32_t> out;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, most), nullptr);
    if (reply && reply->format == 32) {
        auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        out.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}
#endif

} // namespace

// An X client may not take the focus for another program's window, but it may ask the window
// manager to activate one, as a pager does: a _NET_ACTIVE_WINDOW message with source
// indication 2. The window is the topmost managed window of `process` (its _NET_WM_PID) that is
// not a dialog of another (no WM_TRANSIENT_FOR). Elsewhere than on X11 nothing is done.
void activateProgramWindow(unsigned long process) {
#ifdef ANVBUILD_WINDOW_XCB
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    const xcb_atom_t stacking = atom(c, "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t pid = atom(c, "_NET_WM_PID");
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    std::vector<std::uint32_t> clients = words(c, screen->root, stacking, XCB_ATOM_WINDOW, 4096);
    for (auto it = clients.rbegin(); it != clients.rend(); ++it) {
        std::vector<std::uint32_t> owner = words(c, *it, pid, XCB_ATOM_CARDINAL, 1);
        if (owner.empty() || owner[0] != process) continue;
        if (!words(c, *it, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1).empty()) continue;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = *it;
        message.type = active;
        message.data.data32[0] = 2; // from a pager: the user asked for it
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        return;
    }
#else
    (void)process;
#endif
}

namespace {

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

int selectedRow(const QListWidget& list) {
    QList<QListWidgetItem*> items = list.selectedItems();
    return items.isEmpty() ? -1 : list.row(items.first());
}

void fill(QListWidget& list, const std::vector<std::string>& lines) {
    list.clear();
    for (const std::string& line : lines)
        list.addItem(text(line));
}

} // namespace

void FileList::keyPressEvent(QKeyEvent* event) {
    // A key that moves through the list ends the name being typed.
    if (event->text().isEmpty() || !event->text().front().isPrint()) typing_.invalidate();
    QListWidget::keyPressEvent(event);
}

// Letters typed in the file list find a file by its name: the entries are often whole paths,
// whose first letters are all the same folder. Letters typed in quick succession make one name;
// the same letter again steps on to the next name that starts with it.
void FileList::keyboardSearch(const QString& search) {
    if (search.isEmpty() || count() == 0) return;
    const bool fresh =
        !typing_.isValid() || typing_.elapsed() > QApplication::keyboardInputInterval();
    typing_.start();
    typed_ = fresh ? search : typed_ + search;
    const bool sameLetter = typed_.count(typed_.front()) == typed_.size();
    const QString wanted = sameLetter ? typed_.left(1) : typed_;
    // A new search, or the same letter again, starts after the current entry.
    const int from = std::max(currentRow(), 0) + (fresh || sameLetter ? 1 : 0);
    for (int i = 0; i < count(); ++i) {
        const int row = (from + i) % count();
        const QString entry = item(row)->text();
        if (entry.mid(entry.lastIndexOf('/') + 1).startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            return;
        }
    }
}

ListWindow::ListWindow(ListActions* actions)
    : QDialog(nullptr, Qt::Window), actions_(actions), files_(new FileList(this)),
      messages_(new QListWidget(this)), edit_(new QPushButton("Edit selected file", this)),
      done_(new QPushButton("Done", this)), compiler_(new QLabel(this)), framed_(new QTimer(this)) {
    setObjectName(QString::number(kListDialog));
    setWindowTitle("List of Errors");
    setAttribute(Qt::WA_QuitOnClose, false);
    files_->setObjectName(QString::number(kFileList));
    messages_->setObjectName(QString::number(kMessageList));
    edit_->setObjectName(QString::number(kEditButton));
    done_->setObjectName(QString::number(kDoneButton));
    compiler_->setObjectName(QString::number(kCompilerText));
    // A timer of the window's own (not a free single shot), so nothing of this module is left
    // pending once the window is gone and the module closed.
    framed_->setSingleShot(true);
    connect(framed_, &QTimer::timeout, this, &ListWindow::placeAtCorner);
    edit_->setAutoDefault(false);
    done_->setAutoDefault(false);
    edit_->setEnabled(false);
    QFontMetrics metrics(font());
    files_->setMinimumHeight(metrics.height() * 5);
    messages_->setMinimumHeight(metrics.height() * 8);
    messages_->setMinimumWidth(metrics.averageCharWidth() * 72);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("File:-", this));
    layout->addWidget(files_, 1);
    layout->addWidget(new QLabel("Error:-", this));
    layout->addWidget(messages_, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(edit_);
    buttons->addWidget(done_);
    buttons->addStretch();
    buttons->addWidget(compiler_);
    layout->addLayout(buttons);

    // A choice is a selection: the current row that a list takes with the focus is none.
    connect(files_, &QListWidget::itemSelectionChanged, this, [this] {
        int row = selectedRow(*files_);
        if (!quiet_ && row >= 0) actions_->fileChosen(row);
    });
    connect(messages_, &QListWidget::itemSelectionChanged, this, [this] {
        int row = selectedRow(*messages_);
        if (!quiet_ && row >= 0) actions_->messageChosen(row);
    });
    // Enter on a file chooses it too (again, when it is the one chosen).
    connect(files_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { actions_->fileChosen(files_->row(item)); });
    connect(messages_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { actions_->messageChosen(messages_->row(item)); });
    files_->installEventFilter(this);
    messages_->installEventFilter(this);
    files_->viewport()->installEventFilter(this);
    messages_->viewport()->installEventFilter(this);
    connect(edit_, &QPushButton::clicked, this, [this] { actions_->editChosen(); });
    connect(done_, &QPushButton::clicked, this, [this] { actions_->doneChosen(); });
}

// Esc while the window waits for the host does nothing, as Done does nothing then.
void ListWindow::reject() {
    if (!waiting_) actions_->doneChosen();
}

void ListWindow::setFiles(const std::vector<std::string>& files) {
    quiet_ = true;
    fill(*files_, files);
    quiet_ = false;
}

void ListWindow::setMessages(const std::vector<std::string>& lines) {
    quiet_ = true;
    fill(*messages_, lines);
    quiet_ = false;
}

void ListWindow::selectFile(int index) {
    quiet_ = true;
    files_->setCurrentRow(index);
    quiet_ = false;
}

void ListWindow::setCompiler(const std::string& name) {
    compiler_->setText(text(name));
}

// The wait for the host after a file was chosen. The file list keeps the keyboard: keys typed
// on in it (Down, the letters of a name) go on choosing, and the last choice counts. The
// messages, Done and Esc wait; the focus comes back where it was when the wait took it.
void ListWindow::setWaiting(bool waiting) {
    waiting_ = waiting;
    QWidget* focus = focusWidget();
    if (waiting && (focus == messages_ || focus == done_)) refocus_ = focus;
    messages_->setEnabled(!waiting);
    done_->setEnabled(!waiting);
    if (waiting) {
        setCursor(Qt::WaitCursor);
        return;
    }
    unsetCursor();
    if (refocus_ && isActiveWindow()) refocus_->setFocus();
    refocus_ = nullptr;
}

// Which way the user chooses: a click or Enter asks for the editor, moving the selection with
// the keys (arrows, the letters of a name) browses and keeps the keys in the list.
bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        browsing_ = key != Qt::Key_Return && key != Qt::Key_Enter;
    } else if (event->type() == QEvent::MouseButtonPress) {
        browsing_ = false;
    }
    return QDialog::eventFilter(watched, event);
}

void ListWindow::focusProgram(unsigned long process) {
    if (!browsing_) activateProgramWindow(process);
}

// Moves the frame, title bar included, to the top right corner of the screen's work area.
void ListWindow::placeAtCorner() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    // A window's position is its frame's; its width is the frame's once the window manager has
    // framed it.
    move(area.x() + area.width() - frameGeometry().width(), area.y());
}

void ListWindow::showAtCorner() {
    if (!isVisible()) {
        adjustSize();
        // Placed before it shows, so the window manager puts the frame there; the frame's size
        // is known only once it is framed, so the place is made exact again then.
        placeAtCorner();
        show();
        framed_->start(kFramedMs);
    } else {
        placeAtCorner();
    }
    // What looks current is chosen: with nothing chosen yet, the first file is, as if the user
    // had moved to it (the keys stay in the list), so the first Down moves on from it.
    if (files_->count() > 0 && selectedRow(*files_) < 0) {
        browsing_ = true;
        files_->setCurrentRow(0);
    }
    raise();
    activateWindow();
    files_->setFocus();
}

namespace {

// The plug-in's calls, posted to the GUI thread in order; the window may be gone by then.
// They are posted to a receiver of the view's own on the GUI thread, so ending the view removes
// what is still queued, and nothing of this module is left in the GUI thread's queue when the
// module is closed.
class ListWindowView : public ListView {
public:
    explicit ListWindowView(ListActions* actions) : receiver_(new QObject) {
        // Made on the plug-in's thread; it receives on the GUI thread.
        receiver_->moveToThread(qApp->thread());
        post([this, actions] { window_ = new ListWindow(actions); });
    }

    void setFiles(const std::vector<std::string>& files) override {
        onWindow([files](ListWindow& w) { w.setFiles(files); });
    }
    void setMessages(const std::vector<std::string>& lines) override {
        onWindow([lines](ListWindow& w) { w.setMessages(lines); });
    }
    void selectFile(int index) override {
        onWindow([index](ListWindow& w) { w.selectFile(index); });
    }
    void setEditEnabled(bool enabled) override {
        onWindow([enabled](ListWindow& w) { w.editButton().setEnabled(enabled); });
    }
    void setCompiler(const std::string& name) override {
        onWindow([name](ListWindow& w) { w.setCompiler(name); });
    }
    void showWindow() override {
        onWindow([](ListWindow& w) { w.showAtCorner(); });
    }
    void hideWindow() override {
        onWindow([](ListWindow& w) { w.hide(); });
    }
    void setWaiting(bool waiting) override {
        onWindow([waiting](ListWindow& w) { w.setWaiting(waiting); });
    }
    void focusProgram(unsigned long process) override {
        onWindow([process](ListWindow& w) { w.focusProgram(process); });
    }
    void showBox(const std::string& caption, const std::string& message, bool warning) override {
        post([caption, message, warning] {
            auto* box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Critical,
                                        text(caption), text(message), QMessageBox::Ok);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
        });
    }

    // On the GUI thread, when nothing calls the view any more: the window goes, and with the
    // receiver every call still queued for it.
    ~ListWindowView() override {
        delete window_.data();
        delete receiver_;
    }

private:
    template <typename Work>
    void post(Work work) {
        QMetaObject::invokeMethod(receiver_, std::move(work), Qt::QueuedConnection);
    }
    template <typename Work>
    void onWindow(Work work) {
        post([this, work] {
            if (window_) work(*window_);
        });
    }

    QObject* receiver_;
    QPointer<ListWindow> window_; // touched on the GUI thread only
};

} // namespace

} // namespace anvbuild

anvbuild::ListView* anvbuildCreateListView(anvbuild::ListActions* actions) {
    if (!qApp) return nullptr;
    return new anvbuild::ListWindowView(actions);
}

void anvbuildDestroyListView(anvbuild::ListView* view) {
    delete view;
}
