// Buffer encodings: detection, character steps and code page 850 conversion.
#include "editor/core/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quillet;

TEST(TextEncoding, DetectsUtf8OnlyForWellFormedText) {
    struct Case {
        std::string bytes;
        TextEncoding expected;
    } cases[] = {
        {"", TextEncoding::Utf8},
        {"plain ascii\r\n", TextEncoding::Utf8},
        {"gr\xC3\xBC\xC3\x9F dich \xE2\x82\xAC \xF0\x9F\x98\x80", TextEncoding::Utf8},
        {"long ascii run before the accent \xC3\xA9", TextEncoding::Utf8},
        {"caf\x82", TextEncoding::Cp850},          // é in code page 850
        {"\xC3", TextEncoding::Cp850},             // cut short
        {"\xC0\xAF", TextEncoding::Cp850},         // overlong
        {"\xED\xA0\x80", TextEncoding::Cp850},     // surrogate
        {"\xF4\x90\x80\x80", TextEncoding::Cp850}, // beyond U+10FFFF
        {"abcdefgh\x80", TextEncoding::Cp850},     // stray continuation after a fast run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(detectEncoding(c.bytes), c.expected);
    }
}

TEST(TextEncoding, CharacterStepsCoverWholeSequences) {
    std::string text = "a\xC3\xA9\xE2\x82\xAC\x80z"; // a é € stray z
    auto at = [&](std::size_t o) {
        return characterLengthAt(TextEncoding::Utf8, text.data(), o, text.size());
    };
    auto before = [&](std::size_t o) {
        return characterLengthBefore(TextEncoding::Utf8, text.data(), o);
    };
    EXPECT_EQ(at(0), 1u);
    EXPECT_EQ(at(1), 2u);
    EXPECT_EQ(at(3), 3u);
    EXPECT_EQ(at(6), 1u); // an invalid byte is a character of its own
    EXPECT_EQ(before(0), 0u);
    EXPECT_EQ(before(3), 2u);
    EXPECT_EQ(before(6), 3u);
    EXPECT_EQ(before(7), 1u);
    EXPECT_EQ(characterStart(TextEncoding::Utf8, text.data(), 2, text.size()), 1u);
    EXPECT_EQ(characterStart(TextEncoding::Utf8, text.data(), 5, text.size()), 3u);
    EXPECT_EQ(characterStart(TextEncoding::Utf8, text.data(), 6, text.size()), 6u);
    EXPECT_EQ(countCharacters(TextEncoding::Utf8, text.data(), text.size()), 5u);
    // In code page 850 every byte is a character.
    EXPECT_EQ(characterLengthAt(TextEncoding::Cp850, text.data(), 1, text.size()), 1u);
    EXPECT_EQ(characterStart(TextEncoding::Cp850, text.data(), 2, text.size()), 2u);
    EXPECT_EQ(countCharacters(TextEncoding::Cp850, text.data(), text.size()), text.size());
    // A buffer is whole: a sequence its end cuts short is one character per byte.
    std::string cut = "a\xE2\x82";
    EXPECT_EQ(characterLengthAt(TextEncoding::Utf8, cut.data(), 1, cut.size()), 1u);
    EXPECT_EQ(countCharacters(TextEncoding::Utf8, cut.data(), cut.size()), 3u);
}

// Long ASCII stretches are counted a word at a time: the count is the same wherever a UTF-8
// sequence, a stray byte or a sequence cut by the end falls against those words.
TEST(TextEncoding, CountsAreTheSameWhereverSequencesFall) {
    const std::string pieces[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF",
                                  "\xE2\x82"};
    for (const std::string& piece : pieces) {
        for (std::size_t before = 0; before < 20; ++before) {
            const std::string text = std::string(before, 'a') + piece + std::string(11, 'b');
            SCOPED_TRACE(before);
            // The piece is one character when whole, a character a byte when not.
            const std::size_t pieceCount = piece == "\xE2\x82" ? 2 : 1;
            EXPECT_EQ(countCharacters(TextEncoding::Utf8, text.data(), text.size()),
                      before + pieceCount + 11);
            // Cut just inside the piece: its bytes count one each.
            const std::size_t cut = before + piece.size() - 1;
            EXPECT_EQ(countCharacters(TextEncoding::Utf8, text.data(), cut),
                      before + (piece.size() == 1 ? 0 : piece.size() - 1));
        }
    }
}

TEST(TextEncoding, CodePage850RoundTripsEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    std::string utf8 = cp850ToUtf8(all);
    EXPECT_TRUE(isValidUtf8(utf8));
    EXPECT_EQ(utf8ToCp850(utf8), all);
    EXPECT_EQ(cp850ToUtf8("\x82\x9C\xAF\xB3"), "\xC3\xA9\xC2\xA3\xC2\xBB\xE2\x94\x82"); // é £ » │
}

TEST(TextEncoding, MissingCharactersBecomeQuestionMarks) {
    EXPECT_EQ(utf8ToCp850("\xE2\x82\xAC 5"), "? 5");         // € is not in code page 850
    EXPECT_EQ(utf8ToCp850("\xE4\xB8\xAD\xC3\xA9"), "?\x82"); // 中é
    EXPECT_EQ(utf8ToCp850("a\xFF"
                          "b"),
              "a?b"); // not UTF-8
    EXPECT_EQ(encodeCharacter(TextEncoding::Cp850, U'ü'), "\x81");
    EXPECT_EQ(encodeCharacter(TextEncoding::Cp850, U'€'), "?");
    EXPECT_EQ(encodeCharacter(TextEncoding::Utf8, U'€'), "\xE2\x82\xAC");
}

} // namespace
