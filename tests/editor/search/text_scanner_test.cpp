// The text scan: text mode line ends, case, and every block boundary.
#include "editor/search/text_scanner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace quillet::search {
namespace {

// The file as text mode reads it: a CR directly before an LF goes.
std::string textMode(const std::string& raw) {
    // Keeps each byte except a CR whose next byte is LF. For example, "a\r\r\nb" becomes "a\r\nb":
    // the first CR stays because the byte after it is a CR. A CR as the last byte stays because i
    // + 1 < size fails.
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) out += raw[i];
    return out;
}

// Folds only the bytes 'a' to 'z'; every other byte passes unchanged, so the UTF-8 bytes in the
// "only a-z fold" case never match across case.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Reference answer: a plain find in the text-mode file, with case folded by applying upper to both
// sides. An empty text is always found, since find of an empty string returns 0.
bool expected(const std::string& file, const std::string& text, bool caseSensitive) {
    if (caseSensitive) return textMode(file).find(text) != std::string::npos;
    return upper(textMode(file)).find(upper(text)) != std::string::npos;
}

// found is the answer the table claims; the test checks it against the reference before asking the
// scanner, so a wrong row fails on its own.
struct Case {
    const char* what;
    std::string file;
    std::string text;
    bool caseSensitive;
    bool found;
};

std::vector<Case> cases() {
    return {
        {"plain", "int main(void)\r\n{\r\n", "main", true, true},
        {"absent", "int main(void)\r\n", "mainx", true, false},
        {"LF of a CR LF pair", "one\r\ntwo\r\n", "one\ntwo", true, true},
        {"CR of a pair is gone", "one\r\ntwo\r\n", "one\r\ntwo", true, false},
        {"lone CR stays", "one\rtwo", "one\rtwo", true, true},
        {"lone LF", "one\ntwo", "one\ntwo", true, true},
        {"CR CR LF keeps one CR", "a\r\r\nb", "a\r\nb", true, true},
        {"CR at the very end", "abc\r", "c\r", true, true},
        {"text ends in LF at end", "abc\r\n", "c\n", true, true},
        {"case differs", "Hello World", "hello world", true, false},
        {"case folded", "Hello World", "hELLO wORLD", false, true},
        {"only a-z fold", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", false, false},
        {"at the start", "needle and more", "needle", true, true},
        {"at the end", "more and needle", "needle", true, true},
        {"whole file", "needle", "needle", true, true},
        {"longer than file", "need", "needle", true, false},
        {"empty text", "anything", "", true, true},
        {"empty file", "", "x", true, false},
        {"repeated bytes", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "aaab", true, true},
        {"near misses", std::string(200, 'x') + "abcd" + std::string(100, 'y') + "abce", "abce",
         false, true},
        {"one byte", std::string(100, '.') + "Q", "q", false, true},
        {"NUL bytes", std::string("a\0b\0c", 5), std::string("\0c", 2), true, true},
    };
}

TEST(TextScanner, FindsTheTextAcrossEveryBlockBoundary) {
    for (const Case& c : cases()) {
        // Checks the table row against the reference before any scanner call.
        ASSERT_EQ(expected(c.file, c.text, c.caseSensitive), c.found) << c.what;
        TextScanner scanner(c.text, c.caseSensitive);
        // Block sizes run from 1 to one past the file size, so the text is split at every possible
        // offset and finally read in one block. An empty file is tried only with block 1.
        for (std::size_t block = 1; block <= c.file.size() + 1; ++block)
            EXPECT_EQ(scanner.bytesContain(c.file, block), c.found)
                << c.what << ", blocks of " << block;
    }
}

// Random texts over a small alphabet with many CRs and LFs, against the plain reference.
TEST(TextScanner, AgreesWithAPlainSearch) {
    unsigned seed = 12345;
    // A fixed-seed linear congruential generator, so every run draws the same rounds. The comma
    // operator stores the new seed and yields its bits 16 to 30, a value from 0 to 32767.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    const char alphabet[] = {'a', 'B', 'b', '\r', '\n', 'A'};
    for (int round = 0; round < 400; ++round) {
        std::string file, text;
        // Files run from 0 to 119 bytes and texts from 1 to 5, so the text is never empty.
        std::size_t fileLength = next() % 120, textLength = 1 + next() % 5;
        for (std::size_t i = 0; i < fileLength; ++i)
            file += alphabet[next() % 6];
        for (std::size_t i = 0; i < textLength; ++i)
            text += alphabet[next() % 6];
        // Even rounds search with case; odd rounds fold it.
        bool caseSensitive = round % 2 == 0;
        TextScanner scanner(text, caseSensitive);
        bool want = expected(file, text, caseSensitive);
        for (std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64},
                                  TextScanner::kBlockSize})
            ASSERT_EQ(scanner.bytesContain(file, block), want)
                << "round " << round << " block " << block;
    }
}

// The scan of an open file: several blocks, the text across the first boundary.
TEST(TextScanner, ReadsAFileInBlocks) {
    // With kBlockSize - 3 leading bytes, "nee" ends the first kBlockSize bytes and "dle" begins
    // the next ones.
    std::string content(TextScanner::kBlockSize - 3, 'x');
    content += "needle";
    content += std::string(TextScanner::kBlockSize, 'y');
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    // Flushes the stdio buffer so the bytes reach the descriptor that fileContains reads through
    // fileno.
    std::fflush(f);
    // One buffer is reused by every scan below.
    std::vector<char> buffer;
    std::atomic<bool> stop{false};
    for (const char* text : {"needle", "NEEDLE", "needles"}) {
        // Each scan reads through the same descriptor, so the offset is put back to 0 before the
        // next one.
        std::rewind(f);
        // The search ignores case, so "NEEDLE" matches; "needles" does not, because 'y' follows
        // "needle".
        TextScanner scanner(text, false);
        EXPECT_EQ(scanner.fileContains(fileno(f), content.size(), stop, buffer),
                  std::string(text) != "needles")
            << text;
    }
    // A stopped scan finds nothing.
    stop = true;
    std::rewind(f);
    // stop is already true when this scan starts.
    EXPECT_FALSE(TextScanner("needle", true).fileContains(fileno(f), content.size(), stop, buffer));
    std::fclose(f);
}

} // namespace
} // namespace quillet::search
