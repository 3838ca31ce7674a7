// The make engine's frame: areas, loading the make text, one job at a time, menus and statistics.
#include "make_engine.h"

#include "make_paths.h"
#include "stop_text.h"

#include "platform/exit_list.h"
#include "platform/paths.h"
#include "platform/private_file.h"

#include <algorithm>

#include <unistd.h>

namespace anvil {

MakeEngine::MakeEngine(EngineWindow& window, EngineConfig config)
    : window_(window), reportByWindow_(config.pluginReportByWindow) {
    runPath_ = config.runPath.empty() ? platform::currentFolder() : config.runPath;
    // The default name carries the process id in at least four hex digits: process 300 (0x12c)
    // gives "ANVK012c.sh".
    commandFile_ =
        config.commandFile.empty()
            ? platform::joinPath(platform::tempFolder(),
                                 printText("ANVK%.4x.sh", static_cast<unsigned>(::getpid())))
            : config.commandFile;
    // The four areas are reserved in turn and the first failure skips the rest; each reports to
    // this engine as its observer.
    platform::ReturnCode code = makeBuffer_.reserve(config.areaSize, this);
    if (code == platform::rc::NoError) code = share_.reserve(config.areaSize, this);
    if (code == platform::rc::NoError) code = work_.reserve(config.areaSize, this);
    if (code == platform::rc::NoError) code = strings_.reserve(config.areaSize, this);
    if (code != platform::rc::NoError) {
        window_.fatal(printText("FATAL Error rc = %u", code), "Memory allocate Failed! Exit");
        // usable_ stays false, so every BusyScope refuses and no job runs.
        return;
    }
    // A commit failure reported during reservation sets fatal_, so it is checked here as well.
    usable_ = !fatal_.load();
}

MakeEngine::~MakeEngine() {
    closeWorkFolder();
    if (stream_) std::fclose(stream_);
    // The command file is removed only when an exit routine was registered for it.
    if (exitRoutine_) {
        platform::removeExitRoutine(exitRoutine_);
        platform::removePrivateFile(commandFile_);
    }
}

void MakeEngine::lowMemory(const GrowArea&) {
    window_.messageBox("PANIC 41 ALMOST OUT OF MEMORY", "Error", mb::Ok | mb::Error);
}

void MakeEngine::commitFailed(const GrowArea&, platform::ReturnCode code) {
    // The exchange tells the window only on the first failure; later ones just set the flags.
    if (!fatal_.exchange(true))
        window_.fatal(printText("FATAL Error rc = %u", code), "Memory commit Failed! Exit");
    abort_ = true;
    // Outside a pass nothing catches the exception, so only the abort flag is set then.
    if (pass_.load() != kIdle) throw PassAbandoned{};
}

std::vector<AreaStats> MakeEngine::stats() const {
    return {{"MakeBuffer", makeBuffer_.area().used(), makeBuffer_.area().committed()},
            {"WorkArea", work_.area().used(), work_.area().committed()},
            {"StringBuffer", strings_.area().used(), strings_.area().committed()},
            {"ShareBuffer", share_.used(), share_.committed()}};
}

// ---- the make text

bool MakeEngine::loadInto(const std::string& path) {
    platform::ReturnCode code = makeBuffer_.appendFile(path);
    // An overflow shows the fixed load error; any other failure shows the code's text with the
    // path as the box's title.
    if (code == platform::rc::BufferOverflow) return loadRefused();
    if (code != platform::rc::NoError) {
        window_.messageBox(platform::returnCodeText(code), path, mb::Ok | mb::Error);
        return false;
    }
    return true;
}

bool MakeEngine::loadRefused() {
    window_.messageBox("Error 22 Cannot load File", "Error", mb::Ok | mb::Error);
    return false;
}

bool MakeEngine::loadProject(const std::string& makeFile, const std::string& includeFile,
                             const std::string& variablesFile) {
    BusyScope busy(*this);
    if (!busy) return false;
    makeBuffer_.clear();
    makeFile_ = makeFile;
    // The include and variables files go in first, ahead of the make text; a failure loading them
    // does not stop the load, and their status lines are written either way.
    if (!includeFile.empty()) {
        loadInto(includeFile);
        status(printText("Include -> %s\n", includeFile.c_str()));
    }
    if (!variablesFile.empty()) {
        loadInto(variablesFile);
        status(printText("Variables -> %s\n", variablesFile.c_str()));
    }
    // Only the make file decides the result: an empty name returns false after the other files
    // were loaded.
    if (makeFile.empty() || !loadInto(makeFile)) return false;
    status(printText("Opening -> %s\n", makeFile.c_str()));
    return true;
}

bool MakeEngine::appendFile(const std::string& path) {
    BusyScope busy(*this);
    if (!busy || !loadInto(path)) return false;
    status(printText("Appending -> %s\n", path.c_str()));
    return true;
}

bool MakeEngine::useAlteredData(std::string_view text) {
    BusyScope busy(*this);
    if (!busy) return false;
    status("Reloading from altered data\n");
    makeBuffer_.clear();
    // The edited text gets its EOF mark back when it lost it.
    return makeBuffer_.appendText(text) == platform::rc::NoError || loadRefused();
}

bool MakeEngine::loadText(std::string_view text, std::string makeFile) {
    BusyScope busy(*this);
    if (!busy) return false;
    makeBuffer_.clear();
    makeFile_ = std::move(makeFile);
    return makeBuffer_.appendText(text) == platform::rc::NoError || loadRefused();
}

// ---- jobs

bool MakeEngine::getvars() {
    {
        BusyScope busy(*this);
        if (!busy) return false;
        // The inner scope frees the engine before the plug-in report below.
        bool ok = runGetvars();
        // An interruption that came after the variables pass ended must not be lost to the
        // next pass's start: it cancels the automatic make.
        if (ok && !abort_ && options_.autoMake && usable()) {
            // The option is cleared so the automatic make runs only after the first successful
            // variables pass.
            options_.autoMake = false;
            testMode_ = options_.testMode;
            makeAll_ = options_.makeAll;
            makeAndRun();
        }
    }
    if (!reportByWindow_) reportToPlugin();
    return true;
}

bool MakeEngine::make(MakeMode mode) {
    {
        BusyScope busy(*this);
        if (!busy) return false;
        // Make All alone sets MAKE ALL; Test Make and Make clear it. With -T every make is a
        // test of what it would do.
        makeAll_ = mode == MakeMode::All;
        testMode_ = mode == MakeMode::Test || options_.testMode;
        window_.clearStatus();
        makeAndRun();
    }
    if (!reportByWindow_) reportToPlugin();
    return true;
}

bool MakeEngine::getfiles(FilesMode mode) {
    BusyScope busy(*this);
    if (!busy) return false;
    // A collection left by the last getfiles is dropped first, so files from two collections never
    // mix.
    if (filesPending_) restore(filesMark_);
    filesPending_ = false;
    runGetfiles(mode);
    return true;
}

bool MakeEngine::discardFiles() {
    BusyScope busy(*this);
    if (!busy) return false;
    if (filesPending_) restore(filesMark_);
    filesPending_ = false;
    return true;
}

std::optional<std::vector<std::string>> MakeEngine::queryDependencies(const std::string& file) {
    BusyScope busy(*this);
    if (!busy) return std::nullopt;
    if (filesPending_) restore(filesMark_);
    filesPending_ = false;
    std::vector<std::string> found;
    // Entries from here on are the ones the dependencies pass adds.
    Mark start = markNow();
    if (runGetdeps(file) && !abort_.load()) {
        for (std::uint32_t i : work_.files())
            if (i >= start.count) found.emplace_back(work_.at(i).valueText());
        std::sort(found.begin(), found.end());
    }
    // The work area and StringBuffer go back to their state before the query, so its results are
    // copies; an abandoned pass gives an empty list, not nothing.
    restore(start);
    filesPending_ = false;
    return found;
}

std::string MakeEngine::findFile(std::string_view name) {
    BusyScope busy(*this);
    if (!busy || abort_.load()) return {};
    for (std::uint32_t i : work_.files()) {
        std::string_view path = work_.at(i).valueText();
        // The name is resolved against part 2 of each collected path and compared with the whole
        // path ignoring case; the first match wins.
        std::string candidate = platform::resolvePath(pathPartOf(path, 2), name);
        if (equalsIgnoringCase(candidate, path)) {
            status(printText("Found -> %s \n", candidate.c_str()));
            return candidate;
        }
    }
    status(printText("Warning - FindFile-> %.*s not found.\n", static_cast<int>(name.size()),
                     name.data()));
    return {};
}

void MakeEngine::interrupt() {
    // Takes no BusyScope: the flag is read by the scanner's check, which ends the running pass
    // quietly.
    abort_ = true;
    status("Interrupt-> user pressed ESC\n");
}

// ---- menus

std::vector<UserMenu> MakeEngine::userMenus() const {
    std::vector<UserMenu> menus;
    for (std::uint32_t i = 0; i < work_.count(); ++i) {
        const Entry& h = work_.at(i);
        if (!h.isMenuHeader()) continue;
        // A header keeps the menu id in nameLength and the radio flag in valueLength.
        UserMenu menu{h.nameLength, h.name ? h.name : "", h.valueLength != 0, {}};
        for (std::uint32_t j = 0; j < work_.count(); ++j) {
            const Entry& e = work_.at(j);
            // Items are matched to their header by menuId, both set to the same id by defineMenu.
            if (e.kind == EntryKind::Menu && !e.isMenuHeader() && e.menuId == h.nameLength)
                menu.items.push_back(
                    {e.nameLength, e.name ? e.name : "", static_cast<int>(e.valueLength)});
        }
        menus.push_back(std::move(menu));
    }
    return menus;
}

int MakeEngine::menuState(int id) {
    Entry* e = work_.findMenu(id);
    // An unknown id reads as state 0.
    return e ? static_cast<int>(e->valueLength) : 0;
}

bool MakeEngine::setMenuState(int id, int state) {
    BusyScope busy(*this);
    if (!busy || !work_.findMenu(id)) return false;
    setMenuStateOf(id, state);
    return true;
}

void MakeEngine::setItemState(int id, int state) {
    // Sets the one entry directly, with no radio rule and no busy check.
    if (Entry* e = work_.findMenu(id)) e->valueLength = static_cast<std::uint32_t>(state);
}

void MakeEngine::setMenuStateOf(int id, int state) {
    Entry* found = work_.findMenu(id);
    if (!found) return;
    // The item's menuId leads to its header; if the entry found there is not a header, the state
    // is set as for a plain menu.
    Entry* header = work_.findMenu(static_cast<std::int32_t>(found->menuId));
    if (!header) return;
    // For example, with items 11, 12 and 13 in radio menu 10, setting 12 to 0 still gives 12 state
    // 1 and 11 and 13 state 0.
    if (header->isMenuHeader() && header->valueLength != 0) {
        // A radio menu: exactly the chosen item is on, whatever state was asked for.
        for (std::uint32_t i = 0; i < work_.count(); ++i) {
            Entry& e = work_.at(i);
            if (e.kind == EntryKind::Menu && !e.isMenuHeader() && e.menuId == header->menuId)
                e.valueLength = e.nameLength == id ? 1 : 0;
        }
    } else {
        found->valueLength = static_cast<std::uint32_t>(state);
    }
}

} // namespace anvil
