// Line-end conversion: the forms a loaded text is classified into, the conversion in blocks of
// any size, and the way back.
#include "editor/files/line_ends.h"

#include "test_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using editor_testing::escaped;
using quillet::LineEndForm;
using quillet::Normalisation;

// `kind` is the normalisation chosen from the first line end (a NUL before it gives None); `form`
// is the form used for writing back.
struct Case {
    const char* what;
    std::string file;   // the file's bytes
    std::string buffer; // the converted text
    Normalisation kind;
    LineEndForm form;
    std::string writtenBack; // the buffer written in its form (EOF character left out)
};

// The converter is kept so its classification and counts can be read after the last block.
struct Converted {
    std::string text;
    quillet::LineEndConverter converter;
};

// Converts `file` as a load does, handing it over in blocks of `blockSize` bytes.
Converted convert(const std::string& file, std::size_t blockSize) {
    Converted c;
    // The output holds the converter's worst case plus 32 spare bytes; each `convert` writes at
    // the end of what is used and returns the bytes it added.
    std::string out(quillet::LineEndConverter::roomFor(file.size()) + 32, '\0');
    std::size_t used = 0;
    // A block size larger than the file gives one block; an empty file gives no `convert` call,
    // only `finish`.
    for (std::size_t at = 0; at < file.size(); at += blockSize) {
        // Each block in a buffer of its own, so nothing beyond it can be read by mistake.
        std::string block = file.substr(at, blockSize);
        used += c.converter.convert(block.data(), block.size(), out.data() + used);
    }
    // `finish` emits what was held back for a following byte. In "CR at the end", `a\r` becomes
    // `a\r\n` only here.
    used += c.converter.finish(out.data() + used);
    c.text = out.substr(0, used);
    return c;
}

// The first `n` bytes of `text` are written in `form` through a sink that appends to `out`. The
// writer must return 0 and report exactly the bytes the sink received.
std::string writeBack(const std::string& text, std::uint64_t n, LineEndForm form) {
    std::string out;
    std::uint64_t written = 0;
    EXPECT_EQ(quillet::writeInForm(
                  text.data(), n, form,
                  [&out](const char* p, std::size_t k) {
                      out.append(p, k);
                      return platform::ReturnCode(0);
                  },
                  &written),
              0u);
    EXPECT_EQ(written, out.size());
    return out;
}

TEST(LineEnds, ClassifyConvertAndWriteBack) {
    const Case cases[] = {
        {"LF only", "a\nb\n", "a\r\nb\r\n", Normalisation::LfOnly, LineEndForm::Lf, "a\nb\n"},
        {"CR LF", "a\r\nb\r\n", "a\r\nb\r\n", Normalisation::CrFirst, LineEndForm::CrLf,
         "a\r\nb\r\n"},
        {"CR only", "a\rb\r", "a\r\nb\r\n", Normalisation::CrFirst, LineEndForm::Cr, "a\rb\r"},
        {"CR LF first keeps lone LFs", "a\r\nb\nc\rd", "a\r\nb\nc\r\nd", Normalisation::CrFirst,
         LineEndForm::CrLf, "a\r\nb\nc\r\nd"},
        {"LF first with a CR LF pair", "x\ny\r\nz", "x\r\ny\r\r\nz", Normalisation::LfOnly,
         LineEndForm::Lf, "x\ny\r\nz"},
        {"LF CR pairs", "a\n\rb\nc\n\r", "a\r\nb\r\nc\r\n", Normalisation::LfCr, LineEndForm::Lf,
         "a\nb\nc\n"},
        {"LF CR with a double LF", "a\n\r\n\rb\n\n\rc", "a\r\n\r\nb\r\n\r\nc", Normalisation::LfCr,
         LineEndForm::Lf, "a\n\nb\n\nc"},
        {"NUL before the first line end", std::string("a\0b\nc\rd", 7),
         std::string("a\0b\nc\rd", 7), Normalisation::None, LineEndForm::CrLf,
         std::string("a\0b\nc\rd", 7)},
        {"no line end", "abc", "abc", Normalisation::None, LineEndForm::Lf, "abc"},
        {"empty", "", "", Normalisation::None, LineEndForm::Lf, ""},
        {"CR at the end", "a\r", "a\r\n", Normalisation::CrFirst, LineEndForm::Cr, "a\r"},
        {"LF CR at the end", "a\n\r", "a\r\n", Normalisation::LfCr, LineEndForm::Lf, "a\n"},
        {"lines of blank LFs", "\n\n\n", "\r\n\r\n\r\n", Normalisation::LfOnly, LineEndForm::Lf,
         "\n\n\n"},
        {"long LF lines with non-ASCII", "caf\xc3\xa9 au lait, deux sucres\nencore une ligne\n",
         "caf\xc3\xa9 au lait, deux sucres\r\nencore une ligne\r\n", Normalisation::LfOnly,
         LineEndForm::Lf, "caf\xc3\xa9 au lait, deux sucres\nencore une ligne\n"},
        {"long CR LF lines with a lone CR", "a first line of text\r\na second\rone\r\n",
         "a first line of text\r\na second\r\none\r\n", Normalisation::CrFirst, LineEndForm::CrLf,
         "a first line of text\r\na second\r\none\r\n"},
    };
    for (const Case& c : cases) {
        // Block boundaries must not change anything: whole, byte by byte, and odd blocks.
        for (std::size_t blockSize : {c.file.size() + 1, std::size_t(1), std::size_t(7)}) {
            // In "LF first with a CR LF pair", every LF becomes CR LF, so `\r\n` turns into
            // `\r\r\n`; written back as LF, it is `\r\n` again.
            SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(blockSize));
            Converted got = convert(c.file, blockSize);
            EXPECT_EQ(got.converter.kind(), c.kind);
            EXPECT_EQ(got.converter.form(), c.form);
            EXPECT_EQ(escaped(got.text), escaped(c.buffer));
            // Each converted line end counts once, so the count equals the LFs in the output.
            EXPECT_EQ(got.converter.lineEnds(),
                      std::uint64_t(std::count(got.text.begin(), got.text.end(), '\n')));
            // The only non-ASCII case contains this byte, so the file is ASCII exactly when it is
            // absent.
            EXPECT_EQ(got.converter.asciiOnly(), c.file.find('\xc3') == std::string::npos);
            // The EOF character is appended, as a loaded buffer ends with it; writing `size() - 1`
            // bytes leaves it out.
            std::string text = got.text + "\x1A";
            EXPECT_EQ(escaped(writeBack(text, text.size() - 1, c.form)), escaped(c.writtenBack));
            // With the EOF character kept, it is the last byte written.
            EXPECT_EQ(escaped(writeBack(text, text.size(), c.form)),
                      escaped(c.writtenBack + "\x1A"));
        }
    }
}

// Long texts cross the converter's blocks, the writer's block size and the fast paths many times.
TEST(LineEnds, LongTextsRoundTripInEveryForm) {
    const std::pair<LineEndForm, std::string> forms[] = {
        {LineEndForm::Lf, "\n"}, {LineEndForm::CrLf, "\r\n"}, {LineEndForm::Cr, "\r"}};
    for (const auto& [form, end] : forms) {
        std::string original;
        // Line i holds i % 97 copies of one letter, so lengths run from 0 to 96, empty lines
        // included, until the text passes 3 MiB.
        for (int i = 0; original.size() < (3u << 20); ++i)
            original += std::string(std::size_t(i % 97), char('a' + i % 26)) + end;
        // 4099 does not divide 256 KiB, so block edges fall at shifting offsets, some between a CR
        // and its LF.
        for (std::size_t blockSize : {std::size_t(256 * 1024), std::size_t(4099)}) {
            SCOPED_TRACE(escaped(end) + ", blocks of " + std::to_string(blockSize));
            Converted got = convert(original, blockSize);
            EXPECT_EQ(got.converter.form(), form);
            // A text in one uniform form never gains a doubled CR, unlike the mixed LF-first case.
            EXPECT_EQ(got.text.find("\r\r"), std::string::npos);
            EXPECT_EQ(got.converter.lineEnds(),
                      std::uint64_t(std::count(got.text.begin(), got.text.end(), '\n')));
            // Comparing with `EXPECT_TRUE` avoids printing megabytes of text on failure.
            EXPECT_TRUE(writeBack(got.text, got.text.size(), form) == original);
        }
    }
}

TEST(LineEnds, ASinkFailureStopsTheWriting) {
    std::string text = "a\r\nb\r\n\x1A";
    int calls = 0;
    // The sink counts its calls and fails every one with 112.
    auto failing = [&calls](const char*, std::size_t) {
        ++calls;
        return platform::ReturnCode(112);
    };
    EXPECT_EQ(quillet::writeInForm(text.data(), text.size(), LineEndForm::Lf, failing), 112u);
    EXPECT_EQ(quillet::writeInForm(text.data(), text.size(), LineEndForm::CrLf, failing), 112u);
    // Each write stops at its first failed sink call and returns the sink's code unchanged, so two
    // writes make exactly two calls.
    EXPECT_EQ(calls, 2);
}

} // namespace
