// Byte primitives: byte insert and remove, line-end counting, line starts and ends, line form.
#include "editor/core/text_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace quillet;

TEST(TextBuffer, InsertAndRemoveByte) {
    std::string text = "abc\x1A";
    text.resize(8);
    // The arguments are the byte, the position and the current length. The call returns the new
    // length. The resize to 8 leaves room for the shifted tail.
    Offset length = insertByteAt(text.data(), 'X', 1, 4);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(text.substr(0, length), "aXbc\x1A");
    length = removeByteAt(text.data(), 0, length);
    EXPECT_EQ(text.substr(0, length), "Xbc\x1A");
    // The EOF character and anything beyond it stay.
    EXPECT_EQ(removeByteAt(text.data(), 3, length), length);
    EXPECT_EQ(removeByteAt(text.data(), 9, length), length);
    EXPECT_EQ(text.substr(0, length), "Xbc\x1A");
}

TEST(TextBuffer, CountsLineEndsInEitherOrder) {
    // The bytes are a0 \r1 \n2 b3 \r4 \n5 \r6 \n7 c8. Each line end is counted at its \n in the
    // half-open range between the two offsets, whichever comes first. So 2..3 counts one, 3..8
    // counts two, and 0..2 counts none.
    std::string text = "a\r\nb\r\n\r\nc";
    struct Case {
        Offset a, b;
        std::uint32_t expected;
    } cases[] = {{0, 9, 3}, {9, 0, 3}, {3, 3, 0}, {2, 3, 1}, {3, 8, 2}, {0, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        EXPECT_EQ(countLineEnds(text.data(), c.a, c.b), c.expected);
    }
}

TEST(TextBuffer, BlockCountMatchesAPlainCount) {
    // Long enough to pass through the 255-block lanes several times, with odd ends.
    std::mt19937 random(7);
    std::string text(16 * 255 * 3 + 13, 'x');
    for (char& c : text)
        if (random() % 5 == 0) c = '\n';
    for (std::size_t start : {0u, 1u, 15u, 17u}) {
        std::size_t plain = 0;
        for (std::size_t i = start; i < text.size(); ++i)
            plain += text[i] == '\n';
        EXPECT_EQ(countByte(text.data() + start, text.size() - start, '\n'), plain) << start;
    }
}

TEST(TextBuffer, LineStartsAndEnds) {
    std::string text = "ab\r\ncd\x1A";
    EXPECT_EQ(lineStartBefore(text.data(), 0), 0u);
    EXPECT_EQ(lineStartBefore(text.data(), 2), 0u);
    // Offset 5 is inside "cd", whose line begins at 4, after the CR LF.
    EXPECT_EQ(lineStartBefore(text.data(), 5), 4u);
    EXPECT_EQ(lineEndFrom(text.data(), 0, 7), 2u);
    EXPECT_EQ(lineEndFrom(text.data(), 4, 7), 6u); // the last line ends at the EOF character
    EXPECT_EQ(lineEndFrom(text.data(), 6, 7), 6u);
}

TEST(TextBuffer, LineFormConversions) {
    // Each "\n" becomes CR LF, so the four characters take six buffer bytes.
    EXPECT_EQ(bufferSizeOf("a\nb\n"), 6u);
    std::string out(16, '.');
    EXPECT_EQ(writeBufferForm(out.data(), "a\nb\n"), 6u);
    EXPECT_EQ(out.substr(0, 6), "a\r\nb\r\n");
    EXPECT_EQ(toLineForm("a\r\nb\r\nc", 0, 7), "a\nb\nc");
    // Offsets 1 to 3 cover only the CR LF, which comes back as a single "\n".
    EXPECT_EQ(toLineForm("a\r\nb", 1, 3), "\n");
}

TEST(TextBuffer, GapsMoveTheTail) {
    std::string text = "abcd";
    text.resize(8);
    // Opens two bytes at offset 1 in a text of length 4. The tail moves right and the length
    // becomes 6. The bytes in the gap are left for the caller to fill.
    Offset length = openGap(text.data(), 1, 4, 2);
    EXPECT_EQ(length, 6u);
    text[1] = 'X';
    text[2] = 'Y';
    EXPECT_EQ(text.substr(0, 6), "aXYbcd");
    // Closing three bytes at 0 moves the tail left over "aXY".
    length = closeGap(text.data(), 0, length, 3);
    EXPECT_EQ(text.substr(0, length), "bcd");
}

} // namespace
