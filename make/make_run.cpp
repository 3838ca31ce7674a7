// The command file the make pass writes, and the make run: the shell on it, captured as it speaks.
#include "make_engine.h"

#include "parallel_jobs.h"
#include "make_paths.h"
#include "stop_text.h"

#include "platform/exit_list.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace anvil {

bool MakeEngine::openCommandFile() {
    int fd = -1;
    fileError_ = platform::createPrivateFile(commandFile_, fd);
    if (fileError_ != platform::rc::NoError) return false;
    stream_ = ::fdopen(fd, "w");
    if (!stream_) {
        fileError_ = platform::fromErrno(errno);
        ::close(fd);
        return false;
    }
    return true;
}

void MakeEngine::closeCommandFile() {
    if (!stream_) return;
    std::fclose(stream_);
    stream_ = nullptr;
    // The file stays until the program ends (the user may look at it), then goes.
    if (!exitRoutine_)
        exitRoutine_ =
            platform::addExitRoutine([path = commandFile_] { platform::removePrivateFile(path); });
}

void MakeEngine::startCommandText(bool helperWritten) {
    pendingCR_ = false;
    lineOpen_ = false;
    atLineStart_ = true;
    shownPartOpen_ = false;
    shownHelperWritten_ = helperWritten;
}

void MakeEngine::noteSystemPath(std::string_view path) {
    if (path.empty() || !unsafeInCommand(path)) return;
    for (const std::string& known : unsafePaths_)
        if (known == path) return;
    unsafePaths_.emplace_back(path);
}

// The make language has no quoting form and users write the folder variables inside their own
// command text, so a folder name that the shell would act on even inside double quotes could
// make the command file run what nobody wrote: such a name ends the pass before it gets there.
void MakeEngine::writeOutput(std::string_view text, bool lineEnd) {
    for (const std::string& path : unsafePaths_)
        if (text.find(path) != std::string_view::npos)
            fail("folder name unsafe in a command", path.c_str());
    emitBytes(text, lineEnd);
}

void MakeEngine::writeEngineLine(std::string_view line) {
    // In a parallel make every job starts with the cd line of its own work path.
    if (parallel_) return;
    // A cd glued to the end of a text's last line would be an argument of that command, and
    // the commands after it would run in the wrong folder.
    if (lineOpen_) emitBytes({}, true);
    if (testMode_) {
        window_.results(std::string(line) + '\n');
        return;
    }
    // The engine's lines are never shown: they stand outside the shown parts.
    std::string file;
    closeShownPart(file);
    file.append(line);
    file.push_back('\n');
    writeFile(file);
}

// Lines go to the Results sink in a test make, else to the command file. Every line ends with
// LF: a CR directly before an LF is dropped, even when the two come in separate pieces.
void MakeEngine::emitBytes(std::string_view text, bool lineEnd) {
    std::string out;
    out.reserve(text.size() + 2);
    auto put = [&](char c) {
        if (pendingCR_) {
            pendingCR_ = false;
            if (c != '\n') out.push_back('\r');
        }
        if (c == '\r')
            pendingCR_ = true;
        else
            out.push_back(c);
    };
    for (char c : text)
        put(c);
    if (lineEnd) put('\n');
    if (lineEnd)
        lineOpen_ = false;
    else if (!text.empty())
        lineOpen_ = true;
    if (out.empty()) return;
    if (testMode_)
        window_.results(out);
    else
        writeCommandText(out);
}

// The run shows each line of the command file as the shell comes to it, as "sh -v" would,
// except the engine's cd lines and the lines the user starts with "@". The shell reads the
// command file with its verbose mode off; each stretch of lines to be shown is a here-document
// that a line of the command file reads with the dot command after turning verbose on, and
// turns it off again in the same line, after the stretch has run ("anvil_shown" keeps the
// stretch's exit status). So the engine's own lines are never read with verbose on, and the
// user's lines run in the same shell, in order, with multi-line constructs intact.
void MakeEngine::writeCommandText(std::string_view text) {
    std::string file;
    file.reserve(text.size() + 64);
    std::size_t i = 0;
    while (i < text.size()) {
        if (atLineStart_ && text[i] != '\n') {
            if (text[i] == '@') {
                closeShownPart(file); // runs without its "@", not shown
                ++i;
            } else {
                openShownPart(file);
            }
            atLineStart_ = false;
            continue;
        }
        std::size_t newline = text.find('\n', i);
        std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        file.append(text.substr(i, end - i));
        if (newline != std::string_view::npos) atLineStart_ = true;
        i = end;
    }
    writeFile(file);
}

void MakeEngine::openShownPart(std::string& file) {
    if (shownPartOpen_) return;
    if (!shownHelperWritten_) {
        file += "anvil_shown() { anvil_status=$?; set +v; return $anvil_status; }\n";
        shownHelperWritten_ = true;
    }
    file += "set -v; . /dev/fd/9 9<<'" + shownMark_ + "'; anvil_shown\n";
    shownPartOpen_ = true;
}

void MakeEngine::closeShownPart(std::string& file) {
    if (!shownPartOpen_) return;
    if (!atLineStart_) file.push_back('\n');
    file += shownMark_ + "\n";
    shownPartOpen_ = false;
    atLineStart_ = true;
}

void MakeEngine::writeFile(std::string_view bytes) {
    if (parallel_) {
        if (bytes.empty()) return;
        // Text that no directive of its own wrote keeps its place in text order.
        if (!graph_.open()) {
            graph_.beginSequencePoint({});
            graph_.append(jobHeader());
        }
        graph_.append(bytes);
        return;
    }
    if (!stream_ || writeFailed_ || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
        fileError_ = platform::fromErrno(errno);
        writeFailed_ = true;
    }
}

void MakeEngine::flushOutput() {
    if (pendingCR_) {
        pendingCR_ = false;
        if (testMode_)
            window_.results("\r");
        else
            writeCommandText("\r");
    }
    if (!testMode_) {
        std::string file;
        closeShownPart(file);
        writeFile(file);
    }
    if (stream_ && !writeFailed_ && (std::fflush(stream_) != 0 || std::ferror(stream_))) {
        fileError_ = platform::fromErrno(errno);
        writeFailed_ = true;
    }
}

// ---- the parallel make

// A filepath changes only how names are resolved: jobs run where the last workpath went, or
// (before any) where the program runs, as the lines of one command file do.
std::string MakeEngine::jobHeader() const {
    std::string header = "anvil_shown() { anvil_status=$?; set +v; return $anvil_status; }\n";
    if (!runFolder_.empty()) header += "cd " + platform::shellQuote(runFolder_) + " || exit 1\n";
    return header;
}

// Each job is a command file of its own: the shown parts' helper, its cd line, its text.
void MakeEngine::beginJob(std::string_view label, bool target) {
    if (!parallel_) return;
    endJob();
    if (target)
        graph_.beginTarget(std::string(label), jobDependencies_);
    else
        graph_.beginSequencePoint(std::string(label));
    jobDependencies_.clear();
    startCommandText(true); // the header defines the helper
    graph_.append(jobHeader());
}

// A job's text ends with its last line: no text of another job may continue it.
void MakeEngine::endJob() {
    if (!parallel_ || !graph_.open()) return;
    if (lineOpen_ || pendingCR_) emitBytes({}, true);
    std::string file;
    closeShownPart(file);
    writeFile(file);
    graph_.end();
}

void MakeEngine::pathChanged() {
    if (!parallel_) return;
    endJob();
    graph_.sequencePoint();
}

void MakeEngine::runJobSet() {
    status("Starting Make Session...\n");
    JobRunRequest request;
    request.slots = options_.jobs;
    request.capture = captureSelection_ == 1   ? platform::Capture::Stdout
                      : captureSelection_ == 2 ? platform::Capture::Stderr
                                               : platform::Capture::Both;
    std::string_view prefix = commandFile_;
    if (prefix.size() > 3 && prefix.substr(prefix.size() - 3) == ".sh")
        prefix.remove_suffix(3);
    request.folderPrefix = std::string(prefix) + "-jobs-";
    request.stop = &abort_;
    // The targets of the jobs running now, in the order they started: the window shows them
    // as they change. A job's start or end is always reported (ended or failed), so the last
    // list the window gets is empty.
    std::vector<const Job*> running;
    auto showRunning = [this, &running] {
        std::vector<std::string> targets;
        targets.reserve(running.size());
        for (const Job* job : running)
            targets.push_back(job->label);
        window_.running(targets);
    };
    auto stoppedRunning = [&](const Job& job) {
        auto at = std::find(running.begin(), running.end(), &job);
        if (at == running.end()) return;
        running.erase(at);
        showRunning();
    };
    JobRunEvents events;
    events.started = [&](const Job& job) {
        if (job.label.empty()) return;
        status("Running     -> " + job.label + "\n");
        running.push_back(&job);
        showRunning();
    };
    events.ended = [&](const Job& job, std::string_view output, int) {
        if (!output.empty()) window_.results(output);
        stoppedRunning(job);
    };
    events.failedToStart = [&](const Job& job, platform::ReturnCode code) {
        stoppedRunning(job);
        window_.messageBox(platform::returnCodeText(code), "@ Start Session", mb::Ok | mb::Error);
    };
    window_.runStarted();
    exitNonzero_ = false;
    JobRunResult result = runJobs(graph_.jobs(), request, events);
    graph_.clear();
    if (result.folderError != platform::rc::NoError) {
        window_.messageBox(platform::returnCodeText(result.folderError), "@ Start Session",
                           mb::Ok | mb::Error);
        window_.runEnded();
        return;
    }
    endRun(result.status);
}

void MakeEngine::endRun(int exitCode) {
    lastExit_ = exitCode;
    status(printText("END *****   -> exit(%d)", exitCode & 0xFFFF));
    exitNonzero_ = exitCode != 0;
    window_.alarm(exitNonzero_ ? Alarm::Error : Alarm::Note);
    window_.runEnded();
    sessionEnded_ = true;
}

void MakeEngine::runSession() {
    status("Starting Make Session...\n");
    platform::SessionRequest request;
    request.argv = {"/bin/sh", commandFile_};
    request.capture = captureSelection_ == 1   ? platform::Capture::Stdout
                   : captureSelection_ == 2 ? platform::Capture::Stderr
                                            : platform::Capture::Both;
    platform::Session session;
    platform::ReturnCode code = session.start(request);
    if (code != platform::rc::NoError) {
        window_.messageBox(platform::returnCodeText(code), "@ Start Session", mb::Ok | mb::Error);
        return;
    }
    window_.runStarted();
    exitNonzero_ = false;
    // The abort flag doubles as the stop request: Esc ends the run's whole process group.
    endRun(session.capture([this](std::string_view output) { window_.results(output); },
                           &abort_));
}

// The Results text goes to the ShareBuffer for the plug-in's error report.
void MakeEngine::reportToPlugin() {
    if (!std::exchange(reportPending_, false) || !plugin_.errors) return;
    std::string text = window_.resultsText();
    if (text.size() + 2 > share_.reserved() || !share_.ensure(text.size() + 2)) return;
    std::memcpy(share_.base(), text.data(), text.size());
    share_.base()[text.size()] = '\0';
    share_.setUsed(text.size() + 1);
    shareDescriptor_ = {};
    shareDescriptor_.text = share_.base();
    shareDescriptor_.committed = static_cast<std::uint32_t>(share_.committed());
    shareDescriptor_.length = static_cast<std::uint32_t>(text.size());
    shareDescriptor_.scanOffset = 0;
    callPluginErrors(&shareDescriptor_, reportFailed_ ? 1 : 0);
}

} // namespace anvil
