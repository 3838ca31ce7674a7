// The plug-in's thread: its start and stop handshake, its memory and its statistics.
#include "plugin/plugin_core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using anvbuild::CoreConfig;
using anvbuild::PluginCore;

CoreConfig smallCore() {
    CoreConfig config;
    config.memorySize = 1 << 20;
    config.windowNumber = 6;
    return config;
}

TEST(PluginThread, StartsOnceAndStopsWithItsMemory) {
    PluginCore core(smallCore());
    char size[KEDGE_STAT_TEXT_SIZE], alloc[KEDGE_STAT_TEXT_SIZE], link[KEDGE_STAT_TEXT_SIZE];
    std::int32_t running = 0;
    std::uint32_t thread = 0;
    core.start(0, nullptr, &running, &thread);
    ASSERT_EQ(running, 1);
    EXPECT_NE(thread, 0u);
    core.reportStat(size, alloc, link);
    EXPECT_STREQ(size, "size = 0000");
    EXPECT_STREQ(alloc, "alloc = 0x1000"); // the exchange block
    EXPECT_STREQ(link, "");
    // A second start while it runs starts nothing.
    std::int32_t again = 0;
    std::uint32_t sameThread = 0;
    core.start(0, nullptr, &again, &sameThread);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(sameThread, thread);
    EXPECT_EQ(core.kill(), 1);
    EXPECT_FALSE(core.running());
    core.reportStat(size, alloc, link);
    EXPECT_STREQ(alloc, "alloc = 0000");
    EXPECT_EQ(core.kill(), 0); // not running: at once
    // And it can start again.
    core.start(0, nullptr, &running, &thread);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(core.kill(), 1);
}

TEST(PluginThread, AThreadThatCannotReserveItsMemoryReportsFailure) {
    CoreConfig config = smallCore();
    config.memorySize = std::size_t(1) << 62;
    PluginCore core(config);
    std::int32_t running = 7;
    std::uint32_t thread = 0;
    core.start(0, nullptr, &running, &thread);
    EXPECT_EQ(running, 0);
    EXPECT_FALSE(core.running());
    EXPECT_EQ(core.kill(), 0);
}

// A host with windows: its frame names a menu bar, so the plug-in makes a list window (its
// module is not found here, which only costs a box line) and listens for editors.
std::intptr_t frameWithWindows(KedgeWindow*, std::uint32_t message, std::uintptr_t mp1,
                               std::uintptr_t mp2) {
    if (message != KEDGE_WM_QUERY || (mp1 & 0xFFFF) != KEDGE_QUERY_WINDOW) return 0;
    const KedgeHandle menuBar = 1;
    std::memcpy(reinterpret_cast<void*>(mp2), &menuBar, sizeof menuBar);
    return sizeof menuBar;
}

// The builds work without the edit link, so the plug-in runs; but it says that no editor can
// link, and the host's Status line does not claim a plain "RUNNING".
TEST(PluginThread, AnUnusableLinkFolderIsReportedAsRunningUnlinked) {
    const std::string folder = platform::linkFolderName();
    const std::string real = folder + ".elsewhere";
    ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
    struct Case {
        const char* what;
        bool refused;
    };
    for (Case c : {Case{"a private folder", false}, Case{"a link to one", true}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        if (c.refused) {
            ASSERT_EQ(::symlink(real.c_str(), folder.c_str()), 0);
        }
        CoreConfig config = smallCore();
        config.windowModule = "/nowhere/libanvbuild-window.so";
        PluginCore core(config);
        KedgeWindow frame{&frameWithWindows};
        std::int32_t running = 0;
        std::uint32_t thread = 0;
        core.start(reinterpret_cast<KedgeHandle>(&frame), nullptr, &running, &thread);
        EXPECT_EQ(running, c.refused ? KEDGE_RUNNING_UNLINKED : KEDGE_RUNNING);
        EXPECT_EQ(core.linkUnavailable(), c.refused);
        EXPECT_EQ(core.kill(), 1);
        EXPECT_FALSE(core.linkUnavailable());
    }
    ::unlink(folder.c_str());
    ::rmdir(real.c_str());
}

// A host without windows whose abort flag goes up after a given number of status prints.
struct PrintingHost {
    static inline std::string printed;
    static inline int prints = 0;
    static inline int abortAfter = 0; // prints; negative: never
    static void print(const char* text) {
        printed += text;
        ++prints;
    }
    static std::int32_t nameLength(const char*, std::int32_t* length) {
        *length = 0;
        return 0;
    }
    static std::intptr_t frame(KedgeWindow*, std::uint32_t message, std::uintptr_t mp1,
                               std::uintptr_t mp2) {
        if (message != KEDGE_WM_QUERY || (mp1 & 0xFFFF) != KEDGE_QUERY_ABORT) return 0;
        std::int32_t aborted = abortAfter >= 0 && prints >= abortAfter ? 1 : 0;
        std::memcpy(reinterpret_cast<void*>(mp2), &aborted, sizeof aborted);
        return sizeof aborted;
    }
};

// Without windows the messages are printed file by file; the host's abort, asked before each
// piece of the list, ends it there.
TEST(PluginThread, TheHostsAbortEndsThePrintedListAtItsNextPiece) {
    const int count = 100000;
    std::string text;
    for (int i = count - 1; i >= 0; --i)
        text += "f" + std::to_string(1000000 + i) + ".c:1:1: error: x\n";
    struct Case {
        int abortAfter;
        std::size_t listedAtLeast, listedAtMost;
        int prints;
    };
    const Case cases[] = {{-1, count, count, -1}, {1, 1, count / 4, 1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abortAfter);
        PrintingHost::printed.clear();
        PrintingHost::prints = 0;
        PrintingHost::abortAfter = c.abortAfter;
        PluginCore core(smallCore());
        KedgeWindow frame{&PrintingHost::frame};
        std::int32_t running = 0;
        std::uint32_t thread = 0;
        core.start(reinterpret_cast<KedgeHandle>(&frame), nullptr, &running, &thread);
        ASSERT_EQ(running, 1);
        KedgeHostServices services{};
        services.print = &PrintingHost::print;
        services.identifierLength = &PrintingHost::nameLength;
        core.reportFunc(&services, "^x;", KEDGE_PASS_MAKE);
        KedgeShareDescriptor output{};
        output.text = text.data();
        output.length = static_cast<std::uint32_t>(text.size());
        core.reportErrors(reinterpret_cast<KedgeHandle>(&frame), &output, 1);
        std::size_t listed = 0;
        std::string last;
        for (std::size_t at = 0, end;
             (end = PrintingHost::printed.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = PrintingHost::printed.substr(at, end - at);
            if (line.empty()) continue;
            EXPECT_LT(last, line); // each file once, in file order
            last = line;
            ++listed;
        }
        EXPECT_GE(listed, c.listedAtLeast);
        EXPECT_LE(listed, c.listedAtMost);
        if (c.prints >= 0) {
            EXPECT_EQ(PrintingHost::prints, c.prints);
        }
        EXPECT_EQ(core.kill(), 1);
    }
}

TEST(PluginThread, EntriesWithoutARunningThreadDoNothing) {
    PluginCore core(smallCore());
    std::string text = "a.c:1:1: error: x\n";
    KedgeShareDescriptor output{};
    output.text = text.data();
    output.length = static_cast<std::uint32_t>(text.size());
    output.scanOffset = 3;
    core.reportErrors(0, &output, 1);
    EXPECT_EQ(output.scanOffset, 3u);
    EXPECT_EQ(core.reportFunc(nullptr, "^build(x);", 2), 0);
}

} // namespace
