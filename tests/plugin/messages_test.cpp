// Compiler message lines, the include scan, the build memory and the make text ^build writes.
#include "plugin/build_functions.h"
#include "plugin/build_memory.h"
#include "plugin/compiler_messages.h"
#include "plugin/include_scan.h"
#include "plugin/message_columns.h"

#include "engine_fixture.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace {

using namespace anvbuild;

TEST(CompilerMessages, LinesOfBothForms) {
    struct Case {
        const char* line;
        bool message;
        const char* file;
        std::uint32_t line_, column;
    };
    const Case cases[] = {
        {"a.c(12:5) : error E1: bad", true, "a.c", 12, 4},
        {"src/x.c:3:7: error: expected ';'", true, "src/x.c", 3, 6},
        {"/p q/x.c:3:7: warning: unused (f)", true, "/p q/x.c", 3, 6},
        {"x.c:9:1: note: declared here", true, "x.c", 9, 0},
        {"x.c:2:1: fatal error: y.h: No such file", true, "x.c", 2, 0},
        {"x.c:120: error: no column", true, "x.c", 120, 0},
        {"x.c:70000:80000: error: far", true, "x.c", 70000, 79999},
        {"x.c:99999999999:1: error: huge", true, "x.c", 4294967295u, 0},
        {"cc1: warning: command line option", true, "", 0, 0}, // no "(": no file
        {"collect2: error: ld returned 1 exit status", true, "", 0, 0},
        {"b.c(3) : fatal C1: x", true, "b.c", 3, 0},
        // A program's own messages name no file, whatever stands in parentheses.
        {"/usr/bin/ld: warning: libfoo.so (needed by libbar.so) not found", true, "", 0, 0},
        {"ld: a.c(3) : error x", true, "", 0, 0},
        {"/usr/bin/ld: a.c:5:3: error: x", true, "", 0, 0},
        // The linker names the source of an object without a line: its start.
        {"m.c:(.text+0x5): undefined reference to `foo'", true, "m.c", 0, 0},
        {"/p q/m.c:(.text.startup+0x1a): multiple definition of `x'", true, "/p q/m.c", 0, 0},
        {"/usr/bin/ld: /tmp/cc.o: in function `main':", false, "", 0, 0},
        {"/usr/bin/ld: m.c:(.text+0x5): undefined reference", false, "", 0, 0},
        {"x.c: In function 'main':", false, "", 0, 0},
        {"x.c:3:7: In some other form", false, "", 0, 0},
        {"all is well", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::optional<CompilerMessage> m = parseMessageLine(c.line);
        ASSERT_EQ(m.has_value(), c.message);
        if (!m) continue;
        EXPECT_EQ(m->file, c.file);
        EXPECT_EQ(m->line, c.line_);
        EXPECT_EQ(m->column, c.column);
        EXPECT_EQ(m->text, c.line);
    }
}

TEST(CompilerMessages, OnlyTheGnuFormCountsDisplayColumns) {
    EXPECT_TRUE(parseMessageLine("t.c:2:25: error: x")->displayColumn);
    EXPECT_FALSE(parseMessageLine("t.c(2:25) : error: x")->displayColumn);
    EXPECT_FALSE(parseMessageLine("t.c:(.text+0x5): undefined reference to `x'")->displayColumn);
}

// Display columns (from 0) to byte columns on the line, as the compiler counts them.
TEST(MessageColumns, DisplayColumnsBecomeByteColumns) {
    struct Case {
        const char* line;
        std::uint32_t cells, bytes;
    };
    const Case cases[] = {
        {"int x = y;", 8, 8},                 // plain ASCII: the same
        {"\t\treturn y;", 23, 9},             // each TAB to the next multiple of 8
        {"\t\treturn y;", 16, 2},
        {"  \tx", 8, 3},                      // a TAB after blanks reaches the same stop
        {"\tx", 3, 0},                        // inside a TAB: the TAB
        {"\t/* \xC3\xA9 */ int z = w;", 24, 18}, // e with acute: 2 bytes, 1 cell
        {"\xE4\xB8\xAD\xE6\x96\x87 = x;", 7, 9}, // two wide characters: 2 cells each
        {"\xE4\xB8\xAD = x;", 1, 0},         // inside a wide character: its first byte
        {"e\xCC\x81x", 1, 3},                 // a combining mark takes no cell
        {"e\xCC\x81", 1, 3},
        {"\xFF\xFEx", 2, 2},                  // a byte that is no character: one cell
        {"ab", 5, 5},                          // beyond the end: as far past it
        {"\tab", 12, 5},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(byteColumn(c.line, c.cells), c.bytes);
    }
    EXPECT_EQ(cellWidth(U'a'), 1);
    EXPECT_EQ(cellWidth(U'\u4E2D'), 2);
    EXPECT_EQ(cellWidth(U'\uFF21'), 2); // fullwidth A
    EXPECT_EQ(cellWidth(U'\U0001F600'), 2);
    EXPECT_EQ(cellWidth(U'\u0301'), 0);
}

TEST(MessageColumns, ReadsOneLineOfARegularFile) {
    testing_support::TempDir dir;
    std::string path = dir.write("t.c", "one\r\n\ttwo\n\nlast");
    EXPECT_EQ(readFileLine(path, 1), "one");
    EXPECT_EQ(readFileLine(path, 2), "\ttwo");
    EXPECT_EQ(readFileLine(path, 3), "");
    EXPECT_EQ(readFileLine(path, 4), "last");
    EXPECT_EQ(readFileLine(path, 5), std::nullopt);
    EXPECT_EQ(readFileLine(path, 0), std::nullopt);
    EXPECT_EQ(readFileLine(dir.file("gone.c"), 1), std::nullopt);
    std::string fifo = dir.file("fifo.c");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readFileLine(fifo, 1), std::nullopt); // never waits for a writer
}

TEST(CompilerMessages, ScanCollectsFilesOnceSortedAndLeavesTheOffsetAtZero) {
    std::string text = "cc -c b.c\nb.c:1:2: error: one\r\nz.c:1:1: warning: w\n"
                       "a.c(4:2) : error: two\nb.c:5:1: error: three\nplain\n" +
                       std::string(300, 'x') + ": error: long";
    KedgeShareDescriptor output{};
    output.text = text.data();
    output.length = static_cast<std::uint32_t>(text.size());
    MessageScan scan = scanMessages(output);
    const std::vector<CompilerMessage>& messages = scan.messages;
    EXPECT_EQ(output.scanOffset, 0u);
    EXPECT_FALSE(scan.full);
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].text, "b.c:1:2: error: one"); // the CR went with the line end
    EXPECT_EQ(messages[4].text.size(), kMessageShown);
    EXPECT_EQ(messageFiles(messages), (std::vector<std::string>{"a.c", "b.c", "z.c"}));
    // File by file, each file's messages in output order; the one without a file left out.
    EXPECT_EQ(messagesByFile(messages), (std::vector<std::size_t>{2, 0, 3, 1}));
}

// The kept list stops at its bound and says so; the messages before it stay whole.
TEST(CompilerMessages, TheKeptListStopsAtItsBound) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "f" + std::to_string(i) + ".c:1:1: error: x\n";
    KedgeShareDescriptor output{};
    output.text = text.data();
    output.length = static_cast<std::uint32_t>(text.size());
    const std::size_t one = keptSize(*parseMessageLine("f10.c:1:1: error: x"));
    MessageScan scan = scanMessages(output, 20 * one);
    EXPECT_TRUE(scan.full);
    ASSERT_EQ(scan.messages.size(), 20u);
    EXPECT_EQ(scan.messages.back().text, "f19.c:1:1: error: x");
    EXPECT_EQ(output.scanOffset, 0u);
    EXPECT_FALSE(scanMessages(output).full);
}

// A scan told to stop ends before the output does.
TEST(CompilerMessages, AScanToldToStopEndsEarly) {
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "f.c:1:1: error: x\n";
    KedgeShareDescriptor output{};
    output.text = text.data();
    output.length = static_cast<std::uint32_t>(text.size());
    int asked = 0;
    MessageScan scan = scanMessages(output, kMessageListBound, [&asked] { return ++asked == 2; });
    EXPECT_TRUE(scan.stopped);
    EXPECT_EQ(asked, 2);
    EXPECT_LT(scan.messages.size(), 10000u);
    EXPECT_EQ(output.scanOffset, 0u);
}

TEST(CompilerMessages, CutNeverSplitsACharacter) {
    std::string text = std::string(259, 'a') + "\xC3\xA9" + "b";
    EXPECT_EQ(cutText(text, 260), std::string(259, 'a'));
    EXPECT_EQ(cutText("short", 260), "short");
}

TEST(IncludeScan, WhichLinesNameAHeader) {
    struct Case {
        const char* line;
        IncludeLine kind;
        const char* name;
    };
    const Case cases[] = {
        {"  #include \"x.h\"", IncludeLine::Header, "x.h"},
        {"#include\t\"sub dir/y.h\" // \"z.h\"", IncludeLine::Header, "sub dir/y.h"},
        {"\t#include \"x.h\"", IncludeLine::None, ""}, // a tab before it
        {"#include <stdio.h>", IncludeLine::None, ""},
        {"#include <stdio.h> /* for \"printf\" */", IncludeLine::None, ""},
        {"#include \"open.h", IncludeLine::None, ""}, // no closing quote
        {"#include \"\"", IncludeLine::None, ""},
        {"x = 1; #include \"x.h\"", IncludeLine::None, ""},
        {"#include \"a;b.h\"", IncludeLine::Refused, "a;b.h"},
        {"#include \"a$x.h\"", IncludeLine::Refused, "a$x.h"},
        {"#include \"^out{ rm -rf x }.h\"", IncludeLine::Refused, "^out{ rm -rf x }.h"},
        {"#include \"a\x01.h\"", IncludeLine::Refused, "a\x01.h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string name;
        EXPECT_EQ(includeLine(c.line, name), c.kind);
        EXPECT_EQ(name, c.name);
    }
}

TEST(IncludeScan, ReadsRegularFilesOnly) {
    testing_support::TempDir dir;
    std::string source = dir.write(
        "a.c", "#include \"a.h\"\r\n" + std::string(5000, ' ') + "#include \"lost.h\"\n" +
                   "#include \"b;.h\"\n#include \"last.h\"");
    IncludeScan scan;
    ASSERT_EQ(scanIncludes(source, scan), 0u);
    EXPECT_EQ(scan.headers, (std::vector<std::string>{"a.h", "last.h"}));
    EXPECT_EQ(scan.refused, (std::vector<std::string>{"b;.h"}));
    ASSERT_EQ(scanIncludes(dir.write("empty.c", ""), scan), 0u);
    EXPECT_TRUE(scan.headers.empty());
    EXPECT_EQ(scanIncludes(dir.file("missing.c"), scan), platform::rc::FileNotFound);
    std::string fifo = dir.file("fifo.c");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(scanIncludes(fifo, scan), platform::rc::AccessDenied); // never waits for a writer
    EXPECT_EQ(scanIncludes(dir.path(), scan), platform::rc::AccessDenied);
}

// Headers reached through headers, at any depth: each once, cycles harmless, each file read once
// however many sources reach it.
TEST(HeaderIndex, FollowsHeadersThroughHeaders) {
    testing_support::TempDir dir;
    const std::string work = dir.path();
    std::filesystem::create_directory(dir.file("sub"));
    dir.write("a.c", "#include \"lua.h\"\n#include \"lua.h\"\n#include \"gone.h\"\n");
    dir.write("b.c", "#include \"lauxlib.h\"\n");
    dir.write("lua.h", "#include \"luaconf.h\"\n#include \"lua.h\"\n");
    dir.write("luaconf.h", "#include \"sub/deep.h\"\n#include \"bad;name.h\"\n");
    dir.write("lauxlib.h", "#include \"lua.h\"\n");
    // Found beside the header that includes it: named by its full path, as the work path
    // would not find it by its name.
    dir.write("sub/deep.h", "#include \"near.h\"\n#include \"luaconf.h\"\n#include \"none.h\"\n");
    dir.write("sub/near.h", "#include \"../lua.h\"\n");
    HeaderIndex index;
    ReachedHeaders a, b;
    ASSERT_EQ(index.reach(dir.file("a.c"), work, a), 0u);
    EXPECT_EQ(a.names, (std::vector<std::string>{"lua.h", "gone.h", "luaconf.h", "sub/deep.h",
                                                 dir.file("sub/near.h")}));
    ASSERT_EQ(a.refused.size(), 1u);
    EXPECT_EQ(a.refused[0].file, dir.file("luaconf.h"));
    EXPECT_EQ(a.refused[0].name, "bad;name.h");
    const std::size_t read = index.filesRead();
    ASSERT_EQ(index.reach(dir.file("b.c"), work, b), 0u);
    EXPECT_EQ(b.names, (std::vector<std::string>{"lauxlib.h", "lua.h", "luaconf.h", "sub/deep.h",
                                                 dir.file("sub/near.h")}));
    EXPECT_EQ(index.filesRead(), read + 2); // b.c and lauxlib.h; the rest was known

    // A changed header is read again: what it includes now counts.
    dir.write("sub/near.h", "#include \"more.h\"\n");
    dir.write("sub/more.h", "");
    make_testing::setTime(dir.file("sub/near.h"), 5000);
    ASSERT_EQ(index.reach(dir.file("b.c"), work, b), 0u);
    EXPECT_EQ(b.names.back(), dir.file("sub/more.h"));

    EXPECT_EQ(index.reach(dir.file("gone.c"), work, b), platform::rc::FileNotFound);
    EXPECT_EQ(index.reach(dir.path(), work, b), platform::rc::AccessDenied);
}

TEST(BuildMemory, GrowsByPagesUpToItsReserveAndShrinksBack) {
    BuildMemory memory;
    ASSERT_EQ(memory.reserve(kBuildMemoryReserve + 3 * platform::kPageSize), 0u);
    EXPECT_EQ(memory.assign("head{"), 0u);
    EXPECT_EQ(memory.committed(), platform::kPageSize);
    EXPECT_EQ(memory.append(std::string(5000, 'x')), 0u);
    EXPECT_EQ(memory.committed(), 2 * platform::kPageSize);
    EXPECT_EQ(memory.length(), 5005u);
    // Three pages would reach the reserve at the top: refused, the text unchanged.
    EXPECT_EQ(memory.append(std::string(4000, 'y')), platform::rc::NotEnoughMemory);
    EXPECT_EQ(memory.length(), 5005u);
    EXPECT_EQ(std::string(memory.text()).substr(0, 5), "head{");
    EXPECT_EQ(memory.trim(), 0u);
    EXPECT_EQ(memory.length(), 0u);
    EXPECT_EQ(memory.committed(), platform::kPageSize);
    memory.region().failCommitsWith(platform::rc::NotEnoughMemory);
    EXPECT_EQ(memory.assign(std::string(6000, 'z')), platform::rc::NotEnoughMemory);
}

TEST(BuildText, ValuesReadBackAsThemselves) {
    EXPECT_EQ(makeText("src/a.c"), "src/a.c");
    EXPECT_EQ(makeText("/p q/a.c"), "/p q/a.c");
    EXPECT_EQ(makeText("/p$x;y/a.c"), "\"/p$x;y/a.c\"");
    EXPECT_EQ(makeText("/q\"%/a.c"), "\"/q%\"%%/a.c\"");
    EXPECT_EQ(makeText("\"a"), "\"\"a\""); // the first byte is content as it is
    EXPECT_EQ(makeText(" lead"), "\" lead\"");
    EXPECT_EQ(makeText(""), "");
}

TEST(BuildText, TheArgumentListEndsAtItsOwnParenthesis) {
    const char* plain = "^build(a.o, cc -c a.c, 0){ a.c; }\x1A";
    EXPECT_EQ(argumentListEnd(plain), plain + 24);
    const char* quoted = "^build(a.o, \"cc -DX=f(1) %\" x\", 0){ a.c; }\x1A";
    EXPECT_EQ(*argumentListEnd(quoted), ')');
    EXPECT_EQ(argumentListEnd(quoted), std::strchr(quoted, '{') - 1);
    EXPECT_EQ(argumentListEnd("^build{ a.c; }\x1A"), nullptr);
    EXPECT_EQ(argumentListEnd("^build(a.o, \"open\x1A"), nullptr);
}

} // namespace
