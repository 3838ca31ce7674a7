// UTF-8 sequences: lengths of well-formed, ill-formed and cut-off sequences, and their code points.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::kUtf8CutShort;
using platform::utf8SequenceLength;

TEST(Utf8, SequenceLengths) {
    struct Case {
        std::string bytes;
        int expected;
    } cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},
        {"\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\xC3\xA9tail", 2},     // only the sequence counts
        {"\x80", 0},             // a stray continuation byte
        {"\xC3\x41", 0},         // a lead without its continuation
        {"\xC0\xAF", 0},         // overlong
        {"\xE0\x80\x80", 0},     // overlong
        {"\xED\xA0\x80", 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0}, // beyond U+10FFFF
        {"\xFF", 0},
        // Cut off: every byte there fits, but the sequence needs more of them.
        {"\xC3", kUtf8CutShort},
        {"\xE2\x82", kUtf8CutShort},
        {"\xF0\x9F\x98", kUtf8CutShort},
        {"", kUtf8CutShort},
        // Cut off after a wrong byte: no sequence, however many bytes would follow.
        {"\xE2\x41", 0},
        {"\xE0\x80", 0},
        {"\xF0\x9F\x41", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(utf8SequenceLength(c.bytes.data(), c.bytes.size()), c.expected);
    }
}

TEST(Utf8, DecodesWellFormedSequences) {
    struct Case {
        std::string bytes;
        char32_t expected;
    } cases[] = {
        {"a", U'a'},
        {"\xC3\xA9", U'\u00E9'},
        {"\xE2\x82\xAC", U'\u20AC'},
        {"\xF0\x9F\x98\x80", U'\U0001F600'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        int length = utf8SequenceLength(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(platform::decodeUtf8(c.bytes.data(), length), c.expected);
    }
    EXPECT_EQ(platform::decodeUtf8("\x80", 0), platform::kReplacementCharacter);
}

} // namespace
