// The message compiler's engine: scanner, escapes, records and errors, as tables of cases.
#include "compiler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Collects all that the compiler prints, progress dots and error reports alike.
struct StringConsole : quipc::Console {
    std::string text;
    void put(std::string_view t) override { text.append(t); }
};

struct StringSink : quipc::RecordSink {
    std::string bytes;
    // Never fails, so every record the compiler hands over ends up in bytes.
    bool write(std::string_view b) override {
        bytes.append(b);
        return true;
    }
};

// One message record as the compiler writes it: length (low byte first), 8-byte id, text.
std::string record(std::string id, std::string text) {
    // The text length goes in two bytes, low byte first: a 20-byte text gives 0x14 and then 0x00.
    // The id must come already padded to 8 bytes.
    std::string r;
    r.push_back(static_cast<char>(text.size() & 0xFF));
    r.push_back(static_cast<char>(text.size() >> 8));
    return r + id + text;
}

struct Outcome {
    std::string records;
    std::string console;
    int error = 0;
};

Outcome compileText(std::string_view source, quipc::KeyProbe* keys = nullptr) {
    StringSink sink;
    StringConsole console;
    auto result = quipc::compile(source, sink, console, keys);
    // ok and a zero error number must agree in every call.
    EXPECT_EQ(result.ok, result.errorNumber == 0);
    return {sink.bytes, console.text, result.errorNumber};
}

struct Case {
    const char* name;
    std::string source;
    std::string records;
};

// Ids are padded with ~ or cut to 8 bytes. A number in an escape is decimal, octal after a leading
// 0 and hex after 0x or 0X, so \65, \0101 and \0x41 each give A. Only the low byte is kept: \300
// gives 44, a comma, and \-1 gives 0xFF. Values beyond 32 bits saturate rather than wrap, so
// \4294967361 gives 0xFF, not the A a wrap would leave.
TEST(QuipcCompile, DefinitionsAndEscapes) {
    // A backslash with no digits gives a zero byte and keeps what follows, sign included. A
    // continuation skips blanks, line ends and comments, then takes the next character as text,
    // even a quote or a lone slash. A one-byte source, or one trailing byte, is ignored without
    // error.
    const Case cases[] = {
        {"example header", "HDR00001=\"Basic information:-\\n\";\n",
         std::string("\x14\x00", 2) + "HDR00001Basic information:-\n"},
        {"short id padded", "ERR01=\"x\";", record("ERR01~~~", "x")},
        {"long id cut", "ABCDEFGHIJ=\"x\";", record("ABCDEFGH", "x")},
        {"unquoted word", "X=Hello;", record("X~~~~~~~", "Hello")},
        {"unquoted word keeps word characters", "X = a/b*c.d:e?f_\"g ;",
         record("X~~~~~~~", "a/b*c.d:e?f_\"g")},
        {"empty unquoted text", "X=;", record("X~~~~~~~", "")},
        {"empty identifier", "=\"t\";", record("~~~~~~~~", "t")},
        {"quote inside identifier", "A\"B=1;", record("A\"B~~~~~", "1")},
        {"simple escapes", R"(E="\"\'\\\a\b\f\n\t\v";)",
         record("E~~~~~~~", "\"'\\\a\b\f\n\t\v")},
        {"numeric escapes", R"(N="\65\0101\0x41\0X41";)", record("N~~~~~~~", "AAAA")},
        {"signed and saturated numbers", R"(N="\-1\+66\4294967361\-2147483649\300";)",
         record("N~~~~~~~", std::string("\xFF" "B" "\xFF", 3) + std::string(1, '\0') + ",")},
        {"no number gives a zero byte", R"(N="\q\08\-x";)",
         record("N~~~~~~~", std::string("\0q\0" "8\0-x", 7))},
        {"continuation joins lines", "C=\"first \\\n        second\";",
         record("C~~~~~~~", "first second")},
        {"continuation skips comments", "C=\"a\\ /* c */ // d\n  b\";", record("C~~~~~~~", "ab")},
        {"continuation takes any next character", "C=\"a\\  \"b\";", record("C~~~~~~~", "a\"b")},
        {"continuation at a lone slash", "C=\"a\\/b\";", record("C~~~~~~~", "a/b")},
        {"raw line end kept", "R=\"a\nb\";", record("R~~~~~~~", "a\nb")},
        {"comment marks inside a string are text", "S=\"a // b /* c */\";",
         record("S~~~~~~~", "a // b /* c */")},
        {"comments between the parts",
         "/* lead */ A /* 1 */ = // 2\n \"t\" /* 3 */ ; // tail\n",
         record("A~~~~~~~", "t")},
        {"several definitions in order", "A=1;\nB=\"two\";\r\n\tC=3;\n",
         record("A~~~~~~~", "1") + record("B~~~~~~~", "two") + record("C~~~~~~~", "3")},
        {"only white space and comments after the last", "A=1; \n// x\n/* y */\n\n",
         record("A~~~~~~~", "1")},
        {"a single byte at the end is ignored", "A=1;\x1A", record("A~~~~~~~", "1")},
        {"empty source", "", ""},
        {"one byte source", "A", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = compileText(c.source);
        EXPECT_EQ(out.error, 0) << out.console;
        EXPECT_EQ(out.records, c.records);
    }
}

TEST(QuipcCompile, OneDotPerDefinitionBegun) {
    // A comment after the last definition begins no new one, so two definitions give two dots and
    // the empty source gives none.
    EXPECT_EQ(compileText("A=1;\nB=2;\n// done\n").console, "..");
    EXPECT_EQ(compileText("").console, "");
}

struct ErrorCase {
    const char* name;
    std::string source;
    int error;
    std::string console; // dots, then the report with its excerpt
    std::string records; // what was written before the error
};

TEST(QuipcCompile, ErrorsReportNumberTextAndExcerpt) {
    // A report is the dots for the definitions begun, then Error N and its text, a newline, and
    // the source from where the faulty part starts. A record is written before its terminator is
    // checked, so X=1 with no semicolon still leaves X's record. A source of comments alone begins
    // one definition and finds no assignment.
    const ErrorCase cases[] = {
        {"missing assignment", "A=1;\nBAD x=2;", 19,
         "..Error 19: missing assignment:-\nBAD x", record("A~~~~~~~", "1")},
        {"missing terminator after the record", "X=1\nY=2;", 24,
         ".Error 24: command terminator missing:-\nX=1\nY", record("X~~~~~~~", "1")},
        {"missing terminator at the end", "X=\"a\"", 24,
         ".Error 24: command terminator missing:-\nX=\"a\"", record("X~~~~~~~", "a")},
        {"comment at eof", "A=1; /* open\nB=2;", 25,
         ".Error 25: comment at eof:-\n/* open\nB=2;", record("A~~~~~~~", "1")},
        {"comment at eof in a continuation", "A=\"x\\ /* open", 25,
         ".Error 25: comment at eof:-\n/* open", ""},
        {"quotes at eof", "A=\"never closed;\n", 26,
         ".Error 26: quotes at eof:-\n\"never closed;\n", ""},
        {"backslash at eof", "A=\"x\\", 26, ".Error 26: quotes at eof:-\n\"x\\", ""},
        {"id begins with a quote", "\"A\"=1;", 28, ".Error 28: message id syntax error:-\n\"",
         ""},
        {"comments only", "// nothing here\n", 19, ".Error 19: missing assignment:-\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = compileText(c.source);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.console, c.console);
        EXPECT_EQ(out.records, c.records);
    }
}

TEST(QuipcCompile, ExcerptIsCutAt511Bytes) {
    std::string body(1000, 'b');
    // An unclosed quote makes the excerpt run to the end of the source, so it is cut: the quote
    // plus 510 bytes make 511.
    auto out = compileText("A=\"" + body);
    EXPECT_EQ(out.error, 26);
    EXPECT_EQ(out.console, ".Error 26: quotes at eof:-\n\"" + body.substr(0, 510));
}

TEST(QuipcCompile, TextLengthMustFitSixteenBits) {
    std::string longest(quipc::kMaxTextLength, 'x');
    // The longest text whose length fits the two length bytes still makes a record.
    auto fits = compileText("A=\"" + longest + "\";");
    EXPECT_EQ(fits.error, 0);
    EXPECT_EQ(fits.records, record("A~~~~~~~", longest));

    // One byte more stops the compile at B: A's record stays, none is written for B, and C is
    // never reached.
    auto tooLong = compileText("A=1;B=\"" + longest + "y\";C=2;");
    EXPECT_EQ(tooLong.error, 27);
    EXPECT_EQ(tooLong.records, record("A~~~~~~~", "1")) << "no record for the long text";
    EXPECT_EQ(tooLong.console.substr(0, 50),
              "..Error 27: message longer than 65535 bytes:-\n\"xxx");
    // The 46 bytes are the two dots, the 43 bytes of the report text and its newline; the excerpt
    // after them is kMaxExcerpt bytes long.
    EXPECT_EQ(tooLong.console.size(), 46 + quipc::kMaxExcerpt);

    // The limit holds for unquoted text too.
    auto unquoted = compileText("A=" + longest + "y;");
    EXPECT_EQ(unquoted.error, 27);
}

// A key waiting at the console ends the source where the scanner is.
struct KeyAfter : quipc::KeyProbe {
    int calls = 0;
    // Answers yes from the very first probe, so the compile stops at the first check it makes.
    bool keyWaiting() override { return ++calls >= 1; }
};

TEST(QuipcCompile, WaitingKeyEndsTheSource) {
    std::string source;
    // Uncut, the 5000 definitions give 5000 dots, so a stop part-way leaves records unwritten.
    for (int i = 0; i < 5000; ++i) source += "M" + std::to_string(10000 + i) + "=\"text\";\n";
    auto complete = compileText(source);
    EXPECT_EQ(complete.console.size(), 5000u);

    KeyAfter key;
    auto cut = compileText(source, &key);
    EXPECT_GE(key.calls, 1);
    // Stopping ends the source early but keeps the work already done: what was written is an exact
    // prefix of the full output.
    EXPECT_LT(cut.records.size(), complete.records.size());
    EXPECT_EQ(complete.records.compare(0, cut.records.size(), cut.records), 0)
        << "what was compiled before the key is unchanged";
}

TEST(QuipcText, CarriageReturnsBeforeLineFeedsAreDropped) {
    // Only a CR directly before an LF goes, so a lone CR stays, and of two CRs before an LF only
    // the second goes. The buffer is changed in place and its new length returned.
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\r\n", "a\nb\n"}, {"a\rb", "a\rb"}, {"\r\r\n", "\r\n"}, {"x\r", "x\r"}, {"", ""},
    };
    // The pair is taken by value, so it is the copy that gets rewritten, not the const table.
    for (auto [in, expected] : cases) {
        SCOPED_TRACE(in);
        std::size_t n = quipc::dropCarriageReturns(in.data(), in.size());
        EXPECT_EQ(in.substr(0, n), expected);
    }
}

TEST(QuipcText, OutputNameReplacesTheExtension) {
    // Only the extension of the last path part is replaced: a dot in a folder name is left alone,
    // and a name that already ends in .msg maps to itself.
    const std::pair<const char*, const char*> cases[] = {
        {"errors.src", "errors.msg"},       {"dir/errors", "dir/errors.msg"},
        {"dir.v2/errors", "dir.v2/errors.msg"}, {"a.b.c", "a.b.msg"},
        {"/x/y.txt", "/x/y.msg"},           {"a.", "a.msg"},
        {"x.msg", "x.msg"},
    };
    for (auto [in, expected] : cases) EXPECT_EQ(quipc::outputNameFor(in), expected) << in;
}

} // namespace
