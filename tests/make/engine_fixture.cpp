// Test helpers for the make engine: exact file times and an engine over a temporary folder.
#include "engine_fixture.h"

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>

namespace make_testing {

// Both access and modification time get the same value; a failed call fails the test and names the
// path.
void setTime(const std::string& path, long long seconds, long nanoseconds) {
    timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = nanoseconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

EngineTest::EngineTest() {
    makeFile = dir.file("project.mak");
    engine = std::make_unique<anvil::MakeEngine>(window, config());
}

anvil::EngineConfig EngineTest::config() const {
    anvil::EngineConfig c;
    c.runPath = "/run/here";
    // 16u << 20 is 16 × 1,048,576 = 16,777,216 bytes.
    c.areaSize = 16u << 20;
    c.commandFile = dir.file("ANVK1234.sh");
    return c;
}

std::string EngineTest::file(const std::string& name, long long seconds, std::string_view text) {
    std::string path = dir.file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of this statement, so the write lands before
    // setTime and cannot disturb the time set next.
    std::ofstream(path, std::ios::binary) << text;
    setTime(path, seconds);
    return path;
}

bool EngineTest::load(std::string_view text, bool reset) {
    std::ofstream(makeFile, std::ios::binary) << text;
    bool loaded = engine->loadText(text, makeFile);
    // The variables pass runs whether or not loadText succeeded.
    engine->getvars();
    // Resetting after the variables pass drops that pass's window output, so tests see only what
    // follows.
    if (reset) window.reset();
    return loaded;
}

std::string EngineTest::testMake() {
    window.reset();
    engine->make(anvil::MakeMode::Test);
    return window.results();
}

std::string EngineTest::evaluate(std::string_view text, anvil::Selector selector,
                                 anvil::ValueEnd end) {
    // The 0x1A end mark closes the value the engine reads.
    std::string source = std::string(text) + '\x1A';
    std::string value;
    bool done = engine->runProtected(
        anvil::kMakemake, [&] { value = engine->evaluateValue(source.c_str(), selector, end); });
    // A false return from runProtected means the pass stopped, and the collected value is then
    // ignored.
    return done ? value : "STOP";
}

std::string EngineTest::emit(std::string_view text, anvil::Selector selector, anvil::ValueEnd end) {
    // A test make sends output lines to the Results sink; the loaded text's own make comes first.
    engine->make(anvil::MakeMode::Test);
    // Clearing after the make keeps only the lines that emitText writes.
    window.reset();
    std::string source = std::string(text) + '\x1A';
    bool done = engine->runProtected(anvil::kMakemake,
                                     [&] { engine->emitText(source.c_str(), selector, end); });
    return done ? window.results() : "STOP";
}

} // namespace make_testing
