// The plug-in hook: unknown directives offered to the plug-in, and the 18 host services it calls.
#include "make_engine.h"

#include "make_paths.h"
#include "stop_text.h"

#include "platform/paths.h"

#include <exception>
#include <utility>

namespace anvil {

namespace {

// The engine whose plug-in call is in progress on this thread; the services act on it and do
// nothing outside such a call.
thread_local MakeEngine* activeEngine = nullptr;
// What ended the pass inside a service of the call in progress (a STOP, an interruption): no
// exception crosses the plug-in's C frames, so it waits here until the plug-in has returned,
// and every service of the call does nothing from then on.
thread_local std::exception_ptr pendingEnd;

// Where the last block item asked for was found, so a plug-in that asks for the items of a block
// one after the other (as ^build does) costs one walk over the block, not one per item. Valid
// for the directive text it was found in, within one plug-in call.
struct BlockCursor {
    const char* text = nullptr; // the directive; null: nothing kept
    int count = 0;              // its block's items
    int item = 0;               // the items passed so far (0: at the directive)
    const char* at = nullptr;   // past the separator that starts item `item`
};
thread_local BlockCursor blockCursor;

class Activation {
public:
    explicit Activation(MakeEngine* engine)
        : previous_(activeEngine), previousEnd_(std::exchange(pendingEnd, nullptr)),
          previousCursor_(std::exchange(blockCursor, {})) {
        activeEngine = engine;
    }
    ~Activation() {
        activeEngine = previous_;
        pendingEnd = previousEnd_;
        blockCursor = previousCursor_;
    }
    Activation(const Activation&) = delete;
    Activation& operator=(const Activation&) = delete;
    // Raises, on the host's own frames, what ended the pass during the call.
    void raisePendingEnd() {
        if (std::exception_ptr end = std::exchange(pendingEnd, nullptr))
            std::rethrow_exception(end);
    }

private:
    MakeEngine* previous_;
    std::exception_ptr previousEnd_;
    BlockCursor previousCursor_;
};

// Runs a service's body; what it throws is kept for the end of the call and `none` returned.
template <typename Result, typename Body>
Result guarded(Result none, Body body) {
    if (pendingEnd) return none;
    try {
        return body();
    } catch (...) {
        pendingEnd = std::current_exception();
        return none;
    }
}

} // namespace

// The services have C linkage and reach the engine's private parts through this friend.
struct HostServices {
    static MakeEngine* passEngine() {
        return activeEngine && !pendingEnd && activeEngine->passNumber() != kIdle ? activeEngine
                                                                                 : nullptr;
    }
    static MakeEngine* callEngine() { return pendingEnd ? nullptr : activeEngine; }

    static std::int32_t dispatch(const char* text, std::int32_t kind) {
        MakeEngine* e = passEngine();
        if (!e || !text) return 0;
        blockCursor = {};
        return guarded<std::int32_t>(0, [&] { return std::int32_t(e->dispatch(text, kind)); });
    }

    static KedgeArgumentRequest* getArgument(KedgeArgumentRequest* request) {
        MakeEngine* e = passEngine();
        if (!e || !request || !request->text) return request;
        return guarded(request, [&] { return fillArgument(e, request); });
    }

    static KedgeArgumentRequest* fillArgument(MakeEngine* e, KedgeArgumentRequest* request) {
        const char* value;
        if (request->blockFlag) {
            BlockCursor& c = blockCursor;
            if (c.text != request->text) c = {request->text, e->blockItemCount(request->text)};
            request->itemCount = c.count;
            // An item beyond the last one is an empty value.
            int n = request->index + 1;
            const char* item = nullptr;
            if (n >= 1 && n <= c.count) {
                if (n < c.item || c.item == 0) {
                    c.item = 0;
                    c.at = c.text;
                }
                for (; c.item < n; ++c.item)
                    c.at = e->nextItem(c.at, c.text);
                item = e->skipWhitespace(c.at);
            }
            value = e->evaluateValue(item, Selector::Variables, ValueEnd::Item);
        } else {
            request->itemCount = 0;
            value = e->evaluateValue(e->argumentAt(request->text, request->index + 1),
                                     Selector::Variables, ValueEnd::Argument);
        }
        if (request->resolveFlag) {
            std::string full = platform::resolvePath(e->workPath_, value);
            e->strings_.release(value);
            value = e->strings_.mark();
            e->strings_.append(full);
        }
        request->value = const_cast<char*>(value);
        request->valueLength = static_cast<std::int32_t>(e->strings_.since(value).size());
        return request;
    }

    // In a pass the STOP line is written at once and the pass ends when the plug-in returns.
    static void fail(const char* message, const char* context) {
        MakeEngine* e = callEngine();
        if (!e) return;
        std::string_view text = message ? message : "";
        if (e->passNumber() != kIdle) {
            guarded(0, [&] {
                e->fail(text, context);
                return 0;
            });
            return;
        }
        // No pass to end: the report alone.
        e->abort_ = true;
        e->status(stopText(text, context));
        e->window_.alarm(Alarm::Error);
    }

    static char* mark(char** where) {
        if (!callEngine()) return nullptr;
        char* m = activeEngine->strings_.mark();
        if (where) *where = m;
        return m;
    }

    static void release(char* mark) {
        if (callEngine()) activeEngine->strings_.release(mark);
    }

    static char* append(char* destination, const char* source, std::int32_t length) {
        MakeEngine* e = callEngine();
        if (!e) return nullptr;
        StringBuffer& strings = e->strings_;
        std::string copy(source && length > 0 ? source : "",
                         source && length > 0 ? static_cast<std::size_t>(length) : 0);
        // The destination should be the end; one inside the buffer gives back what follows it.
        if (destination && strings.contains(destination)) strings.release(destination);
        char* at = strings.mark();
        strings.append(copy);
        return at;
    }

    static void print(const char* text) {
        if (callEngine() && text) activeEngine->status(text);
    }

    static void setMenuState(std::int32_t id, std::int32_t state) {
        if (callEngine()) activeEngine->setMenuStateOf(id, state);
    }

    static std::int32_t getMenuState(std::int32_t id, std::int32_t* state) {
        std::int32_t s = callEngine() ? activeEngine->menuState(id) : 0;
        if (state) *state = s;
        return s;
    }

    static void appendMenuEntry(std::int32_t id, std::int32_t menuId, const char* text,
                                std::uint32_t state) {
        MakeEngine* e = callEngine();
        if (!e) return;
        Entry entry{};
        entry.kind = EntryKind::Menu;
        entry.name = e->keep(text ? text : "");
        entry.nameLength = id;
        entry.menuId = menuId;
        entry.valueLength = state;
        e->work_.append(entry);
    }

    static void addMenu(std::int32_t menuId, const char* title, std::int32_t radio) {
        appendMenuEntry(menuId, menuId, title, radio ? 1 : 0);
    }

    static void addMenuItem(std::int32_t itemId, std::int32_t menuId, const char* text,
                            std::int32_t state) {
        appendMenuEntry(itemId, menuId, text, static_cast<std::uint32_t>(state));
        if (callEngine()) activeEngine->menusDefined_ = true;
    }

    static void menuQuery(KedgeMenuRequest* request, std::int32_t what, std::int32_t* found) {
        MakeEngine* e = callEngine();
        if (!e || !request || (what != KEDGE_MENU_HEADER && what != KEDGE_MENU_ITEM)) return;
        bool hit = findMenuEntry(*e, *request, what);
        if (found) *found = hit ? 1 : 0;
    }

    static bool findMenuEntry(MakeEngine& e, KedgeMenuRequest& request, std::int32_t what) {
        std::int32_t count = 0;
        bool hit = false;
        for (std::uint32_t i = 0; i < e.work_.count(); ++i) {
            const Entry& m = e.work_.at(i);
            if (m.kind != EntryKind::Menu) continue;
            bool wanted = what == KEDGE_MENU_HEADER
                              ? m.isMenuHeader()
                              : !m.isMenuHeader() && m.menuId == request.menuId;
            if (!wanted) continue;
            if (count++ != request.index) continue;
            hit = true;
            request.text = m.name;
            request.state = static_cast<std::int32_t>(m.valueLength);
            if (what == KEDGE_MENU_HEADER)
                request.menuId = m.nameLength;
            else
                request.itemId = m.nameLength;
        }
        request.count = count;
        return hit;
    }

    static char* pathPart(const char* token, char** text, std::int32_t* length, std::int32_t part) {
        MakeEngine* e = callEngine();
        if (!e || !token) return nullptr;
        std::string_view p = anvil::pathPart(token, part);
        char* at = e->strings_.mark();
        e->strings_.append(p);
        if (text) *text = at;
        if (length) *length = static_cast<std::int32_t>(p.size());
        return at;
    }

    static std::int32_t pathClass(const char* text, std::int32_t* result) {
        std::int32_t c = text ? platform::classifyPath(text) : 0;
        if (result) *result = c;
        return c;
    }

    static char* changePath(const char* base, const char* path, char** result) {
        MakeEngine* e = callEngine();
        if (!e) return nullptr;
        std::string changed = platform::changePath(base ? std::string_view(base) : e->workPath_,
                                                   path ? std::string_view(path) : e->workPath_);
        char* at = e->strings_.mark();
        e->strings_.append(changed);
        if (result) *result = at;
        return at;
    }

    static std::int32_t define(const char* text, std::int32_t kind) {
        MakeEngine* e = passEngine();
        if (kind != 1 && kind != 2) return kind;
        if (!e || !text) return 0;
        return guarded<std::int32_t>(
            0, [&] { return std::int32_t(e->define(text, static_cast<EntryKind>(kind))); });
    }

    // The n-th entry's value by its first byte only.
    static void lookup(KedgeVariableRequest* request, std::int32_t* found, std::int32_t selector) {
        MakeEngine* e = passEngine();
        if (found) *found = 0;
        if (!e || !request || !request->name) return;
        guarded(0, [&] {
            evaluateLookup(e, request, found, selector);
            return 0;
        });
    }

    static void evaluateLookup(MakeEngine* e, KedgeVariableRequest* request, std::int32_t* found,
                               std::int32_t selector) {
        Selector which = selector == 2 ? Selector::VariablesActions : Selector::Variables;
        Entry* entry = e->work_.findName(
            request->name, which, static_cast<unsigned>(request->index < 0 ? 0 : request->index));
        if (!entry) return;
        char* value = e->strings_.mark();
        const char* raw = entry->value;
        switch (entry->valueLength && !entry->literal ? *raw : '\0') {
        case '"':
            e->walkQuoted(raw, true);
            break;
        case '$':
            e->substitute(raw, Selector::Variables);
            break;
        case '^':
            e->evaluateDirective(raw, Selector::Variables);
            break;
        default:
            e->strings_.append(entry->valueText());
            break;
        }
        request->value = value;
        request->valueLength = static_cast<std::int32_t>(e->strings_.since(value).size());
        if (found) *found = 1;
    }

    static std::int32_t identifierLength(const char* text, std::int32_t* length) {
        std::int32_t n = text && callEngine()
                             ? static_cast<std::int32_t>(activeEngine->identifierLength(text))
                             : 0;
        if (length) *length = n;
        return n;
    }
};

namespace {

KedgeHostServices hostServicesTable = {
    &HostServices::dispatch, &HostServices::getArgument,  &HostServices::fail,
    &HostServices::mark,     &HostServices::release,      &HostServices::append,
    &HostServices::print,    &HostServices::setMenuState, &HostServices::getMenuState,
    &HostServices::addMenu,  &HostServices::addMenuItem,  &HostServices::menuQuery,
    &HostServices::pathPart, &HostServices::pathClass,    &HostServices::changePath,
    &HostServices::define,   &HostServices::lookup,       &HostServices::identifierLength,
};

} // namespace

bool MakeEngine::queryMenu(KedgeMenuRequest& request, int what) {
    BusyScope busy(*this);
    if (!busy || (what != KEDGE_MENU_HEADER && what != KEDGE_MENU_ITEM)) return false;
    return HostServices::findMenuEntry(*this, request, what);
}

KedgeHostServices* MakeEngine::services() {
    return &hostServicesTable;
}

int MakeEngine::callPlugin(const char* text, int pass) {
    Activation active(this);
    int code = plugin_.func(&hostServicesTable, text, pass);
    active.raisePendingEnd();
    return code;
}

// After a run: the services stay usable during the report (it runs on the engine's thread);
// a STOP the plug-in raises there only sets the abort flag.
void MakeEngine::callPluginErrors(KedgeShareDescriptor* output, int failed) {
    Activation active(this);
    plugin_.errors(plugin_.window, output, failed);
}

} // namespace anvil
