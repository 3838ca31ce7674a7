// Words of a text, the similarity scores, the suggestion list, the whole list by pages, and the
// case of a suggestion.
#include "editor/spell/words.h"

#include "dictionary_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quillet::spell;

// Collects the words of `text` by calling findWord again from the end of the word before; e.g. for
// "abc1def" the first span is [0, 3), and the search from 3 gives [4, 7).
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> out;
    for (std::uint32_t at = 0; at < text.size();) {
        WordSpan w = findWord(text.data(), at, static_cast<std::uint32_t>(text.size()));
        // An empty span ends the collection even if bytes remain, so trailing digits or
        // punctuation such as "1234 ... ''" give no words.
        if (w.start == w.end) break;
        out.push_back(text.substr(w.start, w.end - w.start));
        at = w.end;
    }
    return out;
}

// An apostrophe inside a word stays ("don't"), one at its start is dropped ("'tis" gives "tis"),
// and underscores, digits and non-ASCII bytes such as the UTF-8 é split words, so "caf\xC3\xA9"
// gives only "caf".
TEST(SpellWords, SplitAtDigitsAndPunctuationButNotApostrophes) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"don't", {"don't"}},
        {"abc1def", {"abc", "def"}},
        {"'tis the_end, 42x", {"tis", "the", "end", "x"}},
        {"caf\xC3\xA9 ok", {"caf", "ok"}},
        {"", {}},
        {"1234 ... ''", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordsOf(c.text), c.words) << c.text;
}

// By the case comments, a score is the integer mean of two integer percentages, the length ratio
// (then against thw: 3 of 4 gives 75) and the places whose bytes match (t and h of thw: 66); (100
// + 66) / 2 truncates to 83.
TEST(SpellWords, SimilarityScoresByLengthAndPlace) {
    struct Case {
        const char* dict;
        const char* text;
        int score;
    } cases[] = {
        {"the", "thw", 83},                         // (100 + 66) / 2
        {"then", "thw", 70},                        // (75 + 66) / 2
        {"them", "thw", 70},    {"the", "Thw", 66}, // the comparison is exact: (100 + 33) / 2
        {"house", "Hoose", 80},                     // (100 + 60) / 2
        {"abc", "abc", 100},    {"x", "abcdef", 8}, // (16 + 0) / 2
    };
    // Streams both words so a failing case names its pair.
    for (const Case& c : cases)
        EXPECT_EQ(similarity(c.dict, c.text), c.score) << c.dict << " / " << c.text;
}

// The current word's case is copied onto the suggestion place by place: under "THW" the first
// three letters of "then" turn upper and the fourth keeps its own case ("THEn"); a shorter
// suggestion stays short ("a" under "Abc" gives "A").
TEST(SpellWords, SuggestionCaseFollowsTheCurrentWord) {
    EXPECT_EQ(applyCase("house", "Hoose"), "House");
    EXPECT_EQ(applyCase("then", "THW"), "THEn");
    EXPECT_EQ(applyCase("don't", "DON'T"), "DON'T");
    EXPECT_EQ(applyCase("a", "Abc"), "A");
}

// The 1 << 20 reserve is made in the constructor body, after `dict` has been built over `region`,
// and before any test loads an image.
class SpellLists : public ::testing::Test {
protected:
    SpellLists() { region.reserve(1 << 20); }
    void take(const std::vector<std::string>& words) {
        // A fatal assertion in a helper returns only from `take`, so a test body continues after a
        // rejected image.
        ASSERT_EQ(dict.loadImage(editor_testing::dictionaryImage(words)), 0);
    }
    // Turns the list's entry indices into the dictionary's words, for comparison with plain
    // vectors.
    std::vector<std::string> named(const WordList& list) {
        std::vector<std::string> out;
        for (std::uint32_t i : list.entries)
            out.emplace_back(dict.word(i));
        return out;
    }
    platform::Region region;
    Dictionary dict{region};
};

// Entries keep dictionary order, not score order, and `selected` is the index of the best scorer
// (the, 83, at index 1); zebra falls under the threshold of 70.
TEST_F(SpellLists, SuggestionsAtTheThresholdInOrderWithTheBestSelected) {
    take({"than", "the", "them", "then", "this", "zebra"});
    WordList list = suggestions(dict, "thw", 70);
    EXPECT_EQ(named(list), (std::vector<std::string>{"than", "the", "them", "then", "this"}));
    EXPECT_EQ(list.selected, 1) << "the, 83";
    list = suggestions(dict, "Thw", 70);
    EXPECT_TRUE(list.entries.empty()) << "the scores 66 for Thw";
    EXPECT_EQ(list.selected, -1);
    list = suggestions(dict, "Thw", 50);
    // Indexing with `selected` assumes the list is not empty, which the threshold of 50 gives
    // here.
    EXPECT_EQ(named(list)[list.selected], "the") << "66; the others 54";
}

// The dictionary holds kListLimit + 10 words, so a first page is full and a second holds 10;
// "W100002" selects index 2, the word w100002, though it is written with an upper-case W.
TEST_F(SpellLists, WholeListGoesByPagesAndSelectsTheEntryWord) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < kListLimit + 10; ++i)
        words.push_back("w" + std::to_string(100000 + i));
    take(words);
    std::size_t next = 0;
    WholeListPage page = wholeListPage(dict, &next, "W100002");
    EXPECT_EQ(page.list.entries.size(), kListLimit);
    EXPECT_FALSE(page.reachedEnd);
    EXPECT_EQ(page.list.selected, 2);
    EXPECT_EQ(next, kListLimit);
    // The next page starts at the saved `next`; reaching the end resets `next` to 0, and the empty
    // entry word leaves `selected` unchecked.
    page = wholeListPage(dict, &next, "");
    EXPECT_EQ(page.list.entries.size(), 10u);
    EXPECT_TRUE(page.reachedEnd);
    EXPECT_EQ(next, 0u) << "the next press starts again";
}

} // namespace
