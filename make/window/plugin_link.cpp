// The plug-in's windows and requests in the window, on the GUI thread.
#include "make/window/plugin_link.h"

#include "make/window/main_window.h"

#include "common/menu_text.h"

#include <QMenu>
#include <QMenuBar>
#include <QThread>

#include <memory>

namespace anvil {

// requests_ is given this object as its host side, so its calls come back through idle,
// collectFiles, window and command.
PluginLink::PluginLink(MainWindow& main, MakeEngine& engine, const std::string& includeFile)
    : main_(main), engine_(engine), requests_(engine, *this, includeFile) {}

// Stopping here lets a plug-in thread that is blocked in send go before the members it waits on
// are destroyed.
PluginLink::~PluginLink() {
    stop();
}

void PluginLink::load(const std::string& name, const std::vector<std::string>& folders) {
    // Only a successful load marks the requests linked, and start does nothing without that.
    if (module_.load(name, folders, main_.bridge())) requests_.setLinked(true);
}

void PluginLink::start() {
    if (!requests_.linked()) return;
    // A failed start unlinks the requests; the engine is linked only when the start succeeds, with
    // entries bound to the client handle.
    if (!module_.start(frameHandle(), main_.bridge())) {
        requests_.setLinked(false);
        return;
    }
    engine_.linkPlugin(module_.entries(clientHandle()));
}

void PluginLink::stop() {
    {
        std::lock_guard lock(mutex_);
        // closed_ is set under the mutex before the notify, so a waiter that checks its predicate
        // cannot miss it.
        closed_ = true;
    }
    answered_.notify_all();
    // The requests and the engine are cut off before the module is killed.
    requests_.setLinked(false);
    engine_.linkPlugin({});
    module_.kill();
}

// ---- messages

std::intptr_t PluginLink::send(KedgeWindow* window, std::uint32_t message, std::uintptr_t mp1,
                               std::uintptr_t mp2) {
    // The KedgeWindow handed to the plug-in is the base at the start of a Record; casting back
    // gives owner and kind.
    Record& r = *reinterpret_cast<Record*>(window);
    PluginLink* self = r.owner;
    // On the GUI thread the message is handled at once: queuing it and then waiting would block
    // the very thread that must run it.
    if (QThread::currentThread() == self->thread()) return self->handle(r, message, mp1, mp2);
    // Another thread: the GUI thread answers; the wait ends at once when the plug-in stops.
    struct Answer {
        bool done = false;
        std::intptr_t value = 0;
    };
    // Shared, because the waiter may return on closed_ before the queued call runs; the call keeps
    // its own share to write into.
    auto answer = std::make_shared<Answer>();
    {
        std::lock_guard lock(self->mutex_);
        // After stop, nothing more is queued and the answer is 0.
        if (self->closed_) return 0;
    }
    QMetaObject::invokeMethod(
        self,
        [self, &r, message, mp1, mp2, answer] {
            {
                std::lock_guard lock(self->mutex_);
                // If the plug-in stopped before this call ran, nothing is handled; the waiter has
                // already been released.
                if (self->closed_) return;
            }
            std::intptr_t value = self->handle(r, message, mp1, mp2);
            std::lock_guard lock(self->mutex_);
            answer->value = value;
            answer->done = true;
            self->answered_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(self->mutex_);
    // The predicate form rechecks after spurious wakeups; the wait ends on an answer or on stop,
    // and the result is 0 in the second case.
    self->answered_.wait(lock, [&] { return answer->done || self->closed_; });
    return answer->done ? answer->value : 0;
}

std::intptr_t PluginLink::handle(Record& r, std::uint32_t message, std::uintptr_t mp1,
                                 std::uintptr_t mp2) {
    // Frame and client messages go to the requests, menu messages are handled here, and the output
    // windows answer 0 to everything.
    switch (r.kind) {
    case Kind::Frame:
    case Kind::Client:
        return requests_.message(message, mp1, mp2);
    case Kind::MenuBar:
    case Kind::Menu:
        return menuMessage(r, message, mp1, mp2);
    case Kind::Output:
        return 0;
    }
    return 0;
}

// A linear search; an unseen menu gets a new Record at the deque's end, which leaves the earlier
// Records, and so the handles already given out, where they were.
PluginLink::Record& PluginLink::menuRecord(QMenu* menu) {
    for (Record& r : menus_)
        if (r.menu == menu) return r;
    menus_.push_back({{&PluginLink::send}, this, Kind::Menu, menu});
    return menus_.back();
}

// Separators never match; with submenus set, the search goes depth first and registers a Record
// for each submenu it passes.
QAction* PluginLink::findItem(Record& r, int id, bool submenus) {
    QList<QAction*> actions =
        r.kind == Kind::MenuBar ? main_.menuBar()->actions()
                                : (r.menu ? r.menu->actions() : QList<QAction*>());
    for (QAction* a : actions) {
        if (a->data().toInt() == id && !a->isSeparator()) return a;
        if (submenus && a->menu()) {
            Record& sub = menuRecord(a->menu());
            if (QAction* found = findItem(sub, id, true)) return found;
        }
    }
    return nullptr;
}

std::intptr_t PluginLink::menuMessage(Record& r, std::uint32_t message, std::uintptr_t mp1,
                                      std::uintptr_t mp2) {
    // mp1 = 0x0001002A gives id 42 and, because the high half is not zero, a search through
    // submenus.
    const int id = static_cast<int>(mp1 & 0xFFFF);
    const bool submenus = (mp1 >> 16 & 0xFFFF) != 0;
    switch (message) {
    case KEDGE_MM_QUERYITEM: {
        QAction* a = findItem(r, id, submenus);
        if (!a) return 0;
        // With mp2 null, only whether the item exists is reported.
        if (auto* item = reinterpret_cast<KedgeMenuItem*>(mp2)) {
            item->id = id;
            item->style = a->isSeparator() ? KEDGE_MIS_SEPARATOR : KEDGE_MIS_TEXT;
            item->attribute = a->isEnabled() ? 0 : KEDGE_MIA_DISABLED;
            item->submenu = a->menu() ? handleOf(menuRecord(a->menu())) : 0;
        }
        return 1;
    }
    case KEDGE_MM_INSERTITEM: {
        auto* item = reinterpret_cast<const KedgeMenuItem*>(mp1);
        // Only Menu records with a live menu accept items, and each new item is appended; the
        // answer is its index, so 3 when the menu already held three actions.
        if (!item || r.kind != Kind::Menu || !r.menu) return KEDGE_MIT_ERROR;
        if (item->style & KEDGE_MIS_SEPARATOR) {
            r.menu->addSeparator();
        } else {
            const char* text = reinterpret_cast<const char*>(mp2);
            QAction* a = r.menu->addAction(common::menuText(text ? text : ""));
            int itemId = item->id;
            a->setData(itemId);
            a->setEnabled((item->attribute & KEDGE_MIA_DISABLED) == 0);
            // Choosing the item runs main_.command with its id.
            connect(a, &QAction::triggered, &main_, [this, itemId] { main_.command(itemId); });
        }
        return r.menu->actions().size() - 1;
    }
    case KEDGE_MM_SETITEMATTR: {
        QAction* a = findItem(r, id, submenus);
        if (!a) return 0;
        // The low half of mp2 is the mask and the high half the values; only the disabled bit is
        // acted on, and a mask without it leaves the item unchanged.
        const std::uint32_t mask = mp2 & 0xFFFF, values = mp2 >> 16 & 0xFFFF;
        if (mask & KEDGE_MIA_DISABLED) a->setEnabled((values & KEDGE_MIA_DISABLED) == 0);
        return 1;
    }
    default:
        return 0;
    }
}

void PluginLink::menuShowing(int menuId, QMenu* menu) {
    // Sent only while the requests forward to a plug-in window.
    if (!requests_.forwarding() || !menu) return;
    kedgeSend(requests_.pluginWindow(), KEDGE_WM_INITMENU, static_cast<std::uintptr_t>(menuId),
              handleOf(menuRecord(menu)));
}

bool PluginLink::forwardCommand(int id) {
    if (!requests_.forwarding()) return false;
    kedgeSend(requests_.pluginWindow(), KEDGE_WM_COMMAND, static_cast<std::uintptr_t>(id), 0);
    return true;
}

// ---- what the requests need

bool PluginLink::idle() {
    return !main_.busy();
}

void PluginLink::collectFiles(FilesMode mode) {
    // The Status window is cleared before the job that collects the files starts.
    main_.bridge().clearStatus();
    main_.startJob([this, mode] { engine_.getfiles(mode); });
}

KedgeHandle PluginLink::window(int which) {
    switch (which) {
    case KEDGE_WINDOW_FRAME:
        return handleOf(frame_);
    case KEDGE_WINDOW_MENU:
        return handleOf(menuBar_);
    case KEDGE_WINDOW_CLIENT:
        return handleOf(client_);
    case KEDGE_WINDOW_STATUS:
        return handleOf(status_);
    case KEDGE_WINDOW_RESULTS:
        return handleOf(results_);
    case KEDGE_WINDOW_FOCUS:
        // Whichever of the two output windows the main window reports as having had the focus.
        return handleOf(main_.statusHadFocus() ? status_ : results_);
    default:
        return 0;
    }
}

std::intptr_t PluginLink::command(std::uint32_t mp1, std::uintptr_t) {
    // Only the low 16 bits of mp1 are used as the id; mp2 is ignored and the answer is always 0.
    main_.command(static_cast<int>(mp1 & 0xFFFF));
    return 0;
}

} // namespace anvil
