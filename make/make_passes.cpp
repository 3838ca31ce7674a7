// The four passes over the make text, their frames with the STOP catch point, and their marks.
#include "make_engine.h"

#include "make_paths.h"
#include "stop_text.h"

#include "platform/paths.h"

#include <random>

namespace anvil {

namespace {

// A word nobody can guess or write by chance: it ends the command file's here-documents.
std::uint64_t randomWord() {
    std::random_device random;
    return (static_cast<std::uint64_t>(random()) << 32) ^ random();
}

} // namespace

void MakeEngine::fail(std::string_view message, const char* context) {
    // A second STOP, or one after an interruption, only ends the pass.
    if (!abort_.exchange(true)) {
        status(stopText(message, context));
        window_.alarm(Alarm::Error);
    }
    throw PassAbandoned{};
}

void MakeEngine::startPass(int pass) {
    pass_ = pass;
    abort_ = false;
    nesting_ = 0;
    workPath_ = defaultPath_;
    out_ = src_ = nullptr;
    stamps_.clear();
    closeWorkFolder();
}

bool MakeEngine::runProtected(int pass, const std::function<void()>& body) {
    startPass(pass);
    bool completed = true;
    try {
        body();
    } catch (const PassAbandoned&) {
        completed = false;
    }
    nesting_ = 0;
    pass_ = kIdle;
    return completed;
}

void MakeEngine::restore(const Mark& mark) {
    work_.truncate(mark.count);
    strings_.release(mark.strings ? mark.strings : strings_.area().base());
}

// What each pass acts on; every other directive is skipped by its extent.
MakeEngine::Handler MakeEngine::handlerFor(int pass, int keyword) const {
    struct Acts {
        int pass;
        int keyword;
        Handler handler;
    };
    static constexpr Acts table[] = {
        {kGetvars, kMenu, &MakeEngine::doMenu},
        {kGetvars, kRadiomenu, &MakeEngine::doRadiomenu},
        {kGetvars, kMenudefault, &MakeEngine::doMenudefault},
        {kGetvars, kVars, &MakeEngine::doVars},
        {kGetvars, kActions, &MakeEngine::doActions},
        {kMakemake, kWorkpath, &MakeEngine::doWorkpathMake},
        {kMakemake, kMake, &MakeEngine::doMakeMake},
        {kMakemake, kRun, &MakeEngine::doRun},
        {kMakemake, kFileop, &MakeEngine::doFileop},
        {kMakemake, kOut, &MakeEngine::doOut},
        {kMakemake, kMsg, &MakeEngine::doMsg},
        {kMakemake, kFilepath, &MakeEngine::doFilepath},
        {kMakemake, kProjectroot, &MakeEngine::doFilepath},
        {kGetfiles, kWorkpath, &MakeEngine::doFilepath},
        {kGetfiles, kFilepath, &MakeEngine::doFilepath},
        {kGetfiles, kProjectroot, &MakeEngine::doProjectroot},
        {kGetfiles, kMake, &MakeEngine::doMakeFiles},
        {kGetfiles, kFiles, &MakeEngine::doFiles},
        {kGetfiles, kProjectname, &MakeEngine::doProjectname},
        {kGetfiles, kArchive, &MakeEngine::doArchive},
        {kGetdeps, kWorkpath, &MakeEngine::doFilepath},
        {kGetdeps, kFilepath, &MakeEngine::doFilepath},
        {kGetdeps, kProjectroot, &MakeEngine::doProjectroot},
        {kGetdeps, kMake, &MakeEngine::doMakeDeps},
    };
    for (const Acts& a : table)
        if (a.pass == pass && a.keyword == keyword) return a.handler;
    return nullptr;
}

// The plug-in's numbering of the built-in directives it may have the host process.
std::size_t MakeEngine::dispatch(const char* text, int kind) {
    struct Kind {
        int pass;
        int kind;
        Handler handler;
    };
    static constexpr Kind kinds[] = {
        {kGetvars, 4, &MakeEngine::doMenu},          {kGetvars, 6, &MakeEngine::doVars},
        {kGetvars, 7, &MakeEngine::doActions},       {kGetvars, 10, &MakeEngine::doMenudefault},
        {kGetvars, 11, &MakeEngine::doFilepath},     {kGetvars, 15, &MakeEngine::doRadiomenu},
        {kMakemake, 1, &MakeEngine::doWorkpathMake}, {kMakemake, 2, &MakeEngine::doMakeMake},
        {kMakemake, 3, &MakeEngine::doOut},          {kMakemake, 11, &MakeEngine::doFilepath},
        {kMakemake, 20, &MakeEngine::doFileop},      {kMakemake, 21, &MakeEngine::doRun},
        {kGetfiles, 8, &MakeEngine::doFiles},        {kGetfiles, 9, &MakeEngine::doProjectroot},
        {kGetfiles, 11, &MakeEngine::doFilepath},    {kGetfiles, 12, &MakeEngine::doMakeFiles},
        {kGetfiles, 18, &MakeEngine::doArchive},     {kGetfiles, 19, &MakeEngine::doProjectname},
        {kGetdeps, 9, &MakeEngine::doProjectroot},   {kGetdeps, 11, &MakeEngine::doFilepath},
        {kGetdeps, 13, &MakeEngine::doMakeDeps},
    };
    int pass = pass_.load();
    if (pass == kIdle) return 0;
    for (const Kind& k : kinds)
        if (k.pass == pass && k.kind == kind) return (this->*k.handler)(text);
    // Any other kind, or one of another pass, only skips the directive.
    return directiveLength(text);
}

// Free text needs no comment marker: only quoted strings and directives mean anything.
void MakeEngine::scan(int pass) {
    const char* p = makeBuffer_.text();
    const char* end = p + makeBuffer_.length();
    while (p < end) {
        if (abort_.load(std::memory_order_relaxed)) throw PassAbandoned{};
        char c = *p;
        if (c == '"') {
            p += quotedLength(p);
        } else if (c == '^') {
            Handler handler = handlerFor(pass, classifyDirective(p));
            std::size_t n = handler ? (this->*handler)(p) : directiveLength(p);
            p += n ? n : 1;
        } else {
            ++p;
        }
    }
}

void MakeEngine::computeDefaultPath() {
    if (platform::classifyPath(makeFile_) == 1) {
        defaultPath_ = std::string(pathPartOf(makeFile_, 2));
    } else {
        defaultPath_ = platform::currentFolder();
        if (defaultPath_.empty()) fail("DefaultPath", "Cannot find current Directory\n");
    }
    status(printText("DefaultPath -> %s\n", defaultPath_.c_str()));
}

bool MakeEngine::runGetvars() {
    work_.truncate(0);
    strings_.clear();
    menusDefined_ = false;
    if (filesPending_) filesPending_ = false; // the collected files went with the entries
    bool completed = runProtected(kGetvars, [&] {
        computeDefaultPath();
        workPath_ = defaultPath_;
        // Appended before anything else, so nothing can shadow them. Their values are folder
        // names: text, never make language.
        const std::pair<const char*, std::string_view> builtIns[] = {
            {"_here", pathPartOf(defaultPath_, 1)},
            {"_defpath", defaultPath_},
            {"_runpath", runPath_},
        };
        for (const auto& [name, value] : builtIns) {
            Entry entry{};
            entry.kind = EntryKind::Variable;
            entry.name = name;
            entry.nameLength = static_cast<std::int32_t>(std::char_traits<char>::length(name));
            entry.value = keep(value);
            entry.valueLength = static_cast<std::uint32_t>(value.size());
            entry.literal = true;
            work_.append(entry);
        }
        scan(kGetvars);
        // Definitions the plug-in adds here belong to what every later pass sees.
        if (plugin_.func) callPlugin(makeBuffer_.text(), KEDGE_ANNOUNCE);
    });
    varsMark_ = markNow();
    window_.menusChanged();
    return completed;
}

bool MakeEngine::runGetfiles(FilesMode mode) {
    if (makeBuffer_.empty()) return false;
    filesMark_ = markNow();
    filesPending_ = true;
    filesMode_ = mode;
    projectName_.reset();
    archivePath_ = backupPath_;
    // The root belongs to the make text this pass reads, never to an earlier one.
    projectRoot_.clear();
    rootDefined_ = false;
    return runProtected(kGetfiles, [&] { scan(kGetfiles); });
}

bool MakeEngine::runGetdeps(const std::string& file) {
    if (makeBuffer_.empty()) return false;
    filesMark_ = markNow();
    filesPending_ = true;
    query_ = file;
    return runProtected(kGetdeps, [&] {
        status(printText("Seeking for %s \n", query_.c_str()));
        scan(kGetdeps);
    });
}

bool MakeEngine::runMakemake() {
    restore(varsMark_);
    if (makeBuffer_.empty()) return false;
    window_.clearResults();
    writeFailed_ = false;
    startCommandText(false);
    parallel_ = options_.jobs > 1 && !testMode_;
    graph_.clear();
    jobDependencies_.clear();
    runFolder_.clear();
    shownMark_ = printText("ANVIL_%016llx", static_cast<unsigned long long>(randomWord()));
    // The folder names that "$_runpath", "$[here]", "$_defpath" and "$_here" bring in.
    unsafePaths_.clear();
    noteSystemPath(runPath_);
    noteSystemPath(defaultPath_);
    noteSystemPath(pathPartOf(defaultPath_, 1));
    auto fileFailed = [&](const char* message) {
        std::string context = commandFile_ + " - " + platform::returnCodeText(fileError_);
        fail(message, context.c_str());
    };
    bool completed = runProtected(kMakemake, [&] {
        if (testMode_) {
            status("START ***** -> MakeMake ** Test ->MAKE NONE **\n");
        } else {
            // A parallel make keeps its jobs' texts in memory until they run.
            bool opened = parallel_ || openCommandFile();
            status(makeAll_ ? "START ***** -> MakeMake ** MAKE ALL **\n"
                            : "START ***** -> MakeMake ** MAKE UPDATE **\n");
            // Without its file the run would execute whatever an earlier make left there.
            if (!opened) fileFailed("Cannot create command file");
        }
        scan(kMakemake);
        if (parallel_)
            endJob();
        else
            flushOutput();
        if (writeFailed_) fileFailed("Cannot write command file");
    });
    restore(varsMark_);
    closeCommandFile();
    makeCompleted_ = true;
    return completed;
}

void MakeEngine::makeAndRun() {
    makeCompleted_ = false;
    runMakemake();
    if (!makeCompleted_ || !usable()) return;
    makeCompleted_ = false;
    sessionEnded_ = false;
    if (testMode_ || abort_.load())
        sessionEnded_ = testMode_ && !abort_.load();
    else if (parallel_)
        runJobSet();
    else
        runSession();
    endOfWork();
}

// What follows a make pass or a run, short of the window's own part.
void MakeEngine::endOfWork() {
    reportPending_ = plugin_.errors && sessionEnded_;
    reportFailed_ = exitNonzero_;
    if (options_.exitAfterMake && sessionEnded_) {
        options_.autoMake = false;
        options_.exitAfterMake = false;
        if (!exitNonzero_) {
            sessionEnded_ = false;
            window_.closeAfterMake();
            return;
        }
    }
    if ((sessionEnded_ && exitNonzero_) || abort_.load()) window_.restoreWindow();
    exitNonzero_ = false;
    sessionEnded_ = false;
}

} // namespace anvil
