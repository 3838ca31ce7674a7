// The host side of the plug-in: finding and binding the library, its start, and the answers
// to its requests.
#include "make/make_plugin_host.h"
#include "make/make_plugin_requests.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

using anvil::PluginModule;
using make_testing::EngineTest;
using make_testing::RecorderWindow;

// A bare name is lower-cased and looked up as lib<name>.so in each folder in turn, and the first
// folder holding it wins. So "Other" gives first/libother.so even though second/ also has one. An
// existing full path comes back unchanged even with no folders. A name that is not found gives "".
TEST(PluginFinding, NamesBecomeLibrariesInTheFoldersInOrder) {
    testing_support::TempDir dir;
    ::mkdir(dir.file("first").c_str(), 0700);
    ::mkdir(dir.file("second").c_str(), 0700);
    dir.write("second/libanvbuild.so", "x");
    dir.write("first/libother.so", "x");
    dir.write("second/libother.so", "x");
    std::vector<std::string> folders = {dir.file("first"), dir.file("second")};
    EXPECT_EQ(anvil::locatePlugin("anvbuild", folders), dir.file("second/libanvbuild.so"));
    EXPECT_EQ(anvil::locatePlugin("ANVBUILD", folders), dir.file("second/libanvbuild.so"));
    EXPECT_EQ(anvil::locatePlugin("Other", folders), dir.file("first/libother.so"));
    EXPECT_EQ(anvil::locatePlugin(dir.file("first/libother.so"), {}), dir.file("first/libother.so"));
    EXPECT_EQ(anvil::locatePlugin("./libother.so", folders), ""); // a path is not searched
    EXPECT_EQ(anvil::locatePlugin("gone", folders), "");
}

// Each pair maps a start answer to the exact Status line expected for it. The answer is streamed
// after a failed check so the failing case can be told apart.
TEST(PluginBinding, TheStartsAnswerBecomesTheLinkLine) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {KEDGE_RUNNING, "KEDGE link -> anvbuild RUNNING\n"},
        {KEDGE_STOPPED, "KEDGE link -> anvbuild FAILED @ StartDLLThread\n"},
        {KEDGE_RUNNING_UNLINKED, "KEDGE link -> anvbuild LIMITED @ edit link unavailable\n"},
    };
    for (auto [answer, line] : cases)
        EXPECT_EQ(anvil::linkStatusLine("anvbuild", answer), line) << answer;
}

// A load that fails reports itself only through message boxes on the window and returns false.
TEST(PluginBinding, FailuresAreShownAndLeaveThePluginUnlinked) {
    RecorderWindow window;
    PluginModule missing;
    EXPECT_FALSE(missing.load("gone", {}, window));
    // ASSERT rather than EXPECT, so boxes[0] is never read from an empty vector.
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].caption, "gone");
    EXPECT_EQ(window.boxes[0].text, "The system cannot find the file specified.");
    // reset() empties the recorded boxes, so the next size check counts only the second load.
    window.reset();
    // The files looked for are named, so a misspelt name or a missing install shows itself.
    EXPECT_FALSE(missing.load("Gone", {"/a", "/b/c"}, window));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].caption, "Gone");
    // The folders are joined with '/' and the lower-cased lib name, so "Gone" is looked for as
    // libgone.so.
    EXPECT_EQ(window.boxes[0].text, "The system cannot find the file specified. "
                                    "Looked for /a/libgone.so, /b/c/libgone.so.");
    window.reset();

    PluginModule partial;
    // This library lacks three entry points, and each missing one gets its own box captioned with
    // the symbol's name.
    EXPECT_FALSE(partial.load(KEDGE_PARTIAL_PLUGIN, {}, window));
    std::vector<std::string> captions;
    for (const auto& box : window.boxes)
        captions.push_back(box.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"@ QueryProcAdd 'fnerrs'",
                                                  "@ QueryProcAdd 'fnfunc'",
                                                  "@ QueryProcAdd 'fnstat'"}));
    // Once binding has failed, start refuses and the module stays unlinked.
    EXPECT_FALSE(partial.start(0, window));
    EXPECT_FALSE(partial.linked());
}

// A refused start leaves no entry points and empty statistics. The module made no call into the
// plug-in after the start, not even when it was destroyed at the end of the scope.
TEST(PluginBinding, APluginWhoseStartFailsIsNeverCalledAgain) {
    RecorderWindow window;
    {
        PluginModule refusing;
        ASSERT_TRUE(refusing.load(KEDGE_REFUSING_PLUGIN, {}, window));
        EXPECT_FALSE(refusing.start(0, window));
        EXPECT_EQ(window.status(), "KEDGE link -> " KEDGE_REFUSING_PLUGIN " FAILED @ StartDLLThread\n");
        EXPECT_EQ(refusing.entries(0).func, nullptr);
        EXPECT_EQ(refusing.statistics()[0], "");
    }
    // RTLD_NOLOAD gives a handle only if the library is already resident, so this also requires it
    // to stay loaded once refusing is gone. The handle holds a reference that the dlclose below
    // gives back.
    void* module = ::dlopen(KEDGE_REFUSING_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    // fakeCalls is a counter exported by the refusing test plug-in. Zero means nothing was called
    // after its start failed.
    auto calls = reinterpret_cast<int (*)()>(::dlsym(module, "fakeCalls"));
    EXPECT_EQ(calls(), 0); // neither the statistics nor the kill at the end
    ::dlclose(module);
}

TEST(PluginBinding, TheBuildPluginBindsStartsAndStops) {
    RecorderWindow window;
    PluginModule plugin;
    // The folder list is a default plug-in folder, a folder that does not exist, and the folder of
    // ANVBUILD_PLUGIN (cut at its last '/'). Load must therefore get past folders that lack the
    // file.
    ASSERT_TRUE(plugin.load("anvbuild", {anvil::pluginFolders("x")[0], "/nowhere",
                                         std::string(ANVBUILD_PLUGIN).substr(
                                             0, std::string(ANVBUILD_PLUGIN).rfind('/'))},
                            window))
        << (window.boxes.empty() ? "" : window.boxes[0].caption);
    ASSERT_TRUE(plugin.start(0, window));
    EXPECT_EQ(window.status(), "KEDGE link -> anvbuild RUNNING\n");
    // statistics() gives three texts. This plug-in fills only the first two, and the alloc figure
    // varies, so only its prefix is checked.
    std::array<std::string, 3> texts = plugin.statistics();
    EXPECT_EQ(texts[0], "size = 0000");
    EXPECT_EQ(texts[1].substr(0, 8), "alloc = ");
    EXPECT_EQ(texts[2], "");
    EXPECT_NE(plugin.entries(0).func, nullptr);
    // After kill the module is unlinked and its statistics come back empty again.
    plugin.kill();
    EXPECT_FALSE(plugin.linked());
    EXPECT_EQ(plugin.statistics()[1], "");
}

// What the requests asked of the host.
struct RecordedHost : anvil::PluginHostSide {
    bool idle() override { return hostIdle; }
    void collectFiles(anvil::FilesMode mode) override { collected.push_back(mode); }
    // Only the menu window has a handle. Any other selector answers 0, which the window query then
    // reports as not found.
    KedgeHandle window(int which) override { return which == KEDGE_WINDOW_MENU ? 0x1230 : 0; }
    // Each forwarded command's mp1 is recorded, and 42 is returned so a test can see the host's
    // answer passed through.
    std::intptr_t command(std::uint32_t mp1, std::uintptr_t) override {
        commands.push_back(static_cast<int>(mp1));
        return 42;
    }
    bool hostIdle = true;
    std::vector<anvil::FilesMode> collected;
    std::vector<int> commands;
};

class RequestTest : public EngineTest {
protected:
    // The requests start linked, so commands act unless a test unlinks them. requests is declared
    // after host, so host already exists when it is handed over here.
    RequestTest() : requests(*engine, host, "/inc/x.inc") { requests.setLinked(true); }
    // The query code and the high word are packed into one argument by kedgeWords. The buffer
    // pointer travels as an integer.
    std::intptr_t query(std::uint32_t code, std::uint32_t high, void* buffer) {
        return requests.message(KEDGE_WM_QUERY, kedgeWords(code, high),
                                reinterpret_cast<std::uintptr_t>(buffer));
    }
    std::intptr_t command(std::uint32_t code, std::uintptr_t mp2) {
        return requests.message(KEDGE_WM_REQUEST, code, mp2);
    }

    RecordedHost host;
    bool& hostIdle = host.hostIdle;
    std::vector<anvil::FilesMode>& collected = host.collected;
    std::vector<int>& commands = host.commands;
    anvil::PluginRequests requests;
};

// A query returns how many bytes it wrote, which is 4 for the int32 flags.
TEST_F(RequestTest, QueriesAnswerWhatTheyAreAskedFor) {
    std::int32_t flag = -1;
    EXPECT_EQ(query(KEDGE_QUERY_IDLE, 0, &flag), 4);
    EXPECT_EQ(flag, 1);
    hostIdle = false;
    query(KEDGE_QUERY_IDLE, 0, &flag);
    EXPECT_EQ(flag, 0);
    // The abort flag reads 0 because nothing has interrupted the engine.
    EXPECT_EQ(query(KEDGE_QUERY_ABORT, 0, &flag), 4);
    EXPECT_EQ(flag, 0);
    KedgeHandle handle = 7;
    // Selector 2 answers with the host's menu handle and the size of a KedgeHandle.
    EXPECT_EQ(query(KEDGE_QUERY_WINDOW, 2, &handle), std::intptr_t(sizeof handle));
    EXPECT_EQ(handle, 0x1230u);
    // An unknown window answers 0 and still overwrites the handle with 0.
    EXPECT_EQ(query(KEDGE_QUERY_WINDOW, 7, &handle), 0);
    EXPECT_EQ(handle, 0u);
    char text[64];
    // For the include file the high word is the buffer size. The answer is the name's length, 10
    // for "/inc/x.inc", without the terminating NUL.
    EXPECT_EQ(query(KEDGE_QUERY_INCLUDE_FILE, sizeof text, text), 10);
    EXPECT_STREQ(text, "/inc/x.inc");
    // A name that does not fit is not cut: nothing is written.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(query(KEDGE_QUERY_INCLUDE_FILE, 5, text), 0);
    // The 5 bytes the caller offered are cleared rather than left as 'x'.
    EXPECT_EQ(std::string(text, 5), std::string(5, '\0'));
    // An unknown query code answers 0.
    EXPECT_EQ(query(99, 0, &flag), 0);
}

// A bare file name is looked up among the files collected so far. When found, it is replaced in
// the caller's buffer by the full path, and the path's length is returned.
TEST_F(RequestTest, FindFileUsesTheCollectedFiles) {
    file("src/x.c", 1000);
    load("^make(t, cc, 0){ src/x.c; }");
    char name[260] = "x.c";
    EXPECT_EQ(query(KEDGE_QUERY_FIND_FILE, sizeof name, name), 0); // nothing collected yet
    engine->getfiles(anvil::FilesMode::Source);
    std::strcpy(name, "x.c");
    std::string found = dir.file("src/x.c");
    EXPECT_EQ(query(KEDGE_QUERY_FIND_FILE, sizeof name, name), std::intptr_t(found.size()));
    EXPECT_EQ(name, found);
    // A successful find also writes a "Found ->" line to the Status window.
    EXPECT_NE(window.status().find("Found -> " + found + " \n"), std::string::npos);
    std::strcpy(name, "x.c");
    EXPECT_EQ(query(KEDGE_QUERY_FIND_FILE, 8, name), 0); // the path would not fit
    // A path longer than the given size is not cut: the 8 offered bytes are zeroed and 0 is
    // returned.
    EXPECT_EQ(std::string(name, 8), std::string(8, '\0'));
}

TEST_F(RequestTest, CommandsChangeStateOnlyWhenLinkedAndIdle) {
    load("^menu(1, M){ (2, Item, 0); }");
    // kedgeWords(2, 1) packs the menu id and the new state. Success answers 0, and an id no menu
    // defines, such as 77, answers -1.
    EXPECT_EQ(command(KEDGE_SET_MENU_STATE, kedgeWords(2, 1)), 0);
    EXPECT_EQ(engine->menuState(2), 1);
    EXPECT_EQ(command(KEDGE_SET_MENU_STATE, kedgeWords(77, 1)), -1);
    // The collect-files argument picks the mode: 0 asks for All, 1 for Source.
    command(KEDGE_COLLECT_FILES, 0);
    command(KEDGE_COLLECT_FILES, 1);
    EXPECT_EQ(collected, (std::vector<anvil::FilesMode>{anvil::FilesMode::All,
                                                         anvil::FilesMode::Source}));
    // Naming the plug-in's window stores its handle and turns on forwarding.
    command(KEDGE_PLUGIN_WINDOW, 0x5550);
    EXPECT_TRUE(requests.forwarding());
    EXPECT_EQ(requests.pluginWindow(), 0x5550u);
    EXPECT_EQ(command(2203, 0), 42); // any other command goes on as a menu command
    EXPECT_EQ(commands, (std::vector<int>{2203}));

    hostIdle = false;
    collected.clear();
    command(KEDGE_COLLECT_FILES, 0);
    // While the host is busy, collect-files is dropped and the menu state stays 1, yet the request
    // still answers 0.
    EXPECT_EQ(command(KEDGE_SET_MENU_STATE, kedgeWords(2, 0)), 0);
    EXPECT_TRUE(collected.empty());
    EXPECT_EQ(engine->menuState(2), 1);

    hostIdle = true;
    requests.setLinked(false);
    command(KEDGE_COLLECT_FILES, 0);
    // Unlinked, a command does nothing and answers 0 instead of the host's 42.
    EXPECT_EQ(command(2203, 0), 0);
    EXPECT_TRUE(collected.empty());
    std::int32_t flag = 0;
    EXPECT_EQ(query(KEDGE_QUERY_IDLE, 0, &flag), 4); // queries still answer
}

// The plug-in's lines for the Status window are shown while the make utility is idle.
TEST_F(RequestTest, StatusLinesFromThePlugin) {
    const char line[] = "Warning - KEDGE no file to edit-> /p/x.h\n";
    // Anything the fixture has written so far is cleared, so the status comparison covers only the
    // three commands below.
    window.reset();
    command(KEDGE_STATUS_TEXT, reinterpret_cast<std::uintptr_t>(line));
    // A null text pointer adds nothing.
    command(KEDGE_STATUS_TEXT, 0);
    hostIdle = false;
    // This line is dropped because the host is busy, so the status holds only the first line.
    command(KEDGE_STATUS_TEXT, reinterpret_cast<std::uintptr_t>("busy\n"));
    EXPECT_EQ(window.status(), line);
}

} // namespace
