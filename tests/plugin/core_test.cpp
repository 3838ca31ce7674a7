// The plug-in's thread: its start and stop handshake, its memory and its statistics.
#include "plugin/plugin_core.h"

#include <gtest/gtest.h>

#include <cstring>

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
