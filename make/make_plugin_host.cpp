// Loading and binding the plug-in, and the calls of its start, kill and statistics entries.
#include "make/make_plugin_host.h"

#include "platform/paths.h"
#include "platform/return_codes.h"
#include "platform/window_program.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace anvil {

namespace {

// Shows the text for `code` as the box's message and `caption` as its title, so the caption
// carries the detail, such as the dlerror reason or the missing entry's name.
void showSystemError(EngineWindow& window, const std::string& caption, platform::ReturnCode code) {
    window.messageBox(platform::returnCodeText(code), caption, mb::Ok | mb::Error);
}

bool isFile(const std::string& path) {
    // Counts a candidate only when this process can read it; a file that exists but is unreadable
    // is passed over, and the search goes on to the next folder.
    return ::access(path.c_str(), R_OK) == 0;
}

} // namespace

std::vector<std::string> pluginCandidates(const std::string& name,
                                          const std::vector<std::string>& folders) {
    // With an empty name there are no candidates, so locatePlugin finds nothing and load's box has
    // no "Looked for" list.
    if (name.empty()) return {};
    // A name holding a "/" is tried as it stands, with its case kept and `folders` ignored.
    if (name.find('/') != std::string::npos) return {name};
    // Example: "KEdge" gives "libKEdge.so", which the lower-casing below turns into "libkedge.so".
    std::string file = "lib" + name + ".so";
    std::transform(file.begin(), file.end(), file.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::vector<std::string> candidates;
    // Empty folder entries are skipped, so the order of the list is the order of the non-empty
    // folders.
    for (const std::string& folder : folders)
        if (!folder.empty()) candidates.push_back(platform::joinPath(folder, file));
    return candidates;
}

std::string locatePlugin(const std::string& name, const std::vector<std::string>& folders) {
    for (const std::string& candidate : pluginCandidates(name, folders))
        if (isFile(candidate)) return candidate;
    return {};
}

std::vector<std::string> pluginFolders(const std::string& libraryFolder) {
    std::string own = platform::programFolder();
    // When the program's own folder is unknown, no folders are returned, so only a -E value
    // holding a "/" can be found.
    if (own.empty()) return {};
    return {own, platform::joinPath(own, libraryFolder)};
}

std::string linkStatusLine(const std::string& name, std::int32_t answer) {
    // Any answer other than the two named ones counts as running.
    const char* state = answer == KEDGE_RUNNING_UNLINKED ? " LIMITED @ edit link unavailable\n"
                        : answer != KEDGE_STOPPED        ? " RUNNING\n"
                                                         : " FAILED @ StartDLLThread\n";
    return "KEDGE link -> " + name + state;
}

bool PluginModule::load(const std::string& name, const std::vector<std::string>& folders,
                        EngineWindow& window) {
    name_ = name;
    std::string path = locatePlugin(name, folders);
    if (path.empty()) {
        // Which files were looked for, so a misspelt name or a missing install shows itself.
        std::string text = platform::returnCodeText(platform::rc::FileNotFound);
        std::vector<std::string> tried = pluginCandidates(name, folders);
        for (std::size_t i = 0; i < tried.size(); ++i)
            text += (i == 0 ? " Looked for " : ", ") + tried[i];
        if (!tried.empty()) text += ".";
        window.messageBox(text, name, mb::Ok | mb::Error);
        return false;
    }
    // The plug-in keeps its own symbols to itself: nothing it defines replaces the host's.
    module_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) {
        const char* reason = ::dlerror();
        showSystemError(window, reason ? reason : path, platform::rc::OpenFailed);
        return false;
    }
    // With no ordinal table the lookup below returns nullptr for every ordinal, so all five
    // entries are reported missing.
    auto* table = static_cast<const KedgeOrdinal*>(::dlsym(module_, KEDGE_ORDINAL_TABLE));
    auto entry = [table](int ordinal) -> KedgeEntry {
        // The table ends at the first entry whose ordinal is 0.
        for (const KedgeOrdinal* o = table; o && o->ordinal != 0; ++o)
            if (o->ordinal == ordinal) return o->entry;
        return nullptr;
    };
    struct Slot {
        int ordinal;
        const char* caption;
    };
    static constexpr Slot slots[] = {
        {KEDGE_ORDINAL_START, "@ QueryProcAdd 'fnstart'"},
        {KEDGE_ORDINAL_KILL, "@ QueryProcAdd 'fnkill'"},
        {KEDGE_ORDINAL_ERRORS, "@ QueryProcAdd 'fnerrs'"},
        {KEDGE_ORDINAL_FUNC, "@ QueryProcAdd 'fnfunc'"},
        {KEDGE_ORDINAL_STAT, "@ QueryProcAdd 'fnstat'"},
    };
    // Every ordinal is asked for, so every missing one is reported.
    bound_ = true;
    // One slot per row of `slots`, in the same order; the casts below rely on that order.
    KedgeEntry found[5];
    for (int i = 0; i < 5; ++i) {
        found[i] = entry(slots[i].ordinal);
        if (!found[i]) {
            showSystemError(window, slots[i].caption, platform::rc::InvalidFunction);
            bound_ = false;
        }
    }
    // When any entry is missing, none of the entry pointers is set, and start refuses because
    // `bound_` is false.
    if (!bound_) return false;
    start_ = reinterpret_cast<KedgeStartEntry>(found[0]);
    kill_ = reinterpret_cast<KedgeKillEntry>(found[1]);
    errors_ = reinterpret_cast<KedgeErrorsEntry>(found[2]);
    func_ = reinterpret_cast<KedgeFuncEntry>(found[3]);
    stat_ = reinterpret_cast<KedgeStatEntry>(found[4]);
    return true;
}

bool PluginModule::start(KedgeHandle frame, EngineWindow& window) {
    if (!bound_) return false;
    // The plug-in writes its answer into `linked_` through the pointer it is given.
    linked_ = 1;
    start_(frame, module_, &linked_, &threadId_);
    window.status(linkStatusLine(name_, linked_));
    // A non-zero answer is reduced to 1, so later checks see only 0 or 1.
    if (linked_ != 0) linked_ = 1;
    return linked();
}

void PluginModule::kill() {
    if (!linked()) return;
    // Clearing the flag first means a second call, such as the destructor's after an explicit
    // kill, calls nothing.
    linked_ = 0;
    kill_(0);
}

std::array<std::string, 3> PluginModule::statistics() {
    if (!linked()) return {};
    // Zero-filled, so a text the plug-in leaves unwritten comes back empty. strnlen keeps a text
    // with no NUL within its buffer.
    char texts[3][KEDGE_STAT_TEXT_SIZE] = {};
    stat_(texts[0], texts[1], texts[2]);
    std::array<std::string, 3> out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::string(texts[i], strnlen(texts[i], KEDGE_STAT_TEXT_SIZE));
    return out;
}

PluginEntries PluginModule::entries(KedgeHandle window) const {
    PluginEntries entries;
    // When not linked, the result keeps PluginEntries' defaults and the window is not recorded.
    if (!linked()) return entries;
    entries.func = func_;
    entries.errors = errors_;
    entries.window = window;
    return entries;
}

} // namespace anvil
