// Tests of bytes shown as text: pieces cut inside a character, the STOP marks, exact round trips.
#include "make/window/byte_text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace std::string_literals;

// Every cut point from 0 to the full length is tried, including cuts inside multi-byte sequences
// and an empty first or last piece. The decoder has to hold an incomplete sequence between calls,
// so that the two pieces joined give the same text as decoding the whole string at once.
TEST(OutputDecoder, JoinsCharactersCutBetweenPieces) {
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x86\x92 \xF0\x9F\x94\xA8 done\n";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        anvil::OutputDecoder decoder;
        QString shown = decoder.decode(std::string_view(text).substr(0, cut));
        shown += decoder.decode(std::string_view(text).substr(cut));
        EXPECT_EQ(shown, QString::fromUtf8(text.c_str()));
    }
}

// Each case gets a fresh decoder, so no partial character left by an earlier case can change it.
// The cases cover a STOP line with two single bytes shown as their own marks, CRLF shown as one
// newline, an invalid byte and an overlong form each shown as the replacement character, and a tab
// that passes unchanged.
TEST(OutputDecoder, ShowsMarksAndBadBytes) {
    struct Case {
        std::string bytes;
        QString shown;
    };
    const Case cases[] = {
        {"STOP - x-> a\x19"
         "b\xAF"
         "c\n",
         QString::fromUtf8("STOP - x-> a\u2193b\u00BBc\n")},
        {"line\r\n", "line\n"},
        {"caf\xE9!", QString::fromUtf8("caf\uFFFD!")},
        {"\xC0\xAF", QString::fromUtf8("\uFFFD\u00BB")}, // an overlong form is no character
        {"tab\there", "tab\there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        anvil::OutputDecoder decoder;
        EXPECT_EQ(decoder.decode(c.bytes), c.shown);
    }
}

TEST(OutputDecoder, ResetForgetsAHalfCharacter) {
    anvil::OutputDecoder decoder;
    // The two trailing bytes start a sequence that is not finished, so the decoder shows only "a"
    // and holds them.
    EXPECT_EQ(decoder.decode("a\xE2\x86"), "a");
    // After reset the held bytes are dropped. The next byte starts fresh instead of finishing that
    // sequence or turning into a replacement character.
    decoder.reset();
    EXPECT_EQ(decoder.decode("b"), "b");
}

TEST(ExactText, AnyBytesComeBack) {
    // A fixed seed makes the 200 rounds repeatable.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 64, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() % 4 == 0 ? 0x80 + random() % 0x80 : random() % 0x80);
        if (round % 3 == 0) bytes += "\xE2\x86\x92\xF0\x9F\x94\xA8";
        SCOPED_TRACE(round);
        EXPECT_EQ(anvil::encodeExact(anvil::decodeExact(bytes)), bytes);
    }
    // Valid UTF-8 must decode to ordinary characters, not to some escaped exact form.
    EXPECT_EQ(anvil::decodeExact("a\xC3\xBC"), QString::fromUtf8("a\u00FC")) << "UTF-8 stays";
}

} // namespace
