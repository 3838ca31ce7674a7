// Loading files into the text buffers: open with the sharing rules, read whole, normalise, and
// take the editor's attributes; emptying a buffer.
#include "editor/files/load_file.h"

#include "editor/core/editor.h"
#include "editor/core/memory_regions.h"
#include "editor/core/undo_recorder.h"
#include "editor/files/editor_eas.h"
#include "editor/files/file_handles.h"
#include "editor/files/file_session.h"
#include "editor/files/line_ends.h"
#include "editor/files/page_prefault.h"
#include "platform/aside_copy.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <memory>

#include <sys/mman.h>

namespace quillet {

namespace {

using platform::ReturnCode;
namespace rc = platform::rc;

struct LoadState {
    std::string path;
    bool shown = false; // the failure was reported to the user
};

ReturnCode report(Editor& ed, LoadState& load, ReturnCode code) {
    ed.window().showSystemError(load.path, code);
    load.shown = true;
    return code;
}

bool isReadOnlyFile(const std::string& path) {
    platform::FileInfo info;
    if (platform::queryPathInfo(path, info) != rc::NoError) return false;
    return (info.attributes & platform::attr::ReadOnly) &&
           !(info.attributes & (platform::attr::Directory | platform::attr::System));
}

// Opens the file as the sharing rules ask: deny-write and read-write when it is to be kept
// open, else read-only denying nothing. A file another holds deny-write is offered read-only.
ReturnCode openForLoad(Editor& ed, FileState& f, bool keepOpen, LoadState& load,
                       platform::File& file, bool& readOnly) {
    readOnly = false;
    const platform::OpenMode mode =
        keepOpen ? platform::openForUpdate() : platform::openForReading();
    ReturnCode code = file.open(load.path, mode);
    if (code == rc::SharingViolation && f.fileHandle != kNoFile &&
        isSameFile(f.fileHandle, load.path)) {
        // Reloading the file this buffer holds: its own lock is in the way.
        closeFileHandle(f);
        code = file.open(load.path, mode);
    }
    if (code == rc::AccessDenied && keepOpen && isReadOnlyFile(load.path)) {
        // A file the user may not write can still be read; it cannot be saved over.
        code = file.open(load.path, platform::openForReading());
        if (code != rc::NoError) return report(ed, load, code);
        readOnly = true;
        return rc::NoError;
    }
    if (code == rc::SharingViolation) {
        int answer = ed.window().messageBox("File Sharing Violation - open as read-only?",
                                            load.path, Buttons::OkCancel, Icon::Warning);
        if (answer != mb::IdOk) return code;
        code = file.open(load.path, platform::openForReading());
        if (code != rc::NoError) return report(ed, load, code);
        readOnly = true;
        return rc::NoError;
    }
    if (code != rc::NoError) return report(ed, load, code);
    return rc::NoError;
}

// A write in place of this file never ended (the program was killed, the machine went down), and
// its previous contents were kept aside: the user is offered them back before the file is read.
// Yes puts them back, No loads the file as it is and lets the copies go, Cancel loads nothing and
// keeps them. Where nobody can answer, the load is refused, saying where the copy is.
ReturnCode offerAsideCopies(Editor& ed, LoadState& load, const platform::FileIdentity& identity) {
    const std::vector<platform::AsideCopy> copies = platform::findAsideCopies(identity);
    if (copies.empty()) return rc::NoError;
    // The oldest copy holds the text from before the first write that did not end.
    const platform::AsideCopy& copy = copies.front();
    EditorUi& ui = ed.window();
    const std::string text = load.path + " (kept in " + copy.data + ")";
    load.shown = true;
    if (!ui.asksUser()) {
        ui.messageBox(kAsideRefusal, text, Buttons::Ok, Icon::Error);
        return rc::AccessDenied;
    }
    const int answer = ui.messageBox(kAsideQuestion, text, Buttons::YesNoCancel, Icon::Warning);
    if (answer == mb::IdYes) {
        if (ReturnCode code = platform::restoreAsideCopy(copy); code != rc::NoError)
            return report(ed, load, code);
    } else if (answer != mb::IdNo) {
        return rc::Interrupt;
    }
    for (const platform::AsideCopy& other : copies)
        if (answer == mb::IdNo || &other != &copy) platform::discardAsideCopy(other);
    load.shown = false;
    return rc::NoError;
}

// Blocks of the file pass through a small buffer that stays in the processor's cache; each is
// converted straight into the text, so the text is written once and never moved afterwards.
constexpr std::size_t kReadBlock = 256 * 1024;
constexpr std::uint64_t kGrowthStep = 8 << 20;
constexpr std::uint64_t kLargeText = 4 << 20;

// Makes room for converting `n` more bytes after `used`. The generous bound (every byte a line
// end) is used unless it would come near the region's end; then the line ends are counted. A
// large text grows in steps of several megabytes so that large pages can back it (pages never
// touched cost nothing, and the unused end is given back after the load).
ReturnCode roomToConvert(Editor& ed, int index, bool large, std::uint64_t used, const char* in,
                         std::size_t n) {
    TextBuffer& b = ed.buffers[index];
    const std::uint64_t limit = ed.textRegion(index).size() - 2 * kWarningMargin;
    std::uint64_t need = used + LineEndConverter::roomFor(n);
    if (need + 1 < b.committed) return rc::NoError;
    if (need >= limit)
        need = used + n + countByte(in, n, kLf) + countByte(in, n, kCr) + 32;
    else if (large)
        need = std::min(std::max(need, std::uint64_t(b.committed) + kGrowthStep), limit);
    return ensureCommitted(ed, ed.textRegion(index), need, b.committed);
}

// Large texts are backed by large pages where the system allows it: filling hundreds of
// megabytes a small page at a time costs more than reading them.
void preferLargePages(platform::Region& region, std::uint64_t size) {
    if (size >= kLargeText) ::madvise(region.base(), region.size(), MADV_HUGEPAGE);
}

// Reads the whole file into the buffer's region, converting its line ends on the way, and ends
// it with the EOF character. The buffer has been reset.
ReturnCode readText(Editor& ed, int index, platform::File& file, std::uint64_t size,
                    LoadState& load) {
    TextBuffer& b = ed.buffers[index];
    FileState& f = ed.files[index];
    platform::Region& region = ed.textRegion(index);
    decommitAll(region, b.committed);
    preferLargePages(region, size);
    ReturnCode code = commitFor(ed, region, size + 1, b.committed);
    if (code != rc::NoError) {
        load.shown = true; // the memory message has been shown
        return code;
    }
    if (size >= b.committed) return report(ed, load, rc::BadLength);
    PagePrefault prefault(b.text, size);

    std::unique_ptr<char[]> block(new char[kReadBlock]);
    LineEndConverter converter;
    std::uint64_t read = 0, used = 0;
    char last = 0;
    while (read < size) {
        std::size_t got = 0;
        code = file.read(block.get(), std::min<std::uint64_t>(kReadBlock, size - read), &got);
        if (code != rc::NoError) return report(ed, load, code);
        if (got == 0) break; // the file became shorter since its size was taken
        code = roomToConvert(ed, index, size >= kLargeText, used, block.get(), got);
        if (code != rc::NoError) {
            load.shown = true;
            return code;
        }
        prefault.ahead(used + LineEndConverter::roomFor(got), b.committed);
        used += converter.convert(block.get(), got, b.text + used);
        read += got;
        last = block[got - 1];
    }
    code = ensureCommitted(ed, region, used + LineEndConverter::roomFor(0), b.committed);
    if (code != rc::NoError) {
        load.shown = true;
        return code;
    }
    used += converter.finish(b.text + used);
    if (read == 0 || last != kEofChar) b.text[used++] = kEofChar;
    trimCommitted(region, used, b.committed);

    f.fileSize = read;
    b.length = static_cast<Offset>(used);
    b.lineCount = static_cast<std::uint32_t>(converter.lineEnds());
    f.lineEnds = converter.form();
    // Converting line ends adds only ASCII, so the converted text is as valid as the file.
    f.encoding = converter.asciiOnly() ? TextEncoding::Utf8
                                       : detectEncoding(std::string_view(b.text, used - 1));
    return rc::NoError;
}

} // namespace

ReturnCode loadFile(Editor& ed, FileSession& session, const std::string& name, int index,
                    bool* reported) {
    EditorLock::Guard guard(ed.lock);
    LoadState load{resolveName(session, name)};
    auto finish = [&](ReturnCode code) {
        if (reported) *reported = code != rc::NoError && load.shown;
        return code;
    };
    FileState& f = ed.files[index];
    const bool keepOpen = index == kEditBuffer && ed.setting(setting::kShareLocking);

    platform::File file;
    bool readOnly = false;
    ReturnCode code = openForLoad(ed, f, keepOpen, load, file, readOnly);
    if (code != rc::NoError) return finish(code);
    platform::FileIdentity identity;
    platform::identifyFile(load.path, file.fd(), identity); // unknown: nothing is checked later
    code = offerAsideCopies(ed, load, identity);
    if (code != rc::NoError) return finish(code);
    platform::FileInfo info;
    code = file.queryInfo(info);
    if (code != rc::NoError) {
        f.fileSize = 0;
        return finish(report(ed, load, code));
    }

    // From here on the buffer's old text is dropped: a failure leaves it empty and unnamed.
    const std::string previousName = f.name;
    closeFileHandle(f);
    resetBuffer(ed, index);
    f.fileSize = info.size;
    code = readText(ed, index, file, info.size, load);
    if (code != rc::NoError) {
        clearBuffer(ed, index);
        return finish(code);
    }

    clearBrackets(ed, index);
    if (index == ed.current) refreshVerticalScroll(ed);
    f.modificationCount = 0;
    f.isNamed = true;
    f.isNew = false;
    f.writeEAs = false;
    f.attributes = readOnly ? kAttributeReadOnly : 0;
    f.name = load.path;
    f.identity = identity;
    if (index == kEditBuffer) {
        rememberPreviousName(session, previousName);
        session.workingDirectory = platform::folderOf(load.path);
        std::vector<platform::EaEntry> list;
        f.writeEAs = readEditorEAs(ed, EaPlace{file.fd(), load.path}, &list);
        takeJumpMarks(list, ed.jumpMarks);
        undoRecorder(ed).resetUndo();
        ed.eventCounter = 0;
    }
    ed.window().refreshTitle();
    if (keepOpen) f.fileHandle = file.release();
    return finish(rc::NoError);
}

bool openFile(Editor& ed, FileSession& session, const std::string& path, int index) {
    return loadFile(ed, session, path, index) == rc::NoError;
}

void clearBuffer(Editor& ed, int index) {
    EditorLock::Guard guard(ed.lock);
    FileState& f = ed.files[index];
    closeFileHandle(f);
    TextBuffer& b = ed.buffers[index];
    decommitAll(ed.textRegion(index), b.committed);
    resetBuffer(ed, index);
    if (index == kEditBuffer) undoRecorder(ed).resetUndo();
    ReturnCode code = emptyBuffer(ed, index);
    if (code != rc::NoError) fatalCommitFailure(ed, code);
    f.name.clear();
    f.identity = {};
    f.writeEAs = true;
    f.isNamed = false;
    f.modificationCount = 0;
    f.isNew = true;
    f.attributes = 0;
    f.lineEnds = LineEndForm::Lf;
    f.encoding = TextEncoding::Utf8;
    ed.window().refreshTitle();
}

} // namespace quillet
