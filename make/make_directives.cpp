// The directives of the make language, one handler for each keyword in each pass that acts on it.
#include "make_engine.h"

#include "make_paths.h"
#include "stop_text.h"

#include "platform/paths.h"

#include <fcntl.h>
#include <unistd.h>

namespace anvil {

// ---- the out-of-date test

std::optional<std::uint64_t> MakeEngine::stampOf(const std::string& path) {
    // The table holds the result for every path asked during the pass, a missing file included (an
    // empty stamp), so each path reaches the file system once until the table is cleared.
    if (const std::optional<std::uint64_t>* known = stamps_.find(path)) return *known;
    std::optional<std::uint64_t> stamp;
    // A name in the work path is looked up from the folder held open.
    std::size_t folder = workPath_.size();
    // The path must lie strictly inside the work path: with work path "/src/app",
    // "/src/app/main.c" passes (folder 8, path[8] is '/', name "main.c"), while "/src/application"
    // fails because path[8] is 'i'.
    if (path.size() > folder + 1 && path[folder] == '/' && workPath_ != "/" &&
        path.compare(0, folder, workPath_) == 0) {
        // The folder is reopened only when the work path differs from the one opened last.
        if (workFolderOpen_ != workPath_) {
            closeWorkFolder();
            // When the open fails the descriptor stays -1 but the work path is still recorded, so
            // the open is not retried for it and lookups fall back to the full path.
            workFolderFd_ = ::open(workPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            workFolderOpen_ = workPath_;
        }
        stamp = workFolderFd_ >= 0 ? fileStampAt(workFolderFd_, path.c_str() + folder + 1)
                                   : fileStamp(path.c_str());
    } else {
        stamp = fileStamp(path.c_str());
    }
    // A missing file is stored as an empty stamp too, so later lookups of the same path skip the
    // file system.
    stamps_.insert(path, stamp);
    return stamp;
}

// Both the descriptor and the recorded path are reset, so the next stampOf in the work path opens
// the folder again.
void MakeEngine::closeWorkFolder() {
    if (workFolderFd_ >= 0) ::close(workFolderFd_);
    workFolderFd_ = -1;
    workFolderOpen_.clear();
}

void MakeEngine::checkTarget(const char* name) {
    // pathScratch_ is shared with isNewer; each call overwrites the other's resolved path.
    std::string& path = pathScratch_;
    resolveInto(path, workPath_, name);
    if (path.empty()) fail("file name invalid", name);
    // A missing target counts as stamp 0, so any existing dependency with a larger stamp makes it
    // out of date.
    targetStamp_ = stampOf(path).value_or(0);
}

bool MakeEngine::isNewer(const char* dependency) {
    std::string& path = pathScratch_;
    resolveInto(path, workPath_, dependency);
    if (path.empty()) fail("file name invalid", dependency);
    // With MAKE ALL every dependency counts as newer, so every target is remade.
    bool newer = makeAll_;
    // Rebuilt earlier in this pass: newer whatever the files' times say.
    if (Entry* target = work_.findTarget(path); target && target->made == 1) newer = true;
    std::optional<std::uint64_t> stamp = stampOf(path);
    // A missing dependency raises a STOP unless it already counts as newer (MAKE ALL, or a target
    // made earlier in this pass), and then it counts as newer.
    if (!stamp) {
        if (!newer) fail("file not found", path.c_str());
        return true;
    }
    // Only a strictly larger stamp is newer: equal times leave the target up to date.
    return newer || *stamp > targetStamp_;
}

// ---- entries

void MakeEngine::appendFileEntry(std::string_view text, std::uint64_t stamp) {
    // Part 3 of the path becomes the entry's name; the value is the whole text, and both fields
    // point into the text's own storage, so the text must outlive the entry.
    std::string_view extension = pathPartOf(text, 3);
    Entry file{};
    file.kind = EntryKind::File;
    // With no part 3 the name points at the text's end, a zero-length name rather than a null
    // pointer.
    file.name = extension.empty() ? text.data() + text.size() : extension.data();
    file.nameLength = static_cast<std::int32_t>(extension.size());
    file.value = text.data();
    file.valueLength = static_cast<std::uint32_t>(text.size());
    file.stamp = stamp;
    work_.append(file);
}

// Argument 1 resolved against the work path becomes a Target entry; its path stays kept.
std::uint32_t MakeEngine::registerTarget(const char* text, std::string_view* path) {
    const char* mark = strings_.mark();
    // The evaluated argument is needed only until it is resolved into pathScratch_, so the
    // StringBuffer is rolled back to the mark before the resolved path is kept.
    const char* value = evaluateValue(argumentAt(text, 1), Selector::Variables, ValueEnd::Argument);
    std::string& resolved = pathScratch_;
    resolveInto(resolved, workPath_, value);
    strings_.release(mark);
    // The kept copy is laid down after the release, so it survives as long as later directives
    // leave it.
    const char* kept = keep(resolved);
    Entry target{};
    target.kind = EntryKind::Target;
    target.name = kept;
    target.nameLength = static_cast<std::int32_t>(resolved.size());
    target.value = kept;
    target.valueLength = static_cast<std::uint32_t>(resolved.size());
    // The count before the append is the new entry's index, which the callers use to set its made
    // flag.
    std::uint32_t index = work_.count();
    work_.append(target);
    if (path) *path = std::string_view(kept, resolved.size());
    return index;
}

// ---- pass 1

std::size_t MakeEngine::doVars(const char* text) {
    status("Getting Vars...\n");
    return defineBlock(text, EntryKind::Variable, "vars function at eof");
}

std::size_t MakeEngine::doActions(const char* text) {
    status("Getting Actions...\n");
    return defineBlock(text, EntryKind::Action, "actions function at eof");
}

// Returns the offset of the block's closing '}', which the scan then passes as plain text.
std::size_t MakeEngine::defineBlock(const char* text, EntryKind kind, const char* eofMessage) {
    // The scan starts one byte past the directive's start and looks for '{' or ';' before the end
    // of the text.
    const char* q = text + 1;
    for (;; ++q) {
        if (*q == kEofMark) fail(eofMessage, text);
        if (*q == '{') break;
        // A ';' before any '{' ends the directive with no block; the returned length passes the
        // ';'.
        if (*q == ';') return static_cast<std::size_t>(q + 1 - text); // no block, nothing defined
    }
    // Skips whitespace between definitions; reaching the EOF mark before the block's '}' raises a
    // STOP with the caller's message.
    auto nextByte = [&](const char* p) {
        while (isWhitespace(*p))
            ++p;
        if (*p == kEofMark) fail(eofMessage, text);
        return p;
    };
    q = nextByte(q + 1);
    while (*q != '}') {
        // define returns the length of one "name = value;" definition, so each turn of the loop
        // moves past one definition.
        q += define(q, kind);
        q = nextByte(q);
    }
    return static_cast<std::size_t>(q - text);
}

std::size_t MakeEngine::doMenu(const char* text) {
    return defineMenu(text, false);
}
std::size_t MakeEngine::doRadiomenu(const char* text) {
    return defineMenu(text, true);
}

std::size_t MakeEngine::defineMenu(const char* text, bool radio) {
    // The menu id is stored as both the header's nameLength and its menuId, which is how userMenus
    // and setMenuStateOf match items to their header.
    int id = numberAt(argumentAt(text, 1));
    std::string_view title = keepValue(argumentAt(text, 2), ValueEnd::Argument);
    status(printText("Create Menu -> %s\n", title.data()));
    Entry header{};
    header.kind = EntryKind::Menu;
    header.name = title.data();
    header.nameLength = id;
    header.menuId = id;
    // In a header, valueLength 1 marks a radio menu, 0 a plain one.
    header.valueLength = radio ? 1 : 0;
    work_.append(header);

    // The cursor is handed to itemStart by reference for each of the block's items.
    int count = blockItemCount(text);
    const char* cursor = text;
    for (int i = 0; i < count; ++i) {
        const char* item = itemStart(cursor, text);
        Entry entry{};
        entry.kind = EntryKind::Menu;
        // Item argument 1 is its id, argument 2 its text, argument 3 its starting state; the texts
        // stay kept in the StringBuffer.
        entry.nameLength = numberAt(argumentAt(item, 1, false));
        entry.name = keepValue(argumentAt(item, 2, false), ValueEnd::Argument).data();
        entry.menuId = id;
        entry.valueLength = static_cast<std::uint32_t>(numberAt(argumentAt(item, 3, false)));
        work_.append(entry);
        // Set only when an item is appended, so a menu with an empty block leaves menusDefined_ as
        // it was.
        menusDefined_ = true;
    }
    return directiveLength(text);
}

std::size_t MakeEngine::doMenudefault(const char* text) {
    int count = blockItemCount(text);
    const char* cursor = text;
    for (int i = 0; i < count; ++i) {
        const char* item = itemStart(cursor, text);
        int id = numberAt(argumentAt(item, 1, false));
        int state = numberAt(argumentAt(item, 2, false));
        status(printText("Set Menu Item -> %d = %s\n", id, state ? "TRUE" : "FALSE"));
        // setMenuStateOf applies the radio rule, so a default in a radio menu turns the other
        // items off.
        setMenuStateOf(id, state);
    }
    return directiveLength(text);
}

// ---- work paths (all passes)

std::size_t MakeEngine::changeWorkPath(const char* text, const char* failure, bool writeCd) {
    const char* mark = strings_.mark();
    // The value is released only at the end, after its last use in fail.
    const char* value = evaluateValue(argumentAt(text, 1), Selector::Variables, ValueEnd::Argument);
    std::string path = platform::changePath(workPath_, value);
    // An empty result from changePath means the path could not be taken, which raises a STOP with
    // the caller's message.
    if (path.empty()) fail(failure, value);
    // Quoted for the shell, and a failed cd ends the command file: the commands that follow
    // must never run in another folder.
    if (writeCd) writeEngineLine("cd " + platform::shellQuote(path) + " || exit 1");
    // Only workpath moves the folder the jobs run in; filepath changes the engine's path alone.
    if (writeCd) runFolder_ = path;
    workPath_ = path;
    pathChanged();
    status(printText("Directory   -> %s\n", workPath_.c_str()));
    strings_.release(mark);
    return directiveLength(text);
}

std::size_t MakeEngine::doWorkpathMake(const char* text) {
    return changeWorkPath(text, "invalid workpath", true);
}

std::size_t MakeEngine::doFilepath(const char* text) {
    return changeWorkPath(text, "found invalid path", false);
}

std::size_t MakeEngine::doProjectroot(const char* text) {
    const char* mark = strings_.mark();
    const char* value = evaluateValue(argumentAt(text, 1), Selector::Variables, ValueEnd::Argument);
    // classifyPath must return 1, meaning a full path, or a STOP is raised.
    if (platform::classifyPath(value) != 1)
        fail("projectroot", printText("%s must be a full path description", value).c_str());
    projectRoot_ = value;
    // The root also becomes the work path, but unlike changeWorkPath no cd line is written and
    // pathChanged is not called.
    workPath_ = value;
    rootDefined_ = true;
    status(printText("Project Root Path-> %s\n", projectRoot_.c_str()));
    // Both strings hold copies of the value, so releasing it last is harmless.
    strings_.release(mark);
    return directiveLength(text);
}

// ---- pass 2

std::size_t MakeEngine::doMakeMake(const char* text) {
    // Argument 3 nonzero forces the make whatever the stamps say.
    int force = numberAt(argumentAt(text, 3));
    std::string_view targetPath;
    // The target entry is appended before the count is taken, so the truncate at the end keeps it
    // for later directives while the dependency entries are dropped.
    std::uint32_t target = registerTarget(text, &targetPath);
    jobDependencies_.clear();
    std::string_view written = keepValue(argumentAt(text, 1), ValueEnd::Argument);
    // Everything appended from here on, the dependencies' file entries, is dropped when the
    // directive ends.
    std::uint32_t count = work_.count();
    out_ = written.data();
    // The target's stamp becomes targetStamp_, against which each dependency is compared.
    checkTarget(written.data());
    // The most frequent status line, built without formatting.
    statusLine_.assign("Make        -> ").append(written);
    status(statusLine_);

    int items = blockItemCount(text);
    const char* cursor = text;
    for (int i = 0; i < items; ++i) {
        // Every dependency is checked and listed, so "$[all]" and "$*" see them all.
        std::string_view dependency = keepValue(itemStart(cursor, text), ValueEnd::Item);
        if (isNewer(dependency.data())) force = 1;
        // pathScratch_ still holds the dependency resolved by isNewer.
        if (parallel_) jobDependencies_.push_back(pathScratch_);
        appendFileEntry(dependency, 0);
    }
    if (force) {
        // made 1 makes isNewer in later directives treat this target as newer, so everything
        // depending on it is remade in the same pass.
        work_.at(target).made = 1;
        src_ = nullptr;
        beginJob(targetPath, true);
        emitText(argumentAt(text, 2), Selector::VariablesActions, ValueEnd::Argument);
        endJob();
        status("      ...make\n");
    } else {
        work_.at(target).made = 0;
        status("      ...is up to date\n");
    }
    work_.truncate(count);
    // The release starts at the written name, which was kept after the target's path, so the
    // target path stays.
    strings_.release(written.data());
    out_ = nullptr;
    return directiveLength(text);
}

std::size_t MakeEngine::doRun(const char* text) {
    // Run has no out-of-date test: its target is always marked made and its commands always
    // written.
    std::uint32_t target = registerTarget(text);
    std::string_view written = keepValue(argumentAt(text, 1), ValueEnd::Argument);
    std::uint32_t count = work_.count();
    out_ = written.data();
    status(printText("Run to make -> %s\n", written.data()));
    int items = blockItemCount(text);
    const char* cursor = text;
    for (int i = 0; i < items; ++i)
        appendFileEntry(keepValue(itemStart(cursor, text), ValueEnd::Item), 0);
    work_.at(target).made = 1;
    src_ = nullptr;
    beginJob(written, false);
    emitText(argumentAt(text, 2), Selector::VariablesActions, ValueEnd::Argument);
    endJob();
    work_.truncate(count);
    strings_.release(written.data());
    out_ = nullptr;
    return directiveLength(text);
}

std::size_t MakeEngine::doFileop(const char* text) {
    // With force set, isNewer is skipped, so a missing source file raises no STOP.
    int force = numberAt(argumentAt(text, 3));
    const char* mark = strings_.mark();
    const char* value = evaluateValue(argumentAt(text, 1), Selector::Variables, ValueEnd::Argument);
    std::string folder = platform::resolvePath(workPath_, value);
    // The folder is kept at the mark's place after the release, so the final release(mark) drops
    // it along with every file name kept in the loop.
    strings_.release(mark);
    out_ = keep(folder);
    noteSystemPath(folder); // "$[out]": the folder resolved against the work path
    status(printText("FileOp      -> %s\n", folder.c_str()));
    std::uint32_t count = work_.count();
    beginJob(folder, false);

    int items = blockItemCount(text);
    const char* cursor = text;
    for (int i = 0; i < items; ++i) {
        std::string_view file = keepValue(itemStart(cursor, text), ValueEnd::Item);
        std::string copy = platform::resolvePath(folder, file);
        appendFileEntry(file, 0);
        // targetStamp_ becomes the copy's stamp; a missing copy counts 0, so an existing file is
        // always copied.
        checkTarget(copy.c_str());
        // The file itself is resolved against the work path, its copy against the folder.
        if (force || isNewer(file.data())) {
            src_ = file.data();
            emitText(argumentAt(text, 2), Selector::VariablesActions, ValueEnd::Argument);
            status(printText("%s\n", file.data()));
        }
    }
    endJob();
    status("End\n");
    work_.truncate(count);
    strings_.release(mark);
    // Both pointers referred to strings released above, so they are cleared.
    out_ = src_ = nullptr;
    return directiveLength(text);
}

std::size_t MakeEngine::doOut(const char* text) {
    // With both cleared, the text cannot refer to the names of an earlier directive.
    out_ = src_ = nullptr;
    // The first item, from just after the '{' to the first ';' or '}'.
    if (const char* item = blockItemAt(text, 1)) {
        beginJob({}, false);
        emitText(item, Selector::Variables, ValueEnd::Item);
        endJob();
    }
    return directiveLength(text);
}

std::size_t MakeEngine::doMsg(const char* text) {
    const char* mark = strings_.mark();
    int box = numberAt(argumentAt(text, 3));
    std::string_view caption = keepValue(argumentAt(text, 1), ValueEnd::Argument);
    std::string_view message = keepValue(argumentAt(text, 2), ValueEnd::Argument);
    // A nonzero argument 3 shows the message in a box; otherwise it goes to the status window.
    if (box)
        window_.messageBox(message, caption, mb::Ok | mb::Information);
    else
        status(printText("%s:- %s", caption.data(), message.data()));
    strings_.release(mark);
    return directiveLength(text);
}

// ---- pass 3

void MakeEngine::collectFile(const char* item) {
    const char* mark = strings_.mark();
    const char* dependency = evaluateValue(item, Selector::Variables, ValueEnd::Item);
    // checkTarget is used here to look up the file's own stamp, which is stored with its entry.
    checkTarget(dependency);
    std::string path = platform::resolvePath(workPath_, dependency);
    strings_.release(mark);
    // In SOURCE mode what the make file builds is not a source.
    if (filesMode_ == FilesMode::Source && work_.findTarget(path)) return;
    // A file named twice is collected once.
    if (work_.findFile(path)) return;
    // The path is kept after the release so it outlives the evaluated value.
    appendFileEntry(std::string_view(keep(path), path.size()), targetStamp_);
}

std::size_t MakeEngine::doMakeFiles(const char* text) {
    std::string_view path;
    // The target entry stays in the work area, so in SOURCE mode collectFile skips it when a later
    // block names it.
    registerTarget(text, &path);
    status(printText("Found Make  -> %s\n", path.data()));
    checkTarget(path.data());
    // In ALL mode the built file is itself collected, once, with its own stamp.
    if (filesMode_ == FilesMode::All && !work_.findFile(path)) appendFileEntry(path, targetStamp_);
    int items = blockItemCount(text);
    const char* cursor = text;
    for (int i = 0; i < items; ++i)
        collectFile(itemStart(cursor, text));
    return directiveLength(text);
}

std::size_t MakeEngine::doFiles(const char* text) {
    status("Found Files ->\n");
    int items = blockItemCount(text);
    const char* cursor = text;
    for (int i = 0; i < items; ++i)
        collectFile(itemStart(cursor, text));
    return directiveLength(text);
}

std::size_t MakeEngine::doProjectname(const char* text) {
    std::string_view name = keepValue(argumentAt(text, 1), ValueEnd::Argument);
    projectName_ = std::string(name);
    status(printText("Project named as-> %s\n", name.data()));
    return directiveLength(text);
}

std::size_t MakeEngine::doArchive(const char* text) {
    const char* mark = strings_.mark();
    const char* value = evaluateValue(argumentAt(text, 1), Selector::Variables, ValueEnd::Argument);
    // The archive path is resolved against the backup path, not the work path.
    archivePath_ = platform::resolvePath(backupPath_, value);
    strings_.release(mark);
    status(printText("Archive to-> %s\n", archivePath_.c_str()));
    return directiveLength(text);
}

// ---- pass 4

std::size_t MakeEngine::doMakeDeps(const char* text) {
    const char* mark = strings_.mark();
    const char* value = evaluateValue(argumentAt(text, 1), Selector::Variables, ValueEnd::Argument);
    std::string target = platform::resolvePath(workPath_, value);
    // target is a std::string copy, so the value can be released at once; each dependency is
    // released back to the same mark, so the loop does not grow the StringBuffer.
    strings_.release(mark);
    int items = blockItemCount(text);
    const char* cursor = text;
    for (int i = 0; i < items; ++i) {
        const char* dependency =
            evaluateValue(itemStart(cursor, text), Selector::Variables, ValueEnd::Item);
        std::string path = platform::resolvePath(workPath_, dependency);
        strings_.release(mark);
        // The query is compared ignoring case, and the first match lists the target once and ends
        // the loop, so a block naming the file twice still gives one entry.
        if (equalsIgnoringCase(path, query_)) {
            status(printText("Found   -> %s\n", target.c_str()));
            appendFileEntry(std::string_view(keep(target), target.size()), 0);
            break;
        }
    }
    return directiveLength(text);
}

} // namespace anvil
