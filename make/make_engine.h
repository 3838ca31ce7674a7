// The make engine: the make language, its four passes, the command file and the make run.
#pragma once

#include "engine_window.h"
#include "job_graph.h"
#include "plugin/kedge_interface.h"
#include "make_buffer.h"
#include "stamp_table.h"
#include "string_buffer.h"
#include "work_area.h"

#include "platform/region.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace anvil {

// Keyword codes of the directives (0: not a keyword).
enum Keyword : int {
    kNoKeyword = 0,
    kWorkpath = 1,
    kMake = 2,
    kOut = 3,
    kMenu = 4,
    kGet = 5,
    kVars = 6,
    kActions = 7,
    kFiles = 8,
    kFilepath = 9,
    kProjectroot = 10,
    kMenudefault = 11,
    kRadiomenu = 12,
    kProjectname = 13,
    kArchive = 14,
    kFileop = 15,
    kRun = 16,
    kGetenv = 17,
    kMsg = 18,
};

// The passes over the make text.
enum Pass : int { kIdle = 0, kGetvars = 1, kMakemake = 2, kGetfiles = 3, kGetdeps = 4 };

enum class MakeMode { Test, Update, All };
enum class FilesMode { All, Source };
// Where a value ends: at ")", ",", ";" or "}" (an argument), or at ";" or "}" only (an item).
enum class ValueEnd { Argument, Item };

// Nested variables and directives deeper than this end the pass with a STOP.
inline constexpr int kMaxNesting = 100;

struct EngineConfig {
    std::string runPath; // the folder current at program start; empty: the current folder
    std::size_t areaSize = platform::kMaxPrivateMemory / 16; // each of the four areas
    std::string commandFile;                                 // empty: $TMP/ANVK<pid in hex>.sh
    // The plug-in's error report comes when the work has ended and the make utility is idle
    // again. By default the engine makes it at the end of getvars() and make(); a window whose
    // jobs end later than the engine's work calls reportToPlugin() itself at its end of work.
    bool pluginReportByWindow = false;
};

// The command line's choices for makes.
struct RunOptions {
    bool testMode = false;      // every make is a test make (-T)
    bool makeAll = false;       // the automatic make is a Make All (-A)
    bool autoMake = false;      // make right after the next variables pass (-R, -A, -X)
    bool exitAfterMake = false; // end the program after a successful make (-X)
    // Commands of independent targets run at once, up to this many (-J); 1 writes one command
    // file and runs it as a whole.
    int jobs = 1;
};

// The plug-in's entries the engine calls, once it is loaded and running.
struct PluginEntries {
    KedgeFuncEntry func = nullptr;
    KedgeErrorsEntry errors = nullptr;
    KedgeHandle window = 0; // handed to the error report
};

struct AreaStats {
    const char* label;
    std::size_t size;
    std::size_t committed;
};

struct UserMenuItem {
    int id;
    std::string text;
    int state;
};
struct UserMenu {
    int id;
    std::string title;
    bool radio;
    std::vector<UserMenuItem> items;
};

// Thrown to abandon a pass (STOP, interruption, fatal memory failure); caught at the pass start.
struct PassAbandoned {};

class MakeEngine : private AreaObserver {
public:
    MakeEngine(EngineWindow& window, EngineConfig config = {});
    ~MakeEngine() override;
    MakeEngine(const MakeEngine&) = delete;
    MakeEngine& operator=(const MakeEngine&) = delete;

    // False when the areas could not be reserved or a commit failed (the window was told).
    bool usable() const { return usable_ && !fatal_.load(); }

    // ---- settings
    void setOptions(const RunOptions& options) { options_ = options; }
    const RunOptions& options() const { return options_; }
    void setBackupPath(std::string path) { backupPath_ = std::move(path); }
    // 1 captures standard output only, 2 standard error only, anything else both.
    void setCaptureSelection(int selection) { captureSelection_ = selection; }
    void linkPlugin(const PluginEntries& entries) { plugin_ = entries; }
    bool pluginLinked() const { return plugin_.func != nullptr; }
    const std::string& commandFile() const { return commandFile_; }
    const std::string& runPath() const { return runPath_; }

    // ---- the make text (not while busy; each returns false when refused or failed)
    // Empties the MakeBuffer and loads the include, variables and make files (empty names are
    // skipped), writing "Include -> ", "Variables -> " and "Opening -> " lines. True when the
    // make file was loaded.
    bool loadProject(const std::string& makeFile, const std::string& includeFile = {},
                     const std::string& variablesFile = {});
    bool appendFile(const std::string& path);
    // Replaces the text by an edited copy ("Use Altered Data").
    bool useAlteredData(std::string_view text);
    // Replaces the text quietly; `makeFile` names it for the default path.
    bool loadText(std::string_view text, std::string makeFile = {});
    std::string_view makeText() const { return makeBuffer_.view(); }
    const std::string& makeFileName() const { return makeFile_; }

    // ---- work, one job at a time on the calling thread; false when ignored because busy
    // The variables pass; then the automatic make when the options ask for one.
    bool getvars();
    // Test Make, Make or Make All: the make pass, then (unless a test or stopped) the run. Only
    // Make All sets MAKE ALL; with the -T option every make is a test make.
    bool make(MakeMode mode);
    // Collects the project's files; they stay until discardFiles() or the next collection.
    bool getfiles(FilesMode mode);
    // False (nothing discarded) while busy.
    bool discardFiles();
    // The targets whose dependency blocks name `file`, sorted; nothing when busy.
    std::optional<std::vector<std::string>> queryDependencies(const std::string& file);
    // The collected project file matching `name` ("Found -> ..."), or empty; nothing is
    // searched while busy or after an interruption. Safe from any thread.
    std::string findFile(std::string_view name);
    // A line the plug-in has for the Status window.
    void pluginStatus(std::string_view text) { status(text); }
    // The menu query of the plug-in's service 11 (found flag; nothing found while busy).
    bool queryMenu(KedgeMenuRequest& request, int what);

    // After a run: the Results text to the plug-in's error report (ReportDLLErrors), once.
    void reportToPlugin();

    // Esc: sets the abort flag, reports the interruption, stops a running session.
    void interrupt();

    // ---- state (any thread)
    bool busy() const { return busy_.load(); }
    int passNumber() const { return pass_.load(); }
    bool aborted() const { return abort_.load(); }
    std::vector<AreaStats> stats() const;
    int lastExitCode() const { return lastExit_.load(); }

    // ---- menus (not while a pass runs)
    bool menusDefined() const { return menusDefined_; }
    std::vector<UserMenu> userMenus() const;
    int menuState(int id);
    // The radio-aware change of the make language; false when no menu entry has that id, or
    // while busy.
    bool setMenuState(int id, int state);
    // Sets one entry's state as a dialog button shows it.
    void setItemState(int id, int state);

    // ---- what the passes left (for backup, restore and the plug-in)
    WorkArea& workArea() { return work_; }
    const std::string& defaultPath() const { return defaultPath_; }
    const std::string& workPath() const { return workPath_; }
    const std::string& projectRoot() const { return projectRoot_; }
    bool projectRootDefined() const { return rootDefined_; }
    const std::optional<std::string>& projectName() const { return projectName_; }
    const std::string& archivePath() const { return archivePath_; }
    FilesMode filesMode() const { return filesMode_; }

    // ---- the language services; call them only while a pass runs, on its thread
    int classifyDirective(const char* text);
    std::size_t directiveLength(const char* text);
    // Argument n (from 1) of the directive at its '^', or of a block item (fromDirective false).
    const char* argumentAt(const char* text, int n, bool fromDirective = true);
    // Item n (from 1) of the directive's block; null when the block ends first.
    const char* blockItemAt(const char* text, int n);
    int blockItemCount(const char* text);
    std::size_t quotedLength(const char* text);
    std::size_t identifierLength(const char* text) const;
    const char* skipWhitespace(const char* text);
    // The value at `start` (null gives an empty value), NUL-terminated in the StringBuffer.
    const char* evaluateValue(const char* start, Selector selector, ValueEnd end);
    // Appends the expansion of the reference at its '$'; returns the reference's length.
    std::size_t substitute(const char* text, Selector selector);
    // Writes the output text at `start` line by line; returns its length.
    std::size_t emitText(const char* start, Selector selector, ValueEnd end);
    // Reads one "name = value;" definition; returns its length.
    std::size_t define(const char* text, EntryKind kind);
    // The handler of the current pass for a plug-in dispatch kind.
    std::size_t dispatch(const char* text, int kind);
    // Raises a STOP: writes the STOP line, sounds the alarm, abandons the pass.
    [[noreturn]] void fail(std::string_view message, const char* context);
    StringBuffer& strings() { return strings_; }
    // Runs `body` as pass `pass` with the STOP frame; false when it was abandoned.
    bool runProtected(int pass, const std::function<void()>& body);
    // The host services table handed to the plug-in.
    KedgeHostServices* services();

private:
    using Handler = std::size_t (MakeEngine::*)(const char*);
    struct Mark {
        std::uint32_t count = 0;
        const char* strings = nullptr;
    };
    class BusyScope;
    friend struct HostServices;

    // Counts nested variables and directives; too deep a nesting raises a STOP.
    class Nesting {
    public:
        Nesting(MakeEngine& engine, const char* message, const char* context) : engine_(engine) {
            if (++engine_.nesting_ > kMaxNesting) {
                --engine_.nesting_;
                engine_.fail(message, context);
            }
        }
        ~Nesting() { --engine_.nesting_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        MakeEngine& engine_;
    };

    // AreaObserver
    void lowMemory(const GrowArea& area) override;
    void commitFailed(const GrowArea& area, platform::ReturnCode code) override;

    // Scanner checks: the EOF mark raises the STOP, a set abort flag ends the pass quietly.
    void check(const char* p, const char* message, const char* context) {
        if (*p == kEofMark) fail(message, context);
        if (abort_.load(std::memory_order_relaxed)) throw PassAbandoned{};
    }
    void scan(int pass);
    Handler handlerFor(int pass, int keyword) const;
    std::size_t walkQuoted(const char* text, bool append);
    int callPlugin(const char* text, int pass);
    void callPluginErrors(KedgeShareDescriptor* output, int failed);
    const char* keep(std::string_view text);
    std::string_view keepValue(const char* start, ValueEnd end);
    void appendValue(const char* start, Selector selector, ValueEnd end, const char* eofMessage);
    void evaluateGet(const char* text, Selector selector);
    void evaluateGetenv(const char* text);
    void evaluateDirective(const char* text, Selector selector);
    const char* expandAt(const char* text, Selector selector);
    void expandValue(const Entry& entry, Selector selector);
    std::size_t fileList(const char* text);
    std::size_t constant(const char* text);
    void appendFileTexts(std::string_view extension, bool all);
    int numberAt(const char* start, ValueEnd end = ValueEnd::Argument);
    const char* nextItem(const char* from, const char* directive);
    const char* itemStart(const char*& cursor, const char* directive);
    void status(std::string_view text) { window_.status(text); }

    // directives (one handler per keyword and pass)
    std::size_t doVars(const char* text);
    std::size_t doActions(const char* text);
    std::size_t defineBlock(const char* text, EntryKind kind, const char* eofMessage);
    std::size_t doMenu(const char* text);
    std::size_t doRadiomenu(const char* text);
    std::size_t defineMenu(const char* text, bool radio);
    std::size_t doMenudefault(const char* text);
    std::size_t changeWorkPath(const char* text, const char* failure, bool writeCd);
    std::size_t doWorkpathMake(const char* text);
    std::size_t doFilepath(const char* text);
    std::size_t doProjectroot(const char* text);
    std::size_t doMakeMake(const char* text);
    std::size_t doRun(const char* text);
    std::size_t doFileop(const char* text);
    std::size_t doOut(const char* text);
    std::size_t doMsg(const char* text);
    std::size_t doMakeFiles(const char* text);
    std::size_t doFiles(const char* text);
    std::size_t doProjectname(const char* text);
    std::size_t doArchive(const char* text);
    std::size_t doMakeDeps(const char* text);
    std::uint32_t registerTarget(const char* text, std::string_view* path = nullptr);
    void setMenuStateOf(int id, int state);
    std::optional<std::uint64_t> stampOf(const std::string& path);
    void closeWorkFolder();
    void checkTarget(const char* name);
    bool isNewer(const char* dependency);
    void collectFile(const char* item);
    void appendFileEntry(std::string_view text, std::uint64_t stamp);

    // passes
    void computeDefaultPath();
    void startPass(int pass);
    Mark markNow() const { return {work_.count(), strings_.mark()}; }
    void restore(const Mark& mark);
    bool runGetvars();
    bool runMakemake();
    bool runGetfiles(FilesMode mode);
    bool runGetdeps(const std::string& file);
    void makeAndRun();
    void endOfWork();

    // the command file and the run
    bool openCommandFile();
    // A new command text: at a line start, no shown part open.
    void startCommandText(bool helperWritten);
    void closeCommandFile();
    // A piece of an output text: checked for unsafe folder names, then written.
    void writeOutput(std::string_view text, bool lineEnd);
    // One of the engine's own lines (a cd line): always a line of its own.
    void writeEngineLine(std::string_view line);
    void emitBytes(std::string_view text, bool lineEnd);
    // Command file text: the lines to show go into shown parts, the others stand outside.
    void writeCommandText(std::string_view text);
    void openShownPart(std::string& file);
    void closeShownPart(std::string& file);
    void writeFile(std::string_view bytes);
    void flushOutput();
    // Remembers a folder name the engine took from the system when it holds a byte that is
    // unsafe in a command; output that contains it stops the make pass.
    void noteSystemPath(std::string_view path);
    void runSession();
    // A parallel make (jobs above 1): the pass cuts its text into jobs, then they run.
    void beginJob(std::string_view label, bool target);
    void endJob();
    void pathChanged();
    void runJobSet();
    std::string jobHeader() const;
    void endRun(int exitCode);

    bool loadInto(const std::string& path);
    bool loadRefused();

    EngineWindow& window_;
    MakeBuffer makeBuffer_;
    WorkArea work_;
    StringBuffer strings_;
    GrowArea share_{"ShareBuffer"};
    bool usable_ = false;
    std::atomic<bool> fatal_{false};

    std::atomic<bool> busy_{false};
    std::atomic<int> pass_{kIdle};
    std::atomic<bool> abort_{false};
    int nesting_ = 0;

    std::string makeFile_;
    std::string runPath_;
    std::string defaultPath_;
    std::string workPath_;
    const char* out_ = nullptr; // "[out]"
    const char* src_ = nullptr; // "[src]"
    std::uint64_t targetStamp_ = 0;
    bool makeAll_ = false;
    bool testMode_ = false;
    RunOptions options_;
    bool menusDefined_ = false;
    Mark varsMark_;
    Mark filesMark_;
    bool filesPending_ = false;

    FilesMode filesMode_ = FilesMode::Source;
    std::string backupPath_;
    std::string archivePath_;
    std::string projectRoot_;
    bool rootDefined_ = false;
    std::optional<std::string> projectName_;
    std::string query_;
    // Stamps looked up during the current pass: nothing the pass does changes a file, and
    // shared dependencies are asked for again and again.
    StampTable stamps_;
    // The work path open as a folder, so that the stamps of the names in it are looked up
    // without walking the whole path each time (-1: not open, or not a folder).
    int workFolderFd_ = -1;
    std::string workFolderOpen_;
    std::string pathScratch_; // the target or dependency being resolved
    std::string statusLine_;  // a status line being built

    std::string commandFile_;
    std::FILE* stream_ = nullptr;
    platform::ReturnCode fileError_ = 0;
    bool writeFailed_ = false;
    bool pendingCR_ = false;
    bool lineOpen_ = false; // the last output line has no line end yet
    bool atLineStart_ = true;          // the command file's next byte starts a line
    bool shownPartOpen_ = false;       // inside a here-document of lines to show
    bool shownHelperWritten_ = false;  // "anvil_shown" is defined in this command file
    std::string shownMark_;            // the here-documents' end line, new for every make
    std::vector<std::string> unsafePaths_;
    bool parallel_ = false;                     // this make pass builds jobs, not one file
    std::string runFolder_; // the last workpath's folder (empty: none yet), where jobs run
    JobGraph graph_;
    std::vector<std::string> jobDependencies_; // resolved dependencies of the target in hand
    int exitRoutine_ = 0;
    bool makeCompleted_ = false;
    bool sessionEnded_ = false;
    bool exitNonzero_ = false;
    std::atomic<int> lastExit_{0};
    std::atomic<int> captureSelection_{0};

    PluginEntries plugin_;
    const bool reportByWindow_;
    bool reportPending_ = false; // a run ended; the plug-in has not heard of it
    bool reportFailed_ = false;  // and its exit code was not 0
    KedgeShareDescriptor shareDescriptor_{};
};

// Marks the engine busy for one job; a second job while one runs is ignored.
class MakeEngine::BusyScope {
public:
    explicit BusyScope(MakeEngine& engine) : engine_(engine) {
        bool idle = false;
        acquired_ = engine.usable() && engine.busy_.compare_exchange_strong(idle, true);
        if (acquired_) engine_.window_.busyChanged(true);
    }
    ~BusyScope() {
        if (!acquired_) return;
        engine_.busy_ = false;
        engine_.window_.busyChanged(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    explicit operator bool() const { return acquired_; }

private:
    MakeEngine& engine_;
    bool acquired_ = false;
};

} // namespace anvil
