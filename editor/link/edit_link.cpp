// The edit link's commands, queries and notifications on the editor's side.
#include "editor/link/edit_link.h"

#include "editor/core/editor.h"
#include "editor/files/file_commands.h"
#include "editor/files/file_operation.h"
#include "editor/files/file_session.h"
#include "editor/files/load_file.h"
#include "editor/settings/settings_profile.h"
#include "editor/settings/settings_script_path.h"
#include "platform/edit_link_protocol.h"
#include "platform/file_info.h"
#include "platform/shared_block.h"

#include <unistd.h>

namespace quillet {

namespace el = edit_link;
using platform::ReturnCode;
namespace rc = platform::rc;

namespace {

// True only when the path's information can be read and it is not a folder; a path that cannot be
// queried counts as absent, so loadFile then opens nothing.
bool existingFile(const std::string& path) {
    platform::FileInfo info;
    return platform::queryPathInfo(path, info) == rc::NoError &&
           (info.attributes & platform::attr::Directory) == 0;
}

// Marks a command as running for its whole length, also when it returns early.
class Handling {
public:
    // Sets the flag on construction and clears it on destruction, so handling_ goes back to false
    // on every return path of command(). It clears the flag rather than restoring an earlier
    // value, which works because command() never starts a second Handling while one is live.
    explicit Handling(bool& flag) : flag_(flag) { flag_ = true; }
    ~Handling() { flag_ = false; }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

private:
    bool& flag_;
};

} // namespace

EditLink::EditLink(Editor& ed, FileSession& session, const SettingsStore& settings,
                   EditLinkWindow& window)
    : ed_(ed), session_(session), settings_(settings), window_(window) {}

ReturnCode EditLink::listen(unsigned windowNumber) {
    return listener_.listen(windowNumber);
}

// Each waiting message goes through handleMessage; the listener's second argument is ignored.
int EditLink::dispatch() {
    return listener_.dispatch(
        [this](const platform::WindowMessage& message, bool) { return handleMessage(message); });
}

// partner_ and linked_ are set before the send because command() answers 0 to everything while
// unlinked. Passing the listener lets the partner's commands be dispatched during the wait.
ReturnCode EditLink::linkTo(platform::WindowHandle partner, int timeoutMs) {
    // The partner may send its first commands while it handles the request (a go-to for the
    // message it shows): they are taken as the linked partner's while the answer is awaited.
    partner_ = partner;
    linked_ = true;
    partnerClosed_ = false;
    std::uint32_t answer = 1;
    ReturnCode code = platform::sendMessage(
        partner, {el::kCommandMessage, el::kLinked, clientHandle()}, answer, timeoutMs, &listener_,
        [this](const platform::WindowMessage& m, bool) { return handleMessage(m); });
    // A successful send with a non-zero answer still fails the link; that answer becomes the
    // returned code.
    if (code == rc::NoError && answer != 0) code = answer;
    // On any failure the link is undone, so notify() posts nothing afterwards.
    if (code != rc::NoError) {
        linked_ = false;
        partner_ = 0;
    }
    return code;
}

void EditLink::notify(std::uint32_t code, std::uint32_t parameter) {
    // Posted, not sent: the editor never waits for the partner here, and nothing goes out while
    // unlinked.
    if (linked_) platform::postMessage(partner_, {el::kCommandMessage, code, parameter});
}

void EditLink::scriptEnded() {
    notify(el::kScriptEnded, clientHandle());
}

void EditLink::editorClosing() {
    // When the close came from the partner's own kCloseEditor command, it is not told again.
    if (!partnerClosed_) notify(el::kClosing, 0);
}

std::uint32_t EditLink::handleMessage(const platform::WindowMessage& message) {
    switch (message.msg) {
    case el::kCommandMessage:
        return command(message.mp1, message.mp2);
    case el::kQueryMessage:
        return query(message.mp1, message.mp2);
    case el::kAcknowledgeMessage:
        window_.requestRepaint();
        return 0;
    default:
        return 0;
    }
}

// Returns nullopt when the exchange cannot be opened or holds no terminated text within
// kExchangeSize bytes.
std::optional<std::string> EditLink::takeName(std::uint32_t exchange) const {
    platform::SharedMemory object;
    if (platform::openGettable(exchange, el::kExchangeSize, object) != rc::NoError)
        return std::nullopt;
    std::optional<std::string_view> name = platform::terminatedText(object.data(), object.size());
    if (!name) return std::nullopt;
    return std::string(*name); // copied before the object is unmapped ("freed")
}

std::uint32_t EditLink::command(std::uint32_t mp1, std::uint32_t mp2) {
    if (!linked_) return 0;
    // The low 16 bits of mp1 are the command; for file operations and go-to, the high 16 bits
    // carry the operation or the position form.
    const std::uint32_t code = mp1 & 0xFFFF;
    if (code == el::kCloseEditor) {
        // A close is carried out only when the low half of mp2 repeats the code. For example, mp1
        // = mp2 = kCloseEditor closes the editor, while mp2 = 0 is ignored and answered with 0.
        if ((mp2 & 0xFFFF) != el::kCloseEditor) return 0;
        partnerClosed_ = true;
        window_.postClose();
        return el::kClosedAnswer;
    }
    if (code != el::kLoadFile && code != el::kFileOperation && code != el::kGotoPosition &&
        code != el::kRunScript)
        return 0;
    // A command that arrives while another one waits for the user is refused rather than run
    // in the middle of it.
    if (handling_) {
        // A refused load still sends kNotLoaded, because the partner waits for a load notification
        // rather than for this answer.
        if (code == el::kLoadFile) notify(el::kNotLoaded, clientHandle());
        return rc::Busy;
    }
    Handling running(handling_);
    switch (code) {
    case el::kLoadFile:
        return loadFile(mp2);
    case el::kFileOperation:
        return fileOperation(mp1 >> 16, mp2);
    case el::kGotoPosition:
        return gotoPosition(mp1 >> 16, mp2);
    default:
        return runScript(mp2);
    }
}

// Every outcome reaches the partner as kLoaded or kNotLoaded; the answer itself is 0 except for an
// unreadable name.
std::uint32_t EditLink::loadFile(std::uint32_t exchange) {
    std::optional<std::string> name = takeName(exchange);
    if (!name) {
        notify(el::kNotLoaded, clientHandle());
        return rc::InvalidParameter;
    }
    // The lock is held across the close question and the load, so queries wait until both are
    // over.
    EditorLock::Guard guard(ed_.lock);
    if (!queryClose(ed_, session_)) {
        notify(el::kNotLoaded, clientHandle());
        return 0;
    }
    const std::string path = resolveName(session_, *name);
    // When the resolved path is not an existing file, nothing is opened and loadedFromLink is not
    // called, yet kLoaded is still sent.
    if (existingFile(path)) {
        if (!openFile(ed_, session_, path, kEditBuffer)) {
            notify(el::kNotLoaded, clientHandle());
            return 0;
        }
        window_.loadedFromLink();
    }
    notify(el::kLoaded, clientHandle());
    return 0;
}

std::uint32_t EditLink::fileOperation(std::uint32_t operation, std::uint32_t exchange) {
    // The name is taken before locking. The save-as kinds require it; kSave and kClaim pass an
    // empty string when there is none.
    std::optional<std::string> name = takeName(exchange);
    EditorLock::Guard guard(ed_.lock);
    switch (operation) {
    case file_op::kSaveAs:
    case file_op::kSaveAsNew:
        if (!name) return rc::InvalidParameter;
        [[fallthrough]];
    case file_op::kSave:
    case file_op::kClaim:
        return quillet::fileOperation(ed_, session_, name.value_or(""), operation);
    default: {
        // Any other code saves a changed file, and says why when there was nothing to do.
        const FileState& f = ed_.file();
        // For example, an unknown operation on a named but unchanged file answers AccessDenied and
        // writes nothing.
        if (!f.isNamed) return rc::FileNotFound;
        if (f.modificationCount == 0) return rc::AccessDenied;
        return quillet::fileOperation(ed_, session_, name.value_or(""), file_op::kSave);
    }
    }
}

std::uint32_t EditLink::gotoPosition(std::uint32_t form, std::uint32_t parameter) {
    window_.requestRepaint();
    std::uint32_t line = parameter & 0xFFFF, column = parameter >> 16;
    if (form == el::kPositionInExchange) {
        platform::SharedMemory object;
        if (platform::openGettable(parameter, el::kExchangeSize, object) != rc::NoError)
            return rc::InvalidParameter;
        el::readPosition(object.data(), line, column);
    }
    return window_.gotoLineColumn(line, column);
}

std::uint32_t EditLink::runScript(std::uint32_t exchange) {
    std::optional<std::string> name = takeName(exchange);
    std::uint32_t result =
        name ? window_.runScript(resolveScriptName(settings_.scriptDirectory(), *name))
             : std::uint32_t(rc::InvalidParameter);
    // Any failure notifies kScriptNotLoaded. The answer keeps the code only for
    // kScriptsUnavailable or an unreadable name; other load failures answer 0, so the partner
    // learns of them from the notification.
    if (result != 0) notify(el::kScriptNotLoaded, clientHandle());
    return result == el::kScriptsUnavailable || !name ? result : 0;
}

std::uint32_t EditLink::query(std::uint32_t mp1, std::uint32_t mp2) {
    // Queries always read the edit buffer, whichever buffer is current, and they do so under the
    // lock.
    EditorLock::Guard guard(ed_.lock);
    const FileState& f = ed_.files[kEditBuffer];
    const TextBuffer& b = ed_.buffers[kEditBuffer];
    switch (mp1) {
    case el::kFileName:
        return fileNameQuery(mp2);
    case el::kIsNamed:
        return f.isNamed ? 1 : 0;
    case el::kModificationCount:
        return std::uint32_t(f.modificationCount);
    case el::kIsNew:
        return f.isNew ? 1 : 0;
    case el::kPosition:
        return positionQuery(mp2);
    case el::kLength:
        return b.length;
    case el::kLineCount:
        return b.lineCount;
    default:
        // An unknown query asks whether the editor is free: 1 when no command is running and the
        // window is not busy, else 0.
        return handling_ || window_.busy() ? 0 : 1;
    }
}

std::uint32_t EditLink::fileNameQuery(std::uint32_t exchange) {
    platform::SharedMemory object;
    if (platform::openGettable(exchange, el::kExchangeSize, object) != rc::NoError) return 0;
    const std::string& name = ed_.files[kEditBuffer].name;
    // Written only whole, with its NUL: a cut name would name another file.
    if (!platform::storeTerminated(object.data(), object.size(), name)) return 0;
    return std::uint32_t(name.size());
}

std::uint32_t EditLink::positionQuery(std::uint32_t exchange) {
    const TextBuffer& b = ed_.buffers[kEditBuffer];
    const std::uint32_t line = b.cursorLine, column = b.column;
    // An exchange of 0 means none was given. Otherwise the full position is stored there, and the
    // answer then tells whether the packed form suffices or the partner must read the exchange.
    if (exchange != 0) {
        platform::SharedMemory object;
        if (platform::openGettable(exchange, el::kExchangeSize, object) == rc::NoError)
            el::storePosition(object.data(), line, column);
    }
    return el::fitsShortPosition(line, column) ? el::packPosition(line, column)
                                               : el::kPositionInExchangeAnswer;
}

} // namespace quillet
