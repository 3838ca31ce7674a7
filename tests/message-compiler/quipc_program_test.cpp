// The quipc program end to end: runs the built binary on sources in a temporary folder.
#include "compiler.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::fileExists;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TempDir;

const std::string kBanner =
    "WESTHOLM MESSAGE COMPILER V1.01\nCompiles message sources into message files\n\n";
const std::string kClosing = "\ncompilation complete\n";

// Runs the built program with these arguments after its own path, and feeds input to it on
// standard input.
testing_support::ProgramResult quipc(const std::vector<std::string>& args,
                                     const std::string& input = {}) {
    std::vector<std::string> argv{QUIPC_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, input);
}

// The MESS header, then each record as a length, an 8-byte id and the text: 0x14 is the 20 bytes
// of the header text and 0x3C the 60 bytes of the frame line.
const std::string kExampleRecords =
    std::string("MESS") + std::string("\x14\x00", 2) + "HDR00001Basic information:-\n" +
    std::string("\x3C\x00", 2) + "FRAME001" +
    "\tFrame %1d: %2d objects, width = %3s, angle = %4.4f degrees\n";

TEST(QuipcProgram, UsageForAnyOtherArgumentCount) {
    // No arguments and two arguments each print the banner, the example source and the usage line,
    // and exit with 1.
    for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"a.src", "b.src"}}) {
        auto r = quipc(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, kBanner + quipc::kExampleSource + "usage:- quipc <sourcefile>\n");
    }
}

TEST(QuipcProgram, BuiltInExampleCompiles) {
    TempDir dir;
    auto src = dir.write("example.src", quipc::kExampleSource);
    // Two definitions give two dots, and the output takes the source name with .msg in place of
    // .src.
    auto r = quipc({src});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner + ".." + kClosing);
    EXPECT_EQ(readFile(dir.file("example.msg")), kExampleRecords);
}

TEST(QuipcProgram, CrLfSourceCompilesLikeLf) {
    TempDir dir;
    std::string lf = "// greeting\nHI=\"Hello,\\\n   world\\n\";\nBYE=\"a\nb\";\n";
    std::string crlf;
    // Every LF becomes CR LF, including the raw line end inside BYE's text.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_EQ(quipc({dir.write("lf.src", lf)}).exitCode, 0);
    ASSERT_EQ(quipc({dir.write("crlf.src", crlf)}).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("crlf.msg")), readFile(dir.file("lf.msg")));
    // The continuation drops the line end and the blanks after it, leaving 12 bytes, 0x0C, while
    // BYE keeps its raw line end as a lone LF, 3 bytes in all.
    EXPECT_EQ(readFile(dir.file("lf.msg")), "MESS" + std::string("\x0C\x00", 2) +
                                                "HI~~~~~~Hello,world\n" +
                                                std::string("\x03\x00", 2) + "BYE~~~~~a\nb");
}

TEST(QuipcProgram, ReadOnlyAndHiddenSourcesCompileInFull) {
    TempDir dir;
    // The source is made read-only after it is written; compiling only needs to read it.
    auto ro = dir.write("ro.src", "A=1;");
    ::chmod(ro.c_str(), 0444);
    // A name that starts with a dot still has only .src replaced, so its output is .hidden.msg.
    auto hidden = dir.write(".hidden.src", "A=1;");
    for (const auto& [src, out] : {std::pair{ro, dir.file("ro.msg")},
                                   std::pair{hidden, dir.file(".hidden.msg")}}) {
        SCOPED_TRACE(src);
        EXPECT_EQ(quipc({src}).exitCode, 0);
        EXPECT_EQ(readFile(out), "MESS" + std::string("\x01\x00", 2) + "A~~~~~~~1");
    }
}

TEST(QuipcProgram, TinySourcesGiveJustTheHeader) {
    TempDir dir;
    // An empty source and a one-byte source both give no dots and a file that holds only the MESS
    // header.
    for (std::string bytes : {std::string(), std::string("\x1A")}) {
        auto r = quipc({dir.write("tiny.src", bytes)});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, kBanner + kClosing);
        EXPECT_EQ(readFile(dir.file("tiny.msg")), "MESS");
    }
}

TEST(QuipcProgram, CompileErrorKeepsPartialOutput) {
    TempDir dir;
    auto r = quipc({dir.write("bad.src", "A=1;\nB=\"open\n")});
    EXPECT_EQ(r.exitCode, 1);
    // A compile error still prints the closing line and keeps the records written before it, but
    // the exit code is 1.
    EXPECT_EQ(r.out, kBanner + "..Error 26: quotes at eof:-\n\"open\n" + kClosing);
    EXPECT_EQ(readFile(dir.file("bad.msg")), "MESS" + std::string("\x01\x00", 2) + "A~~~~~~~1");
}

TEST(QuipcProgram, MissingSource) {
    TempDir dir;
    auto missing = dir.file("none.src");
    auto r = quipc({missing});
    EXPECT_EQ(r.exitCode, 1);
    // A missing source stops the run before compiling: there is no closing line and no output
    // file.
    EXPECT_EQ(r.out, kBanner + "\n" + missing + " not found\n");
    EXPECT_FALSE(fileExists(dir.file("none.msg")));
}

// Only a regular file is read: a device could be read for ever, a FIFO could wait for ever.
// Each is refused, as is a link to one, and no output is made.
TEST(QuipcProgram, ASourceThatIsNotARegularFileIsRefused) {
    TempDir dir;
    ASSERT_EQ(::symlink("/dev/zero", dir.file("zero.src").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo.src").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("folder.src").c_str(), 0700), 0);
    for (const char* name : {"zero.src", "fifo.src", "folder.src"}) {
        SCOPED_TRACE(name);
        auto r = quipc({dir.file(name)});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, kBanner + "\ncannot read " + dir.file(name) + ": not a regular file\n");
        std::string base(name);
        // The output name is the part before the first dot with .msg added.
        EXPECT_FALSE(fileExists(dir.file(base.substr(0, base.find('.')) + ".msg")));
    }
}

TEST(QuipcProgram, OutputThatCannotBeCreated) {
    TempDir dir;
    ::mkdir(dir.file("d.msg").c_str(), 0755);
    // A folder already under the output name blocks creating it, yet the closing line is still
    // printed.
    auto r = quipc({dir.write("d.src", "A=1;")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, kBanner + "\ncannot create " + dir.file("d.msg") + "\n" + kClosing);
}

TEST(QuipcProgram, WriteErrorIsAFailure) {
    // Writes to /dev/full fail for lack of space, so linking the output name to it forces a write
    // error.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    ASSERT_EQ(::symlink("/dev/full", dir.file("full.msg").c_str()), 0);
    auto r = quipc({dir.write("full.src", "A=1;")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("write error on " + dir.file("full.msg")), std::string::npos) << r.out;
}

TEST(QuipcProgram, NeverOverwritesItsOwnSource) {
    TempDir dir;
    const std::string text = "A=1;\n";
    // x.msg maps to itself as the output name, so compiling it would write over its own source;
    // the run is refused and the file left as it was.
    auto same = dir.write("x.msg", text);
    auto r = quipc({same});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("it is the source file"), std::string::npos) << r.out;
    EXPECT_EQ(readFile(same), text);

    // The same file under another name: a hard link from the output name to the source.
    auto plain = dir.write("plain", text);
    // Here the names differ but both name one file, so the check has to compare the files
    // themselves, not their names.
    ASSERT_EQ(::link(plain.c_str(), dir.file("plain.msg").c_str()), 0);
    EXPECT_EQ(quipc({plain}).exitCode, 1);
    EXPECT_EQ(readFile(plain), text);
}

TEST(QuipcProgram, InputOnAPipeNeverInterrupts) {
    TempDir dir;
    std::string source;
    for (int i = 0; i < 3000; ++i) source += "M" + std::to_string(i) + "=\"text\";\n";
    // Keys waiting on a pipe are not taken as an interrupt: all 3000 definitions compile, as the
    // 3000 dots show.
    auto r = quipc({dir.write("many.src", source)}, std::string(100000, 'k'));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner + std::string(3000, '.') + kClosing);
}

} // namespace
