// The built program: a bad command line ends with 87 before any window; a hidden copy started
// with a file that does not exist links to this test as its partner and answers the link.
#include "platform/edit_link_protocol.h"
#include "platform/shared_block.h"
#include "platform/window_link.h"
#include "run_program.h"
#include "temp_dir.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <unistd.h>

namespace {

namespace el = quillet::edit_link;
using testing_support::runProgram;

// Each case runs the program with a bad command line and needs exit code 87 plus the case's text
// on stderr. The first case shows that -L and -l count as the same option, and the message names
// the later one.
TEST(QuilletProgram, BadCommandLinesEndWith87) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"-L", "-l"}, "Error duplicate invocation parameter: -l"},
        {{"-"}, "-: rc = 87 "},
        {{"-Wabc"}, "-Wabc: rc = 87 "},
        {{"-G1,x", "file.c"}, "-G1,x: rc = 87 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // argv[0] is QUILLET_PROGRAM, the program under test.
        std::vector<std::string> argv = {QUILLET_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        testing_support::ProgramResult r = runProgram(argv);
        EXPECT_EQ(r.exitCode, 87);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(QuilletProgram, AHiddenCopyLinksAnswersAndClosesOnRequest) {
    testing_support::TempDir dir;
    platform::WindowListener partner;
    // Listens for messages, using the partner's handle; 0 means it started.
    ASSERT_EQ(partner.listen(13), 0);
    std::string file = dir.file("new.c");
    std::vector<std::string> argv = {
        QUILLET_PROGRAM, "-Q", "-W" + std::to_string(partner.handle()), "-Eone", "-Etwo", file};
    // The program runs on another thread, because it only ends when asked to close, and the test
    // must answer its messages meanwhile.
    auto run = std::async(std::launch::async, [argv] { return runProgram(argv); });

    platform::WindowHandle editor = 0;
    // For up to 20 seconds, waits 100 at a time for messages. The editor's handle arrives in mp2
    // of a sent kCommandMessage/kLinked.
    testing_support::waitUntil(
        [&] {
            partner.wait(100);
            partner.dispatch([&](const platform::WindowMessage& m, bool sent) -> std::uint32_t {
                if (m.msg == el::kCommandMessage && m.mp1 == el::kLinked && sent) editor = m.mp2;
                return 0;
            });
            return editor != 0;
        },
        std::chrono::seconds(20));
    ASSERT_NE(editor, 0u) << "the editor did not link";
    auto query = [&](std::uint32_t msg, std::uint32_t mp1, std::uint32_t mp2) {
        std::uint32_t answer = 0;
        // Each query must be sent successfully (0) within a wait of 5000; the editor's reply is
        // returned.
        EXPECT_EQ(platform::sendMessage(editor, {msg, mp1, mp2}, answer, 5000), 0);
        return answer;
    };
    EXPECT_EQ(query(el::kQueryMessage, el::kIsNamed, 0), 1u);
    EXPECT_EQ(query(el::kQueryMessage, el::kIsNew, 0), 1u);
    platform::SharedMemory exchange;
    std::uint32_t id = 0;
    // A shared block the editor can write into. For kFileName it answers with the name's length
    // and leaves the name there, ending in a zero byte.
    ASSERT_EQ(platform::createGettable(el::kExchangeSize, exchange, id), 0);
    EXPECT_EQ(query(el::kQueryMessage, el::kFileName, id), file.size());
    EXPECT_EQ(std::string(exchange.data()), file);
    // After answering kClosedAnswer, the editor must exit within 20 seconds.
    EXPECT_EQ(query(el::kCommandMessage, el::kCloseEditor, el::kCloseEditor), el::kClosedAnswer);

    ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    testing_support::ProgramResult r = run.get();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Error duplicate invocation parameter: -Etwo"), std::string::npos)
        << r.err;
    // Nothing was typed, so nothing was saved and the file was never created.
    EXPECT_FALSE(testing_support::fileExists(file)); // nothing was typed, nothing saved
}

} // namespace
