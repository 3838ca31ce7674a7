// What users may feed the engine: script files that are FIFOs or too large, and scripts
// damaged at random (from the scenario cases), which must each end with or without an error box
// and never crash or hang.
#include "script_fixture.h"

#include "temp_dir.h"

#include <filesystem>
#include <random>

#include <sys/stat.h>

namespace {

using script_testing::ScriptTest;
using testing_support::readFile;
using testing_support::TempDir;

TEST_F(ScriptTest, FifosAndOversizedScriptsAreRefusedWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.file("pipe.scr");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(engine.loadFile(fifo)); // nobody writes to it: it must not be waited for
    EXPECT_EQ(host.boxes().back().substr(0, fifo.size() + 10), fifo + " | rc = 5 ");
    const std::string big = dir.write("big.scr", std::string(2 << 20, ' '));
    EXPECT_FALSE(engine.loadFile(big));
    EXPECT_EQ(host.boxes().back().substr(0, big.size() + 10), big + " | rc = 8 ");
    EXPECT_EQ(engine.scriptLength(), 0u);
    // A large script that fits runs to its end.
    std::string many;
    while (many.size() < 600000)
        many += "inc(hp1); /c/\n";
    EXPECT_EQ(run(many), std::vector<std::string>{});
    EXPECT_EQ(reg(1), static_cast<std::int32_t>(many.size() / 14));
}

TEST_F(ScriptTest, DamagedScriptsEndCleanly) {
    engine.setStepLimit(5000);
    std::vector<std::string> seeds;
    for (const auto& e : std::filesystem::directory_iterator(SCRIPT_CASES))
        seeds.push_back(readFile((e.path() / "script").string()));
    ASSERT_FALSE(seeds.empty());
    std::mt19937 random(12345);
    const std::string pieces = "(){};,\"/*+-!#~=<>[]0123456789abz_ \n\\";
    for (int n = 0; n < 600; ++n) {
        std::string script = seeds[random() % seeds.size()];
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0 && !script.empty(); --edits) {
            const std::size_t at = random() % script.size();
            const std::size_t len = 1 + random() % 8;
            switch (random() % 3) {
            case 0: script.erase(at, len); break;
            case 1: script.insert(at, script.substr(at, len)); break;
            default: script.insert(script.begin() + static_cast<std::ptrdiff_t>(at),
                                   pieces[random() % pieces.size()]);
            }
        }
        SCOPED_TRACE(script);
        te.load("some text\nand more\n|");
        run(script);
        ASSERT_TRUE(engine.idle());
        ASSERT_EQ(te.broken(), "");
    }
}

} // namespace
