// The English dictionary the build makes: a well-formed list that knows a sample text's words,
// finds its misspellings and offers the right word first for common typos (the similarity
// compares position by position, so letters typed wrongly or left off the end are what it
// mends best).
#include "editor/spell/dictionary.h"
#include "editor/spell/words.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quillet::spell;

class EnglishDictionary : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_support::fileExists(ENGLISH_DICTIONARY))
            GTEST_SKIP() << "the build made no english.dic (is /usr/share/dict/american-english "
                            "installed?)";
        region.reserve(64 << 20);
        ASSERT_EQ(dict.load(ENGLISH_DICTIONARY), 0);
    }
    platform::Region region;
    Dictionary dict{region};
};

TEST_F(EnglishDictionary, FindsTheMisspeltWordsOfASampleText) {
    const std::string text =
        "The quick brown fox jumps over the lazy dog. It was the best of times, it was the "
        "worst of tmies; we had everything befor us, we had nothing before us. Don't recieve "
        "the spirit of the age seperately from its people, said the Teacher in 1859.";
    std::vector<std::string> unknown;
    for (std::uint32_t at = 0; at < text.size();) {
        WordSpan w = findWord(text.data(), at, static_cast<std::uint32_t>(text.size()));
        if (w.start == w.end) break;
        std::string word = text.substr(w.start, w.end - w.start);
        if (!dict.lookup(word)) unknown.push_back(word);
        at = w.end;
    }
    EXPECT_EQ(unknown, (std::vector<std::string>{"tmies", "befor", "recieve", "seperately"}));
}

TEST_F(EnglishDictionary, TheSelectedSuggestionIsTheRightWord) {
    struct Case {
        const char* typo;
        const char* right;
    } cases[] = {
        {"seperate", "separate"},   {"Definately", "Definitely"},
        {"existance", "existence"}, {"independant", "independent"},
        {"calender", "calendar"},   {"langauge", "language"},
        {"befor", "before"},
    };
    for (const Case& c : cases) {
        WordList list = suggestions(dict, c.typo, 70);
        ASSERT_GE(list.selected, 0) << c.typo;
        EXPECT_EQ(applyCase(dict.word(list.entries[list.selected]), c.typo), c.right) << c.typo;
    }
}

} // namespace
