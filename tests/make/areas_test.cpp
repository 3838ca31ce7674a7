// The four areas: page commits, the low-memory warning, commit failures, marks, entries, the make
// text.
#include "make/make_buffer.h"
#include "make/stamp_table.h"
#include "make/string_buffer.h"
#include "make/work_area.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using anvil::Entry;
using anvil::EntryKind;
using anvil::GrowArea;
using platform::kPageSize;

// Counts low-memory warnings and failed commits, and keeps the code of the last failure.
struct CountingObserver : anvil::AreaObserver {
    int warnings = 0;
    int failures = 0;
    platform::ReturnCode code = 0;
    void lowMemory(const GrowArea&) override { ++warnings; }
    void commitFailed(const GrowArea&, platform::ReturnCode c) override {
        ++failures;
        code = c;
    }
};

// Committing happens in whole pages. Asking for exactly the committed two pages commits nothing
// more, and the memset shows that every committed byte is writable.
TEST(GrowArea, CommitsWholePagesBeyondWhatIsAskedAndWarnsNearTheEnd) {
    CountingObserver observer;
    GrowArea area("test");
    ASSERT_EQ(area.reserve(64 * kPageSize, &observer), 0u);
    EXPECT_EQ(area.committed(), 0u);
    // n more bytes commit (n / 4096) + 1 pages.
    ASSERT_TRUE(area.ensure(100));
    EXPECT_EQ(area.committed(), kPageSize);
    ASSERT_TRUE(area.ensure(kPageSize + 1));
    EXPECT_EQ(area.committed(), 2 * kPageSize);
    ASSERT_TRUE(area.ensure(2 * kPageSize)); // already there
    EXPECT_EQ(area.committed(), 2 * kPageSize);
    std::memset(area.base(), 'x', area.committed());
    EXPECT_EQ(observer.warnings, 0);
    // Reaching the last 128 KB of the reserve warns first, then commits.
    ASSERT_TRUE(area.ensure(64 * kPageSize - anvil::kLowMemoryMargin));
    EXPECT_EQ(observer.warnings, 1);
    // Beyond the reserve the commit fails.
    EXPECT_FALSE(area.ensure(65 * kPageSize));
    EXPECT_EQ(observer.failures, 1);
    EXPECT_EQ(observer.code, platform::rc::NotEnoughMemory);
}

// Once failCommitsWith is set, the first commit fails, it is reported once, and nothing is
// committed.
TEST(GrowArea, ReportsAFailingCommit) {
    CountingObserver observer;
    GrowArea area("test");
    ASSERT_EQ(area.reserve(1 << 20, &observer), 0u);
    area.failCommitsWith(platform::rc::NotEnoughMemory);
    EXPECT_FALSE(area.ensure(10));
    EXPECT_EQ(observer.failures, 1);
    EXPECT_EQ(area.committed(), 0u);
}

// mark() points at the current end and already reads as an empty string. After releasing back to a
// mark, used() is 4 again and the earlier value is still terminated.
TEST(StringBuffer, MarkAndReleaseKeepValuesTerminated) {
    CountingObserver observer;
    anvil::StringBuffer strings;
    ASSERT_EQ(strings.reserve(1 << 20, &observer), 0u);
    EXPECT_STREQ(strings.mark(), "");
    char* start = strings.mark();
    strings.append("abc");
    strings.append('d');
    EXPECT_STREQ(start, "abcd");
    char* mark = strings.mark();
    strings.append(std::string(10000, 'z'));
    EXPECT_EQ(strings.size(), 10004u);
    strings.release(mark);
    EXPECT_STREQ(start, "abcd");
    EXPECT_EQ(strings.area().used(), 4u);
    // A pointer before the buffer's start is ignored rather than releasing anything.
    strings.release(start - 1); // outside: ignored
    EXPECT_STREQ(start, "abcd");
}

// Builds an entry whose name and value lengths come from strlen; tests change the fields they need
// afterwards.
Entry named(EntryKind kind, const char* name, const char* value = "") {
    Entry e{};
    e.kind = kind;
    e.name = name;
    e.nameLength = static_cast<std::int32_t>(std::strlen(name));
    e.value = value;
    e.valueLength = static_cast<std::uint32_t>(std::strlen(value));
    return e;
}

// An index n selects the nth match of the chosen kinds. Variables skips the Action entry, but
// VariablesActions finds it first because it was appended first. "a" and "ab" do not match each
// other.
TEST(WorkArea, LookUpsReturnTheFirstOrNthMatchAndForgetTruncatedEntries) {
    CountingObserver observer;
    anvil::WorkArea work;
    ASSERT_EQ(work.reserve(1 << 20, &observer), 0u);
    work.append(named(EntryKind::Action, "a", "action"));
    work.append(named(EntryKind::Variable, "a", "first"));
    work.append(named(EntryKind::Variable, "a", "second"));
    work.append(named(EntryKind::Variable, "ab", "longer"));
    using anvil::Selector;
    EXPECT_EQ(work.findName("a", Selector::Variables)->valueText(), "first");
    EXPECT_EQ(work.findName("a", Selector::Variables, 1)->valueText(), "second");
    EXPECT_EQ(work.findName("a", Selector::Variables, 2), nullptr);
    EXPECT_EQ(work.findName("a", Selector::VariablesActions)->valueText(), "action");
    EXPECT_EQ(work.findName("ab", Selector::Variables)->valueText(), "longer");
    EXPECT_EQ(work.findName("b", Selector::Variables), nullptr);

    std::uint32_t mark = work.count();
    work.append(named(EntryKind::Target, "/p/app", "/p/app"));
    work.append(named(EntryKind::File, ".c", "/p/a.c"));
    work.append(named(EntryKind::Variable, "late", "x"));
    EXPECT_NE(work.findTarget("/p/app"), nullptr);
    EXPECT_EQ(work.findFile("/p/a.c")->nameText(), ".c");
    EXPECT_EQ(work.files().size(), 1u);
    // Truncating to the earlier count also forgets the target, the file and files(), while the
    // entries before the mark are still found.
    work.truncate(mark);
    EXPECT_EQ(work.findTarget("/p/app"), nullptr);
    EXPECT_EQ(work.findFile("/p/a.c"), nullptr);
    EXPECT_EQ(work.findName("late", Selector::Variables), nullptr);
    EXPECT_TRUE(work.files().empty());
    EXPECT_EQ(work.findName("a", Selector::Variables)->valueText(), "first");
}

// findMenu(11) returns the item, which carries 11 only in nameLength while its menuId is 10. The
// item also differs from the header in its valueLength of 1.
TEST(WorkArea, MenusAreFoundByIdAcrossHeadersAndItems) {
    CountingObserver observer;
    anvil::WorkArea work;
    ASSERT_EQ(work.reserve(1 << 20, &observer), 0u);
    Entry header = named(EntryKind::Menu, "Build");
    header.nameLength = 10;
    header.menuId = 10;
    work.append(header);
    Entry item = named(EntryKind::Menu, "Debug");
    item.nameLength = 11;
    item.menuId = 10;
    item.valueLength = 1;
    work.append(item);
    EXPECT_TRUE(work.findMenu(10)->isMenuHeader());
    EXPECT_FALSE(work.findMenu(11)->isMenuHeader());
    EXPECT_EQ(work.findMenu(12), nullptr);
}

class MakeBufferTest : public ::testing::Test {
protected:
    // The buffer gets a 64-page reserve, which the overflow test relies on.
    void SetUp() override { ASSERT_EQ(buffer.reserve(64 * kPageSize, &observer), 0u); }
    std::string text() const { return std::string(buffer.view()); }
    CountingObserver observer;
    anvil::MakeBuffer buffer;
    testing_support::TempDir dir;
};

// The text always ends with one 0x1A followed by a NUL. An empty file adds nothing, a file that
// ends in 0x1A does not add a second one, and the next file goes in where the mark was, so
// "vars\x1A" then "make" gives "varsmake\x1A".
TEST_F(MakeBufferTest, JoinsFilesWithOneEofMarkAndANulAfterIt) {
    const struct {
        const char* name;
        std::string contents;
        std::string joined;
    } steps[] = {
        {"include", "inc\n", "inc\n\x1A"},
        {"empty", "", "inc\n\x1A"},
        {"marked", "vars\x1A", "inc\nvars\x1A"},
        {"make", "make", "inc\nvarsmake\x1A"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(buffer.appendFile(dir.write(step.name, step.contents)), 0u);
        EXPECT_EQ(text(), step.joined);
        EXPECT_EQ(buffer.text()[buffer.length()], '\0');
    }
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    // After clear(), even an empty file leaves the end mark.
    ASSERT_EQ(buffer.appendFile(dir.write("alone", "")), 0u);
    EXPECT_EQ(text(), "\x1A");
}

TEST_F(MakeBufferTest, RefusesWhatCannotBeLoadedAndKeepsTheText) {
    ASSERT_EQ(buffer.appendText("keep"), 0u);
    EXPECT_EQ(buffer.appendFile(dir.file("missing")), platform::rc::FileNotFound);
    EXPECT_EQ(buffer.appendFile(dir.path()), platform::rc::AccessDenied);
    std::string big(64 * kPageSize, 'b');
    // A 64-page file does not fit beside "keep" and the end mark in the 64-page reserve. After
    // each refusal the earlier text is left as it was.
    EXPECT_EQ(buffer.appendFile(dir.write("big", big)), platform::rc::BufferOverflow);
    EXPECT_EQ(buffer.appendText(big), platform::rc::BufferOverflow);
    EXPECT_EQ(text(), "keep\x1A");
}

// A pipe is read to its end when it has a writer; one without a writer, a device or a folder is
// refused at once, never waited for.
TEST_F(MakeBufferTest, ReadsPipesWithAWriterAndRefusesTheRestWithoutWaiting) {
    // The FIFO has no writer yet, so an open that waited would hang. It must be refused with
    // AccessDenied, as are /dev/null and the folder.
    ASSERT_EQ(buffer.appendText("keep;"), 0u);
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string refused[] = {fifo, "/dev/null", dir.path()};
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(buffer.appendFile(path), platform::rc::AccessDenied);
        EXPECT_EQ(text(), "keep;\x1A");
    }

    // A writer that is still writing: the text is read until it closes the pipe.
    int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "first ", 6), 6);
    std::thread slow([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(writer, "second", 6), 6);
        ::close(writer);
    });
    EXPECT_EQ(buffer.appendFile(fifo), 0u);
    slow.join();
    EXPECT_EQ(text(), "keep;first second\x1A");

    // A writer that wrote and went away (a shell's "<(cat file)" after cat ended).
    int ends[2];
    // This pipe holds data but its write end is already closed. Read through its /proc path, it
    // gives " third" and then end of file.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::write(ends[1], " third", 6), 6);
    ::close(ends[1]);
    EXPECT_EQ(buffer.appendFile("/proc/self/fd/" + std::to_string(ends[0])), 0u);
    ::close(ends[0]);
    EXPECT_EQ(text(), "keep;first second third\x1A");
}

// The pass's stamp table keeps every path it was given, found again exactly, across growth and
// after being cleared for the next pass.
TEST(StampTable, FindsEveryPathItKeptAndForgetsThemWhenCleared) {
    // Every third path gets no stamp. Re-inserting "/a/1" replaces its stamp, so the size is 5000
    // + "" + the long path = 5002. Lookups are exact, so neither "/a/" nor "/a/5000" is found. The
    // second round shows the table is usable again after clear().
    anvil::StampTable table;
    const std::string longPath(70000, 'p'); // longer than one block of the path store
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(table.find("/a/0"), nullptr);
        for (int i = 0; i < 5000; ++i)
            table.insert("/a/" + std::to_string(i),
                         i % 3 ? std::optional<std::uint64_t>(i) : std::nullopt);
        table.insert("", 7);
        table.insert(longPath, 8);
        table.insert("/a/1", 11); // a second insert replaces the stamp
        EXPECT_EQ(table.size(), 5002u);
        for (int i = 2; i < 5000; ++i) {
            const std::optional<std::uint64_t>* stamp = table.find("/a/" + std::to_string(i));
            ASSERT_NE(stamp, nullptr) << i;
            EXPECT_EQ(*stamp, i % 3 ? std::optional<std::uint64_t>(i) : std::nullopt) << i;
        }
        EXPECT_EQ(*table.find("/a/1"), 11u);
        EXPECT_EQ(*table.find(""), 7u);
        EXPECT_EQ(*table.find(longPath), 8u);
        EXPECT_EQ(table.find("/a/5000"), nullptr);
        EXPECT_EQ(table.find("/a/"), nullptr);
        table.clear();
        EXPECT_EQ(table.size(), 0u);
    }
}

// The engine's side of the memory rules: the PANIC box and the fatal commit path.
TEST(EngineMemory, WarnsThenEndsWorkWhenACommitFails) {
    make_testing::RecorderWindow window;
    testing_support::TempDir dir;
    anvil::EngineConfig config;
    // A 256 KB area per reserve: the 150 KB text reaches into the last 128 KB and raises the PANIC
    // box, while 300 KB is refused with an error box and is not fatal.
    config.areaSize = 256 * 1024;
    config.commandFile = dir.file("cmd.sh");
    anvil::MakeEngine engine(window, config);
    ASSERT_TRUE(engine.usable());
    // A text that reaches into the last 128 KB of the MakeBuffer's reserve.
    ASSERT_TRUE(engine.loadText(std::string(150 * 1024, ' ')));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "PANIC 41 ALMOST OUT OF MEMORY");
    EXPECT_EQ(window.boxes[0].caption, "Error");
    // More than the reserve holds is refused, not fatal.
    EXPECT_FALSE(engine.loadText(std::string(300 * 1024, ' ')));
    EXPECT_EQ(window.boxes.back().text, "Error 22 Cannot load File");
    EXPECT_TRUE(window.fatalText.empty());
    // A variable whose expansion outgrows the StringBuffer's reserve is fatal.
    std::string text = "^vars{ a = $b$b$b$b$b$b$b$b; b = $c$c$c$c$c$c$c$c; "
                       "c = $d$d$d$d$d$d$d$d; d = \"" +
                       std::string(1000, 'd') + "\"; } ^out{ $a; }";
    ASSERT_TRUE(engine.loadText(text));
    engine.getvars();
    engine.make(anvil::MakeMode::Test);
    EXPECT_EQ(window.fatalCaption, "FATAL Error rc = 8");
    EXPECT_EQ(window.fatalText, "Memory commit Failed! Exit");
    // After the fatal commit the engine is unusable, and getvars returns false.
    EXPECT_FALSE(engine.usable());
    EXPECT_FALSE(engine.getvars()); // no more work
}

TEST(EngineMemory, AreasThatCannotBeReservedAreFatal) {
    make_testing::RecorderWindow window;
    anvil::EngineConfig config;
    // 1 << 62 bytes cannot be reserved, so construction already leaves the engine unusable with
    // the allocation failure text.
    config.areaSize = std::size_t(1) << 62;
    anvil::MakeEngine engine(window, config);
    EXPECT_FALSE(engine.usable());
    EXPECT_EQ(window.fatalText, "Memory allocate Failed! Exit");
}

} // namespace
