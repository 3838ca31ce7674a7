// Tests of the edit link: linking, every command and query with the exchange object's checks and
// large positions, the notifications, and a partner in another process driving the editor.
#include "editor/link/edit_link.h"

#include "editor/files/file_session.h"
#include "editor/settings/settings_profile.h"
#include "platform/edit_link_protocol.h"
#include "platform/shared_block.h"
#include "run_program.h"
#include "temp_dir.h"
#include "test_editor.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

using namespace quillet;
namespace el = quillet::edit_link;
using platform::WindowMessage;

// The main window as the link sees it: records what it is asked to do.
class FakeLinkWindow : public EditLinkWindow {
public:
    // Keeps the editor so a goto can move the edit buffer's cursor as a real window would.
    FakeLinkWindow(Editor& ed) : ed_(ed) {}
    std::vector<std::string> calls;
    std::uint32_t scriptResult = 0;
    bool isBusy = false;
    std::function<void()> duringGoto;

    void requestRepaint() override { calls.push_back("repaint"); }
    // Records the call, then runs duringGoto while this command is still in progress, then moves
    // the cursor; 65 is the answer the tests expect for every goto.
    std::uint32_t gotoLineColumn(std::uint32_t line, std::uint32_t column) override {
        calls.push_back("goto " + std::to_string(line) + "," + std::to_string(column));
        if (duringGoto) duringGoto();
        ed_.buffers[kEditBuffer].cursorLine = line;
        ed_.buffers[kEditBuffer].column = column;
        return 65;
    }
    // scriptResult is the answer for every run; tests set 2 for a failed load or
    // kScriptsUnavailable.
    std::uint32_t runScript(const std::string& path) override {
        calls.push_back("script " + path);
        return scriptResult;
    }
    void postClose() override { calls.push_back("close"); }
    void loadedFromLink() override { calls.push_back("loaded"); }
    // isBusy makes the link answer an unknown query with 0 instead of 1.
    bool busy() override { return isBusy; }

private:
    Editor& ed_;
};

// The partner's window in this process, dispatched on a thread of its own; it accepts links.
class Partner {
public:
    // `onMessage` runs on the partner's thread before a message is recorded and answered.
    explicit Partner(unsigned window = 9, std::function<void(const WindowMessage&)> onMessage = {})
        : onMessage_(std::move(onMessage)) {
        // Listens in this process at window number `window`; the thread then dispatches every 10
        // ms until stop_ is set.
        listener_.listen(window);
        thread_ = std::thread([this] {
            while (!stop_) {
                listener_.wait(10);
                // onMessage_ runs before the lock is taken, so it may itself send to the link;
                // every message is recorded as "mp1 mp2", plus " sent" when synchronous, and
                // answered 0, which the link needs to accept it.
                listener_.dispatch([this](const WindowMessage& m, bool sent) {
                    if (onMessage_) onMessage_(m);
                    std::lock_guard lock(mutex_);
                    seen_.push_back(std::to_string(m.mp1) + " " + std::to_string(m.mp2) +
                                    (sent ? " sent" : ""));
                    return 0u;
                });
            }
        });
    }
    ~Partner() {
        // The thread notices stop_ within one 10 ms wait, so join returns promptly.
        stop_ = true;
        thread_.join();
    }
    platform::WindowHandle handle() const { return listener_.handle(); }
    // The messages so far once there are `count` of them (or at the deadline).
    std::vector<std::string> seen(std::size_t count) {
        testing_support::waitUntil([&] {
            std::lock_guard lock(mutex_);
            return seen_.size() >= count;
        });
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Clearing drops everything seen so far, including messages beyond `count`, so the next take
    // counts from zero.
    std::vector<std::string> take(std::size_t count) {
        std::vector<std::string> got = seen(count);
        std::lock_guard lock(mutex_);
        seen_.clear();
        return got;
    }

private:
    std::function<void(const WindowMessage&)> onMessage_;
    platform::WindowListener listener_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> seen_;
    std::thread thread_;
};

// An exchange object as a partner makes it.
struct Exchange {
    // The size parameter lets a test make a block smaller than kExchangeSize; the name is stored
    // NUL-terminated within the block.
    explicit Exchange(const std::string& name = {}, std::size_t size = el::kExchangeSize) {
        platform::createGettable(size, object, id);
        platform::storeTerminated(object.data(), object.size(), name);
    }
    platform::SharedMemory object;
    std::uint32_t id = 0;
};

class EditLinkTest : public ::testing::Test {
protected:
    // Relative file names resolve in the temp directory, and script names resolve beside this
    // script path, in dir/scripts.
    EditLinkTest() {
        session.workingDirectory = dir.path();
        ed.settings = setting::kDefaults;
        store.settings().scriptPath = dir.file("scripts/MAIN.SCR");
    }
    void SetUp() override {
        // The link must listen before linking; a successful link leaves exactly one sent "64
        // <client handle>" at the partner, which take(1) clears for the test.
        ASSERT_EQ(link.listen(), 0u);
        ASSERT_EQ(link.linkTo(partner.handle(), 5000), 0u);
        ASSERT_EQ(partner.take(1), std::vector<std::string>{"64 " + client() + " sent"});
    }
    // Notices carry the link's client handle in mp2, so expected strings are built from it.
    std::string client() const { return std::to_string(link.clientHandle()); }
    std::uint32_t command(std::uint32_t mp1, std::uint32_t mp2) { return link.command(mp1, mp2); }
    std::uint32_t query(std::uint32_t mp1, std::uint32_t mp2 = 0) { return link.query(mp1, mp2); }
    // Makes the edit buffer a named, existing, modified file, so a load has changes to ask about.
    void edited(const std::string& text, const std::string& name) {
        te.load(text);
        ed.files[kEditBuffer].isNamed = true;
        ed.files[kEditBuffer].isNew = false;
        ed.files[kEditBuffer].name = name;
        ed.files[kEditBuffer].modificationCount = 1;
    }

    testing_support::TempDir dir;
    editor_testing::TestEditor te;
    Editor& ed = te.ed;
    // The window is built from ed, and the link from all four; the link is declared last, so it is
    // destroyed before the partner.
    FileSession session = makeFileSession();
    SettingsStore store{dir.file("user.ini")};
    FakeLinkWindow window{ed};
    Partner partner;
    EditLink link{ed, session, store, window};
};

TEST_F(EditLinkTest, LinkingNeedsAPartnerThatAnswersZero) {
    EXPECT_TRUE(link.linked());
    EXPECT_EQ(link.partner(), partner.handle());
    EditLink other(ed, session, store, window);
    // Nothing listens at window 14 of this process, so the link fails with InvalidHandle and stays
    // unlinked.
    EXPECT_EQ(other.linkTo(platform::windowHandle(::getpid(), 14), 1000),
              platform::rc::InvalidHandle);
    EXPECT_FALSE(other.linked());
}

TEST_F(EditLinkTest, APartnerMaySendCommandsWhileItAcceptsTheLink) {
    EditLink second(ed, session, store, window);
    // Window 10 keeps the second link clear of the fixture's link.
    ASSERT_EQ(second.listen(10), 0u);
    std::uint32_t answer = 0;
    // Like the build plug-in, which sends the selected message's position at once.
    Partner eager(8, [&](const WindowMessage& m) {
        // From its own thread, the partner sends a goto while linkTo is still waiting for the
        // answer to the link notice; linkTo must serve it, giving answer 65 and "goto 3,0" from
        // mp2 3.
        if (m.mp1 == el::kLinked)
            platform::sendMessage(m.mp2, {el::kCommandMessage, el::kGotoPosition, 3}, answer, 5000);
    });
    ASSERT_EQ(second.linkTo(eager.handle(), 5000), 0u);
    EXPECT_EQ(answer, 65u);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"repaint", "goto 3,0"}));
}

// Before linking, commands answer 0 and do nothing, while queries still work: 0 lines, and 1 for
// an unknown query.
TEST_F(EditLinkTest, CommandsAreIgnoredUntilLinkedButQueriesAreAnswered) {
    EditLink unlinked(ed, session, store, window);
    Exchange name(dir.write("a.c", "a\n"));
    EXPECT_EQ(unlinked.command(el::kLoadFile, name.id), 0u);
    EXPECT_EQ(unlinked.command(el::kCloseEditor, el::kCloseEditor), 0u);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(te.shown(), "|");
    EXPECT_EQ(unlinked.query(el::kLineCount, 0), 0u);
    EXPECT_EQ(unlinked.query(99, 0), 1u);
}

TEST_F(EditLinkTest, LoadingAFileAsksFirstAndReportsTheOutcome) {
    const std::string path = dir.write("a.c", "alpha\n");
    Exchange name("a.c"); // relative: taken from the working directory
    // The name resolves against the working directory; the window is told "loaded" and the partner
    // gets a posted 128.
    EXPECT_EQ(command(el::kLoadFile, name.id), 0u);
    EXPECT_EQ(te.shown(), "|alpha\n");
    EXPECT_EQ(ed.files[kEditBuffer].name, path);
    EXPECT_EQ(window.calls, std::vector<std::string>{"loaded"});
    EXPECT_EQ(partner.take(1), std::vector<std::string>{"128 " + client()});

    // Changes the user will not give up keep the file; the partner learns it was not loaded.
    edited("mine|", path);
    // Cancel to the save question keeps the modified buffer, so nothing loads and the partner gets
    // 129.
    te.ui.answers = {mb::IdCancel};
    Exchange other(dir.write("b.c", "beta\n"));
    EXPECT_EQ(command(el::kLoadFile, other.id), 0u);
    EXPECT_EQ(te.shown(), "mine|");
    EXPECT_EQ(partner.take(1), std::vector<std::string>{"129 " + client()});
}

// A missing file still reports 128, but nothing loads: the window is not told and the buffer stays
// unnamed.
TEST_F(EditLinkTest, AFileThatDoesNotExistLoadsNothingAndStillReportsLoaded) {
    Exchange name(dir.file("missing.c"));
    EXPECT_EQ(command(el::kLoadFile, name.id), 0u);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_FALSE(ed.files[kEditBuffer].isNamed);
    EXPECT_EQ(partner.take(1), std::vector<std::string>{"128 " + client()});
}

TEST_F(EditLinkTest, AnExchangeObjectIsCheckedBeforeItsNameIsUsed) {
    Exchange small("a.c", 100);
    Exchange unterminated;
    std::memset(unterminated.object.data(), 'x', unterminated.object.size());
    // 0, an id never created, a block under kExchangeSize, and a block with no NUL are each
    // refused with InvalidParameter; load still posts 129, a script run 193, and the name query
    // answers 0.
    for (std::uint32_t id : {0u, 12345u, small.id, unterminated.id}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(command(el::kLoadFile, id), platform::rc::InvalidParameter);
        EXPECT_EQ(partner.take(1), std::vector<std::string>{"129 " + client()});
        EXPECT_EQ(command(el::kRunScript, id), platform::rc::InvalidParameter);
        EXPECT_EQ(partner.take(1), std::vector<std::string>{"193 " + client()});
        EXPECT_EQ(query(el::kFileName, id), 0u);
    }
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(EditLinkTest, FileOperationsAnswerTheirCodes) {
    const std::string path = dir.write("a.c", "old\n");
    Exchange none;
    // As the assertions show for operation 7, no named file gives FileNotFound, an unmodified one
    // AccessDenied, and a modified one writes its text without the cursor mark.
    EXPECT_EQ(command(el::kFileOperation | 7 << 16, none.id), platform::rc::FileNotFound);
    edited("new|", path);
    ed.files[kEditBuffer].modificationCount = 0;
    EXPECT_EQ(command(el::kFileOperation | 7 << 16, none.id), platform::rc::AccessDenied);
    ed.files[kEditBuffer].modificationCount = 1;
    EXPECT_EQ(command(el::kFileOperation | 7 << 16, none.id), 0u);
    EXPECT_EQ(testing_support::readFile(path), "new");

    Exchange existing(path), fresh(dir.file("copy.c"));
    // 19 refuses an existing name; 18 writes to a fresh name and renames the buffer; 18 with id 0
    // is InvalidParameter.
    EXPECT_EQ(command(el::kFileOperation | 19 << 16, existing.id), platform::rc::FileExists);
    EXPECT_EQ(command(el::kFileOperation | 18 << 16, fresh.id), 0u);
    EXPECT_EQ(testing_support::readFile(dir.file("copy.c")), "new");
    EXPECT_EQ(ed.files[kEditBuffer].name, dir.file("copy.c"));
    EXPECT_EQ(command(el::kFileOperation | 18 << 16, 0), platform::rc::InvalidParameter);
    // With ownership claiming cleared, operation 40 answers AccessDenied.
    ed.settings &= ~setting::kOwnershipClaiming;
    EXPECT_EQ(command(el::kFileOperation | 40 << 16, none.id), platform::rc::AccessDenied);
}

TEST_F(EditLinkTest, GoingToAPositionTakesLargeOnesFromTheExchangeObject) {
    // packPosition(12, 7) fits in mp2, giving goto 12,7; 70000 and 123456 need the block.
    EXPECT_EQ(command(el::kGotoPosition, el::packPosition(12, 7)), 65u);
    Exchange position;
    el::storePosition(position.object.data(), 70000, 123456);
    EXPECT_EQ(command(el::kGotoPosition | el::kPositionInExchange << 16, position.id), 65u);
    EXPECT_EQ(command(el::kGotoPosition | el::kPositionInExchange << 16, 0),
              platform::rc::InvalidParameter);
    // Each command repaints first, even the one refused for id 0, which adds a repaint with no
    // goto.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"repaint", "goto 12,7", "repaint",
                                                      "goto 70000,123456", "repaint"}));
}

TEST_F(EditLinkTest, ScriptsAreFoundInTheScriptDirectory) {
    Exchange name("RUN.SCR");
    // The name resolves to dir/scripts/RUN.SCR; only the failing runs here post 193, and
    // kScriptsUnavailable is passed on as the answer.
    EXPECT_EQ(command(el::kRunScript, name.id), 0u);
    window.scriptResult = 2; // the script did not load
    EXPECT_EQ(command(el::kRunScript, name.id), 0u);
    EXPECT_EQ(partner.take(1), std::vector<std::string>{"193 " + client()});
    window.scriptResult = el::kScriptsUnavailable;
    EXPECT_EQ(command(el::kRunScript, name.id), el::kScriptsUnavailable);
    EXPECT_EQ(partner.take(1), std::vector<std::string>{"193 " + client()});
    const std::string expected = "script " + dir.file("scripts/RUN.SCR");
    EXPECT_EQ(window.calls, (std::vector<std::string>{expected, expected, expected}));
}

TEST_F(EditLinkTest, ThePartnerClosesTheEditorOnlyWith127Twice) {
    // mp2 5 is not the close code, so nothing closes; editorClosing then posts "65 0" to a partner
    // still linked.
    EXPECT_EQ(command(el::kCloseEditor, 5), 0u);
    EXPECT_TRUE(window.calls.empty());
    link.editorClosing();
    EXPECT_EQ(partner.take(1), std::vector<std::string>{"65 0"});

    // After a close the partner asked for, editorClosing posts nothing, but scriptEnded still
    // posts 192.
    EXPECT_EQ(command(el::kCloseEditor, el::kCloseEditor), el::kClosedAnswer);
    EXPECT_EQ(window.calls, std::vector<std::string>{"close"});
    EXPECT_TRUE(link.partnerClosed());
    link.editorClosing(); // the partner closed the link: no notice
    link.scriptEnded();
    EXPECT_EQ(partner.take(1), std::vector<std::string>{"192 " + client()});
}

TEST_F(EditLinkTest, QueriesDescribeTheEditBuffer) {
    edited("one\ntw|o\n", dir.file("named.c"));
    ed.current = kErrorBuffer; // the queries are about the edit buffer whatever is shown
    EXPECT_EQ(query(el::kIsNamed), 1u);
    EXPECT_EQ(query(el::kModificationCount), 1u);
    EXPECT_EQ(query(el::kIsNew), 0u);
    EXPECT_EQ(query(el::kLength), ed.buffers[kEditBuffer].length);
    EXPECT_EQ(query(el::kLineCount), 2u);
    EXPECT_EQ(query(el::kPosition), el::packPosition(2, 2));

    Exchange name("left over");
    // The name is written with its NUL, and the answer is its length without it.
    EXPECT_EQ(query(el::kFileName, name.id), dir.file("named.c").size());
    EXPECT_EQ(std::string(name.object.data()), dir.file("named.c"));

    // A name with its NUL that does not fit is not written at all.
    ed.files[kEditBuffer].name = "/" + std::string(el::kExchangeSize - 1, 'n');
    // A name of kExchangeSize bytes needs one more for its NUL, so the answer is 0 and the block
    // keeps "left over".
    Exchange untouched("left over");
    EXPECT_EQ(query(el::kFileName, untouched.id), 0u);
    EXPECT_EQ(std::string(untouched.object.data()), "left over");

    EXPECT_EQ(query(99), 1u);
    window.isBusy = true;
    EXPECT_EQ(query(99), 0u);
}

TEST_F(EditLinkTest, APositionBeyond16BitsComesInTheExchangeObject) {
    ed.buffers[kEditBuffer].cursorLine = 65536;
    ed.buffers[kEditBuffer].column = 3;
    Exchange position;
    EXPECT_EQ(query(el::kPosition, position.id), el::kPositionInExchangeAnswer);
    std::uint32_t line = 0, column = 0;
    el::readPosition(position.object.data(), line, column);
    EXPECT_EQ(line, 65536u);
    EXPECT_EQ(column, 3u);
    EXPECT_EQ(query(el::kPosition), el::kPositionInExchangeAnswer);

    // 65535,65535 still packs, to 0xFFFFFFFF, and is written into the block as well.
    ed.buffers[kEditBuffer].cursorLine = 65535;
    ed.buffers[kEditBuffer].column = 65535;
    EXPECT_EQ(query(el::kPosition, position.id), 0xFFFFFFFFu); // written there too
    el::readPosition(position.object.data(), line, column);
    EXPECT_EQ(line, 65535u);
}

TEST_F(EditLinkTest, ACommandWhileAnotherWaitsForTheUserIsRefused) {
    std::uint32_t inner = 0;
    Exchange name(dir.write("a.c", "a\n"));
    // The load arrives while the goto is inside the window call, so it answers Busy and posts 129;
    // once the goto returns, the same load runs.
    window.duringGoto = [&] { inner = command(el::kLoadFile, name.id); };
    command(el::kGotoPosition, 1);
    EXPECT_EQ(inner, platform::rc::Busy);
    EXPECT_EQ(partner.take(1), std::vector<std::string>{"129 " + client()});
    EXPECT_EQ(command(el::kLoadFile, name.id), 0u); // afterwards it runs
}

TEST_F(EditLinkTest, MessagesArriveOverTheBus) {
    edited("x|", dir.file("x.c"));
    std::atomic<bool> done{false};
    std::uint32_t lines = 0, answered = 0;
    // Sends from another thread reach the link's own listener; the test thread serves them by
    // calling link.dispatch, and "x" with no LF has 0 lines.
    std::thread sender([&] {
        platform::sendMessage(link.clientHandle(), {el::kQueryMessage, el::kLineCount, 0}, lines,
                              5000);
        platform::postMessage(link.clientHandle(), {el::kAcknowledgeMessage, 0, 0});
        platform::sendMessage(link.clientHandle(), {el::kCommandMessage, el::kGotoPosition, 1},
                              answered, 5000);
        done = true;
    });
    EXPECT_TRUE(testing_support::waitUntil([&] {
        link.dispatch();
        return done.load();
    }));
    sender.join();
    link.dispatch();
    EXPECT_EQ(lines, 0u);
    EXPECT_EQ(answered, 65u);
    // The acknowledge message gives the first repaint; the goto then repaints and goes to 1,0.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"repaint", "repaint", "goto 1,0"}));
}

TEST_F(EditLinkTest, APartnerInAnotherProcessDrivesTheEditor) {
    const std::string path = dir.write("peer.c", "one\ntwo\nthree\n");
    // The peer listens at window 12 under this process's id; peerLink uses 11 to stay clear of the
    // fixture's windows.
    const platform::WindowHandle peer = platform::windowHandle(::getpid(), 12);
    EditLink peerLink(ed, session, store, window);
    ASSERT_EQ(peerLink.listen(11), 0u);
    window.scriptResult = 2;

    testing_support::ProgramResult result;
    std::atomic<bool> done{false};
    std::thread run([&] {
        // Expected output: 0 lines before loading the three-line file and 3 after, both gotos 65,
        // a failed script (result 2) caught as notice 193, and the close answer last.
        result = testing_support::runProgram(
            {EDIT_LINK_PEER, std::to_string(peer), std::to_string(peerLink.clientHandle()),
             "wait-link", "query:22", "load:peer.c", "query:22", "name", "goto:2,1", "goto:70000,4",
             "position", "file:7:", "script:RUN.SCR", "wait:193", "query:99", "close"});
        done = true;
    });
    // The peer listens once it has started: keep offering the link until it answers.
    platform::ReturnCode linked = 1;
    // The peer starts listening only after it has started running, so the link is offered again
    // until it succeeds or the peer has exited.
    testing_support::waitUntil([&] {
        linked = peerLink.linkTo(peer, 5000);
        return linked == 0 || done;
    });
    // The peer's sends are served only by this dispatch loop, allowed up to 60 seconds.
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            peerLink.dispatch();
            return done.load();
        },
        std::chrono::seconds(60)));
    run.join();
    ASSERT_EQ(linked, 0u);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "linked by the editor\n"
                          "query 22 = 0\n"
                          "load 128\n"
                          "query 22 = 3\n"
                          "name " +
                              std::to_string(path.size()) + " " + path +
                              "\n"
                              "goto 65\n"
                              "goto 65\n"
                              "position 4294967295 70000,4\n"
                              "file 7 5\n"
                              "script 0\n"
                              "notice 193\n"
                              "query 99 = 1\n"
                              "close 9\n");
    EXPECT_TRUE(peerLink.partnerClosed());
}

} // namespace
