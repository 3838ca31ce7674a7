// The parse runner: the session, the capture thread and the error buffer's writer.
#include "editor/parse/parse_runner.h"

#include "editor/core/editor.h"
#include "editor/core/memory_regions.h"
#include "editor/core/scroll_state.h"
#include "editor/files/file_session.h"
#include "editor/files/parse_command.h"
#include "platform/process.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace quillet {

namespace {

// The capture stops short of the region's last pages, where a commit would warn with a box: the
// capture thread shows none (it could be waiting for the window while the window waits for it).
std::uint64_t captureLimit(const Editor& ed) {
    // When the region is no larger than the reserve, the limit is 0 and append keeps nothing.
    const std::uint64_t size = ed.regions[static_cast<int>(RegionId::ErrorText)].size();
    const std::uint64_t reserve = kWarningMargin + 2 * platform::kPageSize + 2;
    return size > reserve ? size - reserve : 0;
}

} // namespace

// ---- ErrorCapture

void ErrorCapture::begin() {
    // The buffer is reset and its committed pages released, so each run starts from an empty list
    // with fresh counters.
    EditorLock::Guard guard(ed_.lock);
    resetBuffer(ed_, kErrorBuffer);
    decommitAll(ed_.textRegion(kErrorBuffer), ed_.buffers[kErrorBuffer].committed);
    emptyBuffer(ed_, kErrorBuffer);
    written_ = 0;
    lastWasCr_ = false;
    full_ = false;
}

bool ErrorCapture::append(std::string_view bytes) {
    if (full_) return false;
    std::string piece;
    piece.reserve(bytes.size() + bytes.size() / 8);
    // Bare LFs become CR LF before the lock is taken. lastWasCr_ spans calls, so a CR ending one
    // piece and an LF starting the next stay one pair: "a\nb\r\n" becomes "a\r\nb\r\n".
    for (char c : bytes) {
        if (c == kLf && !lastWasCr_) piece += kCr;
        piece += c;
        lastWasCr_ = c == kCr;
    }
    EditorLock::Guard guard(ed_.lock);
    const std::uint64_t limit = captureLimit(ed_);
    if (written_ + piece.size() > limit) {
        full_ = true;
        // The piece is cut to the room left; std::min keeps the subtraction from wrapping when
        // written_ already exceeds the limit.
        piece.resize(static_cast<std::size_t>(limit - std::min(limit, written_)));
    }
    TextBuffer& b = ed_.buffers[kErrorBuffer];
    if (!piece.empty()) {
        // One byte beyond the text is committed for the end-of-file character. If committing
        // fails, the piece is dropped and the capture counts as full.
        if (ensureCommitted(ed_, ed_.textRegion(kErrorBuffer), written_ + piece.size() + 1,
                            b.committed) != platform::rc::NoError) {
            full_ = true;
            piece.clear();
        }
        std::memcpy(b.text + written_, piece.data(), piece.size());
        written_ += piece.size();
        b.lineCount += static_cast<std::uint32_t>(countByte(piece.data(), piece.size(), kLf));
    }
    if (full_) {
        // The list ends with its last whole line (a text without line ends keeps what fits).
        const void* lf = written_ ? ::memrchr(b.text, kLf, written_) : nullptr;
        // Cutting back past the last LF removes no LF, so lineCount stays right. For example,
        // "ab\r\ncd" keeps "ab\r\n".
        if (lf)
            written_ = static_cast<std::uint64_t>(static_cast<const char*>(lf) - b.text) + 1;
        else if (written_ && b.text[written_ - 1] == kCr)
            --written_; // never half a line end
    }
    b.text[written_] = kEofChar;
    // The length includes the end-of-file character, so an empty list has length 1.
    b.length = static_cast<Offset>(written_ + 1);
    if (ed_.current == kErrorBuffer) updateScrollRange(ed_);
    return !full_;
}

bool ErrorCapture::finish() {
    EditorLock::Guard guard(ed_.lock);
    TextBuffer& b = ed_.buffers[kErrorBuffer];
    // With nothing captured, the buffer is neither positioned nor marked as modified, and the
    // caller learns that no output arrived.
    if (b.length <= 1) return false;
    b.cursor = b.topOffset = 0;
    b.column = b.wantedColumn = b.leftColumn = 0;
    b.topLine = b.cursorLine = 1;
    b.selectionStart = b.selectionEnd = b.selectionActive = 0;
    clearBrackets(ed_, kErrorBuffer);
    markModified(ed_, +1, kErrorBuffer);
    return true;
}

// ---- ParseRunner

ParseRunner::ParseRunner(Editor& ed, FileSession& session, ParseEvents& events,
                         std::atomic<bool>& running)
    : ed_(ed), session_(session), events_(events), running_(running) {}

ParseRunner::~ParseRunner() {
    shutDown();
}

bool ParseRunner::start(ParseRequest request) {
    std::lock_guard<std::mutex> lock(threadMutex_);
    // running_ is set under the mutex before the thread exists, so a second start is refused at
    // once, and any start after shutDown() is refused too.
    if (running_.load() || abort_.load()) return false;
    if (thread_.joinable()) thread_.join(); // the last run's thread, already at its end
    stopRequested_ = false;
    running_ = true;
    ++runsStarted_;
    try {
        thread_ = std::thread([this, request = std::move(request)] { run(request); });
    } catch (const std::system_error&) {
        // The thread could not be made: the counter and flag are restored as if no start had
        // happened.
        --runsStarted_;
        running_ = false;
        return false;
    }
    return true;
}

void ParseRunner::stop() {
    // Only a flag: the child's capture loop watches stopRequested_ and ends the session itself.
    if (running_.load()) stopRequested_ = true;
}

void ParseRunner::shutDown() {
    // abort_ first, so no new run can begin between the stop and the join.
    abort_ = true;
    stopRequested_ = true;
    join();
}

void ParseRunner::join() {
    std::lock_guard<std::mutex> lock(threadMutex_);
    if (thread_.joinable()) thread_.join();
}

void ParseRunner::run(ParseRequest request) {
    ParseEnd end;
    platform::SessionRequest session = platform::shellCommand(
        std::move(request.command),
        request.standardError ? platform::Capture::Stderr : platform::Capture::Stdout);
    session.workDir = std::move(request.folder);
    platform::Session child;
    end.startCode = child.start(session);
    // A failed start skips the capture entirely; the error buffer keeps its old text and only
    // startCode reports the failure.
    if (end.startCode == platform::rc::NoError) {
        ErrorCapture capture(ed_);
        capture.begin();
        events_.parseStarted();
        end.result = child.capture(
            [&](std::string_view bytes) {
                if (capture.append(bytes))
                    events_.parseOutput();
                else
                    stopRequested_ = true; // no room for more: the rest would be lost anyway
            },
            &stopRequested_);
        end.output = capture.finish();
        end.full = capture.full();
        // A stop that append requested because the buffer was full is reported as full, not as
        // stopped.
        end.stopped = stopRequested_.load() && !end.full;
    }
    end.aborted = abort_.load();
    {
        EditorLock::Guard guard(ed_.lock);
        // The temporary copy is deleted in every case, including a failed start.
        deleteTemporaryCopy(session_);
    }
    // running_ is cleared before parseEnded, so the handler already sees the runner as idle.
    running_ = false;
    events_.parseEnded(end);
    ++runsEnded_;
}

} // namespace quillet
