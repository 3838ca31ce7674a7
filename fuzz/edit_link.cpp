// Fuzz target: the editor's side of the edit link, driven by a partner that sends any commands,
// queries and exchange objects (wrong sizes, names without their NUL, odd positions) with the
// user answering its questions any way. The buffers keep their invariants, the queries tell the
// truth about the edit buffer, and every load and script command is answered to the partner
// exactly once. Names stay inside a private folder: the partner's '/' are dropped.
#include "editor/core/buffer_invariants.h"
#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/link/edit_link.h"
#include "platform/edit_link_protocol.h"
#include "editor/files/file_dialogs.h"
#include "editor/files/file_session.h"
#include "editor/settings/settings_profile.h"
#include "platform/shared_block.h"

#include "fuzz_support.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <thread>

namespace {

using fuzzing::require;
namespace el = quillet::edit_link;
using namespace std::chrono_literals;

// The partner's window: accepts the link and counts what it is told, on a thread of its own.
class Partner {
public:
    // Starts a detached thread that loops forever, waiting on the listener and counting every
    // message it dispatches in seen, answering each with 0. The thread captures this, so a Partner
    // must never be destroyed; setup() creates the only one with new and never deletes it.
    Partner() {
        require(listener_.listen(9) == platform::rc::NoError, "the partner listens");
        std::thread([this] {
            for (;;) {
                listener_.wait(100);
                listener_.dispatch([this](const platform::WindowMessage&, bool) {
                    ++seen;
                    return 0u;
                });
            }
        }).detach();
    }
    // The handle the editor's link is made to in linkTo.
    platform::WindowHandle handle() const { return listener_.handle(); }
    // Atomic because the listener thread increments it while the fuzz thread reads it in the final
    // wait. It counts across all runs, so each run only compares against its own starting value.
    std::atomic<unsigned> seen{0};

private:
    platform::WindowListener listener_;
};

// The user answers questions with the buttons queued (OK once they run out).
class Answers final : public quillet::SilentUi {
public:
    // Takes queued buttons front first; once the queue is empty every further question gets IdOk.
    // Each step replaces the queue with two fresh answers, so leftovers never carry into the next
    // step.
    int messageBox(const std::string&, const std::string&, quillet::Buttons, quillet::Icon) override {
        if (answers.empty()) return quillet::mb::IdOk;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<int> answers;
};

// The open dialog is always cancelled, while save-as always picks "saved as.c" inside the work
// folder. A save that asks for a name therefore lands in a folder that is emptied on every run.
class Dialogs final : public quillet::FileDialogs {
public:
    explicit Dialogs(std::string folder) : folder_(std::move(folder)) {}
    std::optional<std::string> askOpenName(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> askSaveAsName(const std::string&) override {
        return folder_ + "/saved as.c";
    }

private:
    std::string folder_;
};

// Script runs always report kScriptsUnavailable and busy() is always false. No command ever finds
// the window busy or actually runs a script.
class LinkWindow final : public quillet::EditLinkWindow {
public:
    void requestRepaint() override {}
    std::uint32_t gotoLineColumn(std::uint32_t, std::uint32_t) override { return 65; }
    std::uint32_t runScript(const std::string&) override { return el::kScriptsUnavailable; }
    void postClose() override { ++closes; }
    void loadedFromLink() override {}
    bool busy() override { return false; }
    int closes = 0;
};

struct Setup {
    std::string work;
    std::string userProfile;
    Partner* partner;
};

// Built once per process. The environment is sealed before anything else, so HOME and the XDG
// folders point into the private folder before any settings or sockets are touched.
const Setup& setup() {
    static const Setup s = [] {
        fuzzing::sealEnvironment();
        Setup t;
        t.work = fuzzing::privateFolder() + "/work";
        t.userProfile = fuzzing::privateFolder() + "/user.ini";
        std::filesystem::create_directories(t.work);
        t.partner = new Partner;
        return t;
    }();
    return s;
}

// A name as the partner sends it, kept inside the working folder.
std::string nameFrom(fuzzing::Bytes& in) {
    static const char* const kNames[] = {"a.c", "b.c", "new.c", "", ".", "..", "scripts"};
    unsigned pick = in.below(10);
    std::string name = pick < 7 ? kNames[pick] : in.piece(30);
    std::erase(name, '/');
    return name;
}

// An exchange object: usually the right size holding a name or a position, sometimes another
// size or a name that fills it without a NUL.
struct Exchange {
    platform::SharedMemory object;
    std::uint32_t id = 0;
};

// form is below(8). With form 0 the size comes from word() % 5000 + 1, so 1 to 5000, and a
// terminated name is then stored in that odd size. Form 1 fills the whole object with 'x' and
// leaves no NUL. Form 2 stores a position built from two words. Forms 3-7 store a name at
// kExchangeSize. The returned id becomes the message's second word.
std::uint32_t makeExchange(fuzzing::Bytes& in, Exchange& ex) {
    const unsigned form = in.below(8);
    const std::size_t size = form == 0 ? 1 + in.below(5000) : el::kExchangeSize;
    require(platform::createGettable(size, ex.object, ex.id) == platform::rc::NoError,
            "an exchange object is made");
    if (form == 1) {
        std::memset(ex.object.data(), 'x', size);
    } else if (form == 2) {
        el::storePosition(ex.object.data(), in.word(), in.word());
    } else {
        platform::storeTerminated(ex.object.data(), size, nameFrom(in));
    }
    return ex.id;
}

// Reads the edit buffer's state after the message was handled. A name is only expected back when
// the object has exactly kExchangeSize and the name leaves room for its NUL; "a.c" then answers 3.
// Otherwise the answer must be 0.
void checkQuery(quillet::Editor& ed, std::uint32_t query, std::uint32_t answer,
                const Exchange* ex) {
    const quillet::FileState& f = ed.files[quillet::kEditBuffer];
    const quillet::TextBuffer& b = ed.buffers[quillet::kEditBuffer];
    switch (query) {
    case el::kFileName:
        if (ex && ex->object.size() == el::kExchangeSize && f.name.size() < el::kExchangeSize) {
            require(answer == f.name.size(), "the name query gives the name's length");
            require(std::string_view(ex->object.data()) == f.name, "the name is in the object");
        } else {
            require(answer == 0, "a name that cannot be given answers 0");
        }
        break;
    case el::kIsNamed: require(answer == (f.isNamed ? 1u : 0u), "isNamed"); break;
    case el::kModificationCount:
        require(answer == std::uint32_t(f.modificationCount), "modificationCount");
        break;
    case el::kIsNew: require(answer == (f.isNew ? 1u : 0u), "isNew"); break;
    case el::kLength: require(answer == b.length, "length"); break;
    case el::kLineCount: require(answer == b.lineCount, "lineCount"); break;
    // A position that fits the short form is packed into the answer itself; otherwise the answer
    // says the position went to the exchange object.
    case el::kPosition:
        require(answer == (el::fitsShortPosition(b.cursorLine, b.column)
                               ? el::packPosition(b.cursorLine, b.column)
                               : el::kPositionInExchangeAnswer),
                "the position query");
        break;
    // Any query code outside the listed ones, including random words, must answer 1.
    default: require(answer == 1, "an idle editor says it is not busy"); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Setup& s = setup();
    fuzzing::Bytes in(data, size);
    // Clearing the folder drops files saved by earlier runs. a.c and b.c are then rewritten, one
    // with LF ends and one with CR ends.
    fuzzing::emptyFolder(s.work);
    std::ofstream(s.work + "/a.c") << "alpha\nbeta\n";
    std::ofstream(s.work + "/b.c") << "one\rtwo\r";

    quillet::Editor ed;
    Answers ui;
    ed.ui = &ui;
    require(quillet::initializeEditor(ed, 1u << 20) == platform::rc::NoError, "the editor starts");
    quillet::FileSession session = quillet::makeFileSession();
    session.workingDirectory = s.work;
    Dialogs dialogs(s.work);
    session.dialogs = &dialogs;
    quillet::SettingsStore store(s.userProfile);
    // Points into work/scripts, a name nameFrom can produce.
    store.settings().scriptPath = s.work + "/scripts/MAIN.SCR";
    LinkWindow window;
    quillet::EditLink link(ed, session, store, window);
    require(link.listen(0) == platform::rc::NoError, "the editor listens");
    // Taken before linkTo, because the link request itself is the first notice counted.
    const unsigned seenBefore = s.partner->seen;
    require(link.linkTo(s.partner->handle(), 5000) == platform::rc::NoError, "the link is made");
    unsigned notices = 1; // the link request itself

    // At most 24 steps. The loop stops early when the bytes run out, instead of feeding the zeros
    // an exhausted reader gives.
    for (int step = 0; step < 24 && !in.empty(); ++step) {
        static const int kButtons[] = {quillet::mb::IdYes, quillet::mb::IdNo,
                                       quillet::mb::IdCancel, quillet::mb::IdOk};
        ui.answers = {kButtons[in.below(4)], kButtons[in.below(4)]};
        Exchange ex;
        // Kind 0 (1 in 8) types text, kinds 1-4 send commands, 5-6 send queries, and 7 sends
        // acknowledgements or arbitrary messages.
        const unsigned kind = in.below(8);
        if (kind == 0) {
            // The user types meanwhile, so there are changes to ask about.
            quillet::insertText(ed, 1 + in.below(3), in.flag() ? "x" : "y\n");
        } else if (kind <= 4) {
            static const std::uint32_t kCommands[] = {el::kLoadFile,     el::kFileOperation,
                                                      el::kGotoPosition, el::kRunScript,
                                                      el::kCloseEditor};
            // 7 times in 8 a known command; otherwise the low 16 bits of a word.
            std::uint32_t code = in.below(8) < 7 ? kCommands[in.below(5)] : in.word() & 0xFFFF;
            static const std::uint32_t kHigh[] = {1, 18, 19, 40, 0, el::kPositionInExchange};
            std::uint32_t high = in.below(8) < 7 ? kHigh[in.below(6)] : in.word() & 0xFFFF;
            std::uint32_t mp2 = in.flag() ? makeExchange(in, ex) : in.word();
            if (code == el::kCloseEditor && in.flag()) mp2 = el::kCloseEditor;
            const bool wasClosed = link.partnerClosed();
            // << binds tighter than |, so high lands in the upper half. For example, high 18 adds
            // 18 × 65536 = 0x120000 to code.
            std::uint32_t answer = link.handleMessage({el::kCommandMessage, code | high << 16, mp2});
            // Every load or run-script command counts one expected notice, whatever its parameters
            // or outcome.
            if (code == el::kLoadFile || code == el::kRunScript) ++notices;
            // A close only counts when the low 16 bits of the second word equal kCloseEditor. Any
            // other close must answer 0 and leave the partner's state as it was.
            if (code == el::kCloseEditor && (mp2 & 0xFFFF) == el::kCloseEditor) {
                require(answer == el::kClosedAnswer && link.partnerClosed(), "the partner closes");
            } else if (code == el::kCloseEditor) {
                require(answer == 0 && link.partnerClosed() == wasClosed,
                        "a close without its second word is ignored");
            }
        } else if (kind <= 6) {
            static const std::uint32_t kQueries[] = {el::kFileName, el::kIsNamed, el::kModificationCount,
                                                     el::kIsNew,    el::kPosition, el::kLength,
                                                     el::kLineCount};
            std::uint32_t query = in.below(8) < 7 ? kQueries[in.below(7)] : in.word();
            const bool withObject = in.flag();
            // Without an object the second word is 0, and checkQuery is then given no exchange.
            std::uint32_t mp2 = withObject ? makeExchange(in, ex) : 0;
            std::uint32_t answer = link.handleMessage({el::kQueryMessage, query, mp2});
            checkQuery(ed, query, answer, withObject ? &ex : nullptr);
        } else {
            // The answer is not checked here; only the buffer invariants below apply.
            std::uint32_t msg = in.flag() ? el::kAcknowledgeMessage : in.word();
            link.handleMessage({msg, in.word(), in.word()});
        }
        for (int buffer : {quillet::kEditBuffer, quillet::kErrorBuffer}) {
            // An empty string means the buffer holds. Otherwise the description of what broke is
            // printed as the failure's detail.
            std::string broken = quillet::checkInvariants(ed, buffer);
            require(broken.empty(), "the buffers keep their invariants", broken);
        }
    }

    // Notices are posted: wait for them to arrive, then make sure no more come.
    auto arrived = [&] { return s.partner->seen - seenBefore; };
    // Each round sleeps at least 1 ms, for at most 3000 rounds. The loop stops as soon as the
    // expected count has arrived.
    for (int i = 0; i < 3000 && arrived() < notices; ++i)
        std::this_thread::sleep_for(1ms);
    // Equality fails both on a missing notice and on extra ones that arrived before the wait
    // ended.
    require(arrived() == notices, "each load and script command is answered once");
    return 0;
}
