// Saving text buffers: the text through a safe replacement or a fresh file, then the attributes.
#include "editor/files/save_file.h"

#include "editor/core/editor.h"
#include "editor/files/borrowed_file.h"
#include "editor/files/editor_eas.h"
#include "editor/files/file_handles.h"
#include "editor/files/file_session.h"
#include "editor/files/line_ends.h"
#include "platform/files.h"
#include "platform/safe_write.h"

#include <sys/stat.h>

namespace quillet {

namespace {

using platform::ReturnCode;
namespace rc = platform::rc;

// Writes the buffer's text in the file's line-end form, with or without the EOF character.
class TextWriter {
public:
    TextWriter(Editor& ed, const FileSession& session, int index)
        : ed_(ed), faults_(session.faults), index_(index) {}

    ReturnCode operator()(platform::File& out) {
        platform::ReturnCode fault = faults_.textWrite;
        auto sink = [&out, fault](const char* p, std::size_t k) -> ReturnCode {
            ReturnCode code = out.write(p, k);
            return code != rc::NoError ? code : fault;
        };
        return writeBufferText(ed_, index_, sink, &written);
    }

    std::uint64_t written = 0;

private:
    Editor& ed_;
    SaveFaults faults_;
    int index_;
};

// The open files of one save: the one checked or created before writing, and the new file a
// replacement hands back.
struct SaveFiles {
    platform::File owned;    // opened or created by this save
    int borrowed = kNoFile;  // the buffer's own handle on the same file
    platform::File reopened; // the new file after a replacement, share lock taken
    bool renamed = false;    // a new file took the name: `owned` and `borrowed` hold the old one

    // The descriptor that now refers to the written file, or kNoFile (then the path does).
    int current() const {
        if (reopened.isOpen()) return reopened.fd();
        if (renamed) return kNoFile;
        return owned.isOpen() ? owned.fd() : borrowed;
    }
    // Hands the written file over for keeping; what is not kept closes with this object.
    int keep() {
        if (reopened.isOpen()) return reopened.release();
        if (renamed) return kNoFile;
        return owned.isOpen() ? owned.release() : borrowed;
    }
};

ReturnCode createAndWrite(const SaveTarget& target, TextWriter& writer, SaveFiles& files,
                          SaveOutcome& outcome) {
    ReturnCode code =
        files.owned.open(target.path, platform::createNew(platform::Share::DenyWrite));
    if (code != rc::NoError) return code;
    code = writer(files.owned);
    if (code == rc::NoError) code = files.owned.flush();
    if (code != rc::NoError) {
        files.owned.close();
        platform::deleteFile(target.path);
        return code;
    }
    platform::identifyFile(target.path, files.owned.fd(), outcome.identity);
    return rc::NoError;
}

// The loaded file the target must still be, if the save knows it.
const platform::FileIdentity* knownFile(const SaveTarget& target) {
    return target.loaded && target.loaded->known() ? target.loaded : nullptr;
}

bool isFile(int fd, const platform::FileIdentity& identity) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && std::uint64_t(st.st_dev) == identity.device &&
           std::uint64_t(st.st_ino) == identity.inode;
}

// Holding the file deny-write first respects another program's hold on it. The buffer's own
// handle holds it so unless the file was opened read-only (denying nothing). A known file is
// opened at its own place without following a link; when it is to be replaced by whatever stands
// there (`overwrite`) there is nothing of it to hold.
ReturnCode holdTarget(const FileState& f, const SaveTarget& target, bool overwrite,
                      SaveFiles& files) {
    const platform::FileIdentity* known = knownFile(target);
    if (overwrite) return rc::NoError;
    if (f.fileHandle != kNoFile && !(f.attributes & kAttributeReadOnly) &&
        (known ? isFile(f.fileHandle, *known) : isSameFile(f.fileHandle, target.path))) {
        files.borrowed = f.fileHandle;
        return rc::NoError;
    }
    platform::OpenMode mode = platform::openForUpdate();
    mode.followLinks = !known;
    ReturnCode code = files.owned.open(known ? known->real : target.path, mode);
    if (code == rc::NoError && known && !isFile(files.owned.fd(), *known)) code = rc::AccessDenied;
    return code;
}

ReturnCode replaceAndWrite(Editor& ed, int index, const SaveTarget& target, bool keepOpen,
                           bool overwrite, TextWriter& writer, SaveFiles& files,
                           SaveOutcome& outcome) {
    if (ReturnCode code = holdTarget(ed.files[index], target, overwrite, files);
        code != rc::NoError)
        return code;
    platform::ReplaceOptions options;
    options.keepShare = keepOpen ? platform::Share::DenyWrite : platform::Share::DenyNone;
    options.expected = knownFile(target);
    options.overwriteReplaced = overwrite;
    platform::ReplaceReport report;
    ReturnCode code = platform::replaceFile(
        target.path, [&writer](platform::File& out) { return writer(out); }, options,
        &files.reopened, &report);
    files.renamed = code == rc::NoError && !report.inPlace;
    if (code == rc::NoError) outcome.identity = report.written;
    return code;
}

// The name no longer names the loaded file: true when the user wants the text written at the
// loaded file's place all the same. Where nobody can answer, the save is refused, saying why.
bool confirmReplaced(Editor& ed, const std::string& path, SaveOutcome& outcome) {
    EditorUi& ui = ed.window();
    if (ui.asksUser() &&
        ui.messageBox(kReplacedQuestion, path, Buttons::YesNo, Icon::Warning) == mb::IdYes)
        return true;
    if (!ui.asksUser()) ui.messageBox(kReplacedRefusal, path, Buttons::Ok, Icon::Error);
    outcome.refusalShown = true;
    return false;
}

// The attributes after the text: the template's for a new file, the file's own updated
// otherwise. Returns whether the jump marks are now stored (a file system without user
// attributes keeps none, and that is no error).
bool writeAttributes(Editor& ed, const FileSession& session, const SaveTarget& target, int fd) {
    EaPlace place{fd, target.path};
    std::string list;
    bool built =
        target.isNew ? buildTemplateEAs(ed, session, list) : buildUpdatedEAs(ed, place, list);
    if (!built) return false;
    ReturnCode code = writeAttributeList(session, place, list);
    if (code == rc::NoError || code == rc::NeedEas) return true;
    ed.window().showSystemError(target.path, code);
    return false;
}

} // namespace

ReturnCode writeBufferText(const Editor& ed, int index, const ByteSink& sink,
                           std::uint64_t* written) {
    const TextBuffer& b = ed.buffers[index];
    if (b.length < 1) return rc::BadLength;
    auto n = static_cast<Offset>(ed.setting(setting::kSaveEofCharacter) ? b.length : b.length - 1);
    // The two sides of the gap are written as they lie, never joined. A line end the gap
    // splits is written as one piece of its own, so each piece holds whole pairs.
    BufferText::Parts parts = b.text.parts(0, n);
    std::string_view pieces[3] = {
        {parts.first, parts.firstSize}, {}, {parts.second, parts.secondSize}};
    if (!pieces[0].empty() && pieces[0].back() == kCr && !pieces[2].empty() &&
        pieces[2][0] == kLf) {
        pieces[0].remove_suffix(1);
        pieces[1] = "\r\n";
        pieces[2].remove_prefix(1);
    }
    std::uint64_t total = 0;
    for (std::string_view piece : pieces) {
        if (piece.empty()) continue;
        std::uint64_t done = 0;
        ReturnCode code =
            writeInForm(piece.data(), piece.size(), ed.files[index].lineEnds, sink, &done);
        total += done;
        if (code != rc::NoError) {
            if (written) *written = total;
            return code;
        }
    }
    if (written) *written = total;
    return rc::NoError;
}

ReturnCode writeBuffer(Editor& ed, FileSession& session, int index, const SaveTarget& target,
                       SaveOutcome& outcome) {
    EditorLock::Guard guard(ed.lock);
    outcome = SaveOutcome{};
    if (ed.buffers[index].length < 1) return rc::BadLength;
    const bool keepOpen = index == kEditBuffer && ed.setting(setting::kShareLocking);
    TextWriter writer(ed, session, index);
    SaveFiles files;
    bool isNew = target.isNew;
    bool overwrite = false;
    if (!isNew && knownFile(target) &&
        platform::checkName(target.path, *target.loaded) == platform::NameCheck::Replaced) {
        if (!confirmReplaced(ed, target.path, outcome)) return rc::AccessDenied;
        overwrite = true;
    }
    ReturnCode code = rc::NoError;
    if (!isNew) {
        code = replaceAndWrite(ed, index, target, keepOpen, overwrite, writer, files, outcome);
        // A file removed behind the editor's back is written afresh rather than lost.
        if (code == rc::FileNotFound) isNew = true;
    }
    if (isNew) code = createAndWrite(target, writer, files, outcome);
    if (code != rc::NoError) return code;

    outcome.bytesWritten = writer.written;
    // The jump marks belong to the edit buffer: another buffer's file never gets them.
    if (index == kEditBuffer && (isNew || target.writeEAs)) {
        SaveTarget written = target;
        written.isNew = isNew;
        outcome.marksStored = writeAttributes(ed, session, written, files.current());
    }
    outcome.handle = keepOpen ? files.keep() : kNoFile;
    return rc::NoError;
}

void takeSavedState(Editor& ed, int index, const SaveOutcome& outcome) {
    FileState& f = ed.files[index];
    f.fileSize = outcome.bytesWritten;
    f.modificationCount = 0;
    f.isNew = false;
    if (f.fileHandle != outcome.handle) closeFileHandle(f);
    f.fileHandle = outcome.handle;
    f.identity = outcome.identity;
    if (index == kEditBuffer) {
        if (outcome.marksStored) ed.jumpMarks.changed = false;
        ed.eventCounter = 0;
    }
    ed.window().refreshTitle();
}

ReturnCode saveFile(Editor& ed, FileSession& session, const std::string& path, int index,
                    bool* reported) {
    EditorLock::Guard guard(ed.lock);
    if (reported) *reported = false;
    const FileState& f = ed.files[index];
    if (!f.isNew && (f.attributes & kAttributeReadOnly)) return rc::AccessDenied;
    SaveOutcome outcome;
    SaveTarget target{path, f.isNew, f.writeEAs, path == f.name ? &f.identity : nullptr};
    ReturnCode code = writeBuffer(ed, session, index, target, outcome);
    if (code == rc::NoError) takeSavedState(ed, index, outcome);
    if (reported) *reported = outcome.refusalShown;
    return code;
}

ReturnCode writeAttributeList(const FileSession& session, const EaPlace& place,
                              std::string_view fea2List) {
    return session.faults.eaWrite ? session.faults.eaWrite : writeEAs(place, fea2List);
}

ReturnCode openOwnFile(const FileState& f, platform::File& held) {
    if (!f.identity.known()) return held.open(f.name, platform::openForUpdate());
    platform::OpenMode mode = platform::openForUpdate();
    mode.followLinks = false;
    ReturnCode code = held.open(f.identity.real, mode);
    if (code == rc::NoError && !isFile(held.fd(), f.identity)) {
        held.close();
        code = rc::AccessDenied;
    }
    return code;
}

bool storeJumpMarks(Editor& ed, FileSession& session) {
    EditorLock::Guard guard(ed.lock);
    const FileState& f = ed.files[kEditBuffer];
    platform::File held;
    int fd = f.fileHandle;
    if (fd == kNoFile) {
        ReturnCode code = openOwnFile(f, held);
        if (code != rc::NoError) {
            ed.window().showSystemError(f.name, code);
            return false;
        }
        fd = held.fd();
    }
    EaPlace place{fd, f.name};
    std::string list;
    if (!buildUpdatedEAs(ed, place, list)) return false;
    ReturnCode code = writeAttributeList(session, place, list);
    if (code != rc::NoError && code != rc::NeedEas) {
        ed.window().showSystemError(f.name, code);
        return false;
    }
    ed.jumpMarks.changed = false;
    return true;
}

} // namespace quillet
