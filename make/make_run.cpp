// The command file the make pass writes, and the make run: the shell on it, captured as it speaks.
#include "make_engine.h"

#include "make_paths.h"
#include "stop_text.h"

#include "platform/exit_list.h"
#include "platform/private_file.h"
#include "platform/process.h"

#include <cerrno>
#include <cstring>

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
    // A cd glued to the end of a text's last line would be an argument of that command, and
    // the commands after it would run in the wrong folder.
    if (lineOpen_) emitBytes({}, true);
    emitBytes(line, true);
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
    if (testMode_) {
        window_.results(out);
    } else if (stream_ && !writeFailed_) {
        if (std::fwrite(out.data(), 1, out.size(), stream_) != out.size()) {
            fileError_ = platform::fromErrno(errno);
            writeFailed_ = true;
        }
    }
}

void MakeEngine::flushOutput() {
    if (pendingCR_) {
        pendingCR_ = false;
        if (testMode_)
            window_.results("\r");
        else if (stream_)
            std::fputc('\r', stream_);
    }
    if (stream_ && !writeFailed_ && (std::fflush(stream_) != 0 || std::ferror(stream_))) {
        fileError_ = platform::fromErrno(errno);
        writeFailed_ = true;
    }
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
    int exitCode =
        session.capture([this](std::string_view output) { window_.results(output); }, &abort_);
    lastExit_ = exitCode;
    status(printText("END *****   -> exit(%d)", exitCode & 0xFFFF));
    exitNonzero_ = exitCode != 0;
    window_.alarm(exitNonzero_ ? Alarm::Error : Alarm::Note);
    window_.runEnded();
    sessionEnded_ = true;
}

// The Results text goes to the ShareBuffer for the plug-in's error report.
void MakeEngine::reportToPlugin() {
    if (!plugin_.errors) return;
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
    plugin_.errors(plugin_.window, &shareDescriptor_, exitNonzero_ ? 1 : 0);
}

} // namespace anvil
